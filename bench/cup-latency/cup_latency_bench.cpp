// How long the zolvacup window's event loop goes unserved during a tournament.
//
//   cup_latency_bench FIXTURE [CONTESTANTS] [SLOW_MS]
//
// Runs a whole tournament in the real windows (offscreen) with CONTESTANTS copies of the
// fixture contestant (default 30, so 870 games), each answering at once, and a zero-interval
// timer that notes the time between two turns of the event loop. Then a short run of two
// contestants that take SLOW_MS (default 250) per answer, where the waits are what keeps
// the loop unserved. Reports the longest gap, the 99th percentile and what the run was
// doing when the longest gap ended. Target: at most 120 ms.

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zolva/UserDialogs.h"
#include "zolva/ZolvaLang.h"
#include "zolva/ufrmCompetitors.h"
#include "zolva/ufrmTable.h"
#include "zolva/ufrmZolvaTrn.h"

namespace {

using Clock = std::chrono::steady_clock;

// Chooses the prepared folder and answers every box with OK.
class BenchDialogs final : public zolva::TUserDialogs {
 public:
  explicit BenchDialogs(QString folder) : folder_(std::move(folder)) {}
  QMessageBox::StandardButton Message(const zolva::MessageRequest& request) override {
    Boxes.push_back(request.Caption);
    return QMessageBox::Ok;
  }
  std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return folder_; }
  std::optional<QString> ChooseFile(const zolva::OpenFileRequest&) override { return {}; }
  QStringList Boxes;

 private:
  QString folder_;
};

struct Gaps {
  std::vector<double> Ms;
  double WorstMs = 0;
  QString WorstStatus;
};

std::filesystem::path MakeFolder(const std::string& fixture, int contestants,
                                 const std::string& behaviour) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "zolva-cup-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  const std::filesystem::path folder = pattern;
  for (int i = 1; i <= contestants; ++i) {
    const std::string name = behaviour + "-" + (i < 10 ? "0" : "") + std::to_string(i) + ".exe";
    std::filesystem::copy_file(fixture, folder / name);
    std::ofstream(folder / (name + ".author")) << "Contestant " << i;
  }
  return folder;
}

Gaps RunTournament(const std::filesystem::path& folder, double& seconds, int& games) {
  BenchDialogs dialogs(QString::fromStdString(folder.string()));
  zolva::TfrmCompetitors competitors;
  zolva::TfrmResults results(competitors);
  zolva::TfrmZolvaTrn main(competitors, results, dialogs);
  main.show();
  main.mnuLoadContestantsClick();

  Gaps gaps;
  Clock::time_point last = Clock::now();
  QTimer probe;
  probe.setInterval(0);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last).count();
    gaps.Ms.push_back(ms);
    if (ms > gaps.WorstMs) {
      gaps.WorstMs = ms;
      gaps.WorstStatus = main.StatusText();
    }
    last = now;
  });
  probe.start();
  const Clock::time_point start = Clock::now();
  last = start;
  main.mnuStartClick();
  // The gap that ends with the run: the files at the end and the closing box.
  const double tail = std::chrono::duration<double, std::milli>(Clock::now() - last).count();
  if (tail > gaps.WorstMs) {
    gaps.WorstMs = tail;
    gaps.WorstStatus = "after the last game (files and the closing box)";
  }
  gaps.Ms.push_back(tail);
  seconds = std::chrono::duration<double>(Clock::now() - start).count();
  probe.stop();
  games = main.GameCount();
  if (!dialogs.Boxes.contains("Congratulations!")) {
    std::fprintf(stderr, "the tournament did not run to its end\n");
    std::exit(1);
  }
  return gaps;
}

void Report(const char* title, const Gaps& gaps, double seconds, int games) {
  std::vector<double> sorted = gaps.Ms;
  std::sort(sorted.begin(), sorted.end());
  const double p99 =
      sorted.empty() ? 0 : sorted[static_cast<std::size_t>(0.99 * (sorted.size() - 1))];
  std::printf("%s\n", title);
  std::printf("  games %d in %.2f s (%.1f games/s), %zu turns of the event loop\n", games, seconds,
              games / seconds, gaps.Ms.size());
  std::printf("  longest gap %.1f ms (target <= 120 ms), 99th percentile %.1f ms\n", gaps.WorstMs,
              p99);
  std::printf("  longest gap ended while: %s\n", gaps.WorstStatus.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: cup_latency_bench FIXTURE [CONTESTANTS] [SLOW_MS]\n");
    return 2;
  }
  QApplication app(argc, argv);
  zolva::FillTextTable();
  // The runners change the current directory, so the fixture is found by its full path.
  const std::string fixture = std::filesystem::absolute(argv[1]).string();
  const int contestants = argc > 2 ? std::atoi(argv[2]) : 30;
  const int slowMs = argc > 3 ? std::atoi(argv[3]) : 250;

  const std::filesystem::path instant = MakeFolder(fixture, contestants, "left");
  double seconds = 0;
  int games = 0;
  const Gaps fast = RunTournament(instant, seconds, games);
  Report(("instant contestants: " + std::to_string(contestants)).c_str(), fast, seconds, games);
  std::filesystem::remove_all(instant);

  const std::filesystem::path slow = MakeFolder(fixture, 2, "slow" + std::to_string(slowMs));
  const Gaps waits = RunTournament(slow, seconds, games);
  Report(("two contestants answering in " + std::to_string(slowMs) + " ms").c_str(), waits, seconds,
         games);
  std::filesystem::remove_all(slow);
  return fast.WorstMs <= 120 && waits.WorstMs <= 120 ? 0 : 1;
}
