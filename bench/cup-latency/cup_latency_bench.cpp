// How long the zolvacup window leaves the X server unanswered during a tournament, from
// the load of the contestants to the end of the last game, under a real X server.
//
//   cup_latency_bench CONTESTANT [INSTANT_CONTESTANTS]
//
// Run it on an X display with the xcb platform (the bench target starts one with
// xvfb-run). Three tournaments of copies of CONTESTANT: INSTANT_CONTESTANTS (default 30,
// so 870 games) answering at once, three answering in 50 ms and two in 250 ms. A second
// connection to the display pings the main window, one ping at a time, as a window
// manager does; the time until each reply is how long the window went unanswered.
// Reports the longest and the 99th percentile of each run, and first the same for an idle
// window, which is what the machine and the X server add by themselves. Target: at most
// 20 ms.

#include <QAbstractItemModel>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CupBench.h"
#include "XPingProbe.h"
#include "zolva/ReportView.h"
#include "zolva/Tournament.h"
#include "zolva/ZolvaLang.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double TargetMs = 20;

std::filesystem::path MakeFolder(const std::string& contestant, int count,
                                 const std::string& behaviour) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "zolva-cup-latency-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  const std::filesystem::path folder = pattern;
  for (int i = 1; i <= count; ++i) {
    const std::string name = behaviour + "-" + (i < 10 ? "0" : "") + std::to_string(i) + ".exe";
    std::filesystem::copy_file(contestant, folder / name);
    std::ofstream(folder / (name + ".author")) << "Contestant " << i;
  }
  return folder;
}

// Without a connection of its own to the display the probe measures nothing.
void RequireDisplay(const zolva::bench::XPingProbe& probe) {
  if (probe.Ok()) return;
  std::fprintf(stderr, "cannot connect to the X display (run under X with QT_QPA_PLATFORM=xcb)\n");
  std::exit(2);
}

struct RunResult {
  std::vector<double> Ms;
  double Seconds = 0;
  int Games = 0;
  QString Worst;        // what the run was doing when the longest wait began
  QStringList Longest;  // the five longest waits, with when they began
};

// What the window was at, by time: the load, then each game as its schedule row changes.
class Phases {
 public:
  void Mark(QString what) { marks_.push_back({Clock::now(), std::move(what)}); }
  QString At(Clock::time_point when) const {
    QString last = QStringLiteral("before the load");
    for (const auto& [time, what] : marks_) {
      if (time > when) break;
      last = what;
    }
    return last;
  }

 private:
  std::vector<std::pair<Clock::time_point, QString>> marks_;
};

RunResult RunTournament(const std::filesystem::path& folder) {
  ShownCupWindows cup(QString::fromStdString(folder.string()));
  zolva::TfrmZolvaTrn& main = cup.Main;

  zolva::bench::XPingProbe probe(static_cast<std::uint32_t>(main.winId()));
  RequireDisplay(probe);
  Phases phases;
  QObject::connect(
      main.lvSchedule->model(), &QAbstractItemModel::dataChanged, [&](const QModelIndex& first) {
        const int image = main.RowImage(first.row());
        if (image == zolva::RowImageNone) return;
        phases.Mark(QStringLiteral("game %1 of %2 %3")
                        .arg(first.row() + 1)
                        .arg(main.GameCount())
                        .arg(image == zolva::RowImagePlaying ? "playing" : "just ended"));
      });
  RunResult result;
  probe.Start();
  const Clock::time_point start = Clock::now();
  phases.Mark(QStringLiteral("the load"));
  main.mnuLoadContestantsClick();
  phases.Mark(QStringLiteral("the start of the run (the schedule, the log, the results window)"));
  main.mnuStartClick();
  phases.Mark(QStringLiteral("the end of the run (the files, the closing box)"));
  result.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
  probe.Stop();
  result.Ms = probe.Latencies();
  const std::vector<Clock::time_point> sent = probe.SentAt();
  if (!result.Ms.empty()) {
    const auto worst = std::max_element(result.Ms.begin(), result.Ms.end()) - result.Ms.begin();
    // The wait began at most a ping interval before that ping was sent.
    result.Worst = phases.At(sent[static_cast<std::size_t>(worst)] + std::chrono::milliseconds(1));
    // The five longest, to tell a stall of the window from the machine's own hiccups.
    std::vector<std::size_t> order(result.Ms.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return result.Ms[a] > result.Ms[b]; });
    for (std::size_t i = 0; i < std::min<std::size_t>(5, order.size()); ++i)
      result.Longest.push_back(
          QStringLiteral("%1 ms at %2 s, during %3")
              .arg(result.Ms[order[i]], 0, 'f', 1)
              .arg(std::chrono::duration<double>(sent[order[i]] - start).count(), 0, 'f', 3)
              .arg(phases.At(sent[order[i]] + std::chrono::milliseconds(1))));
  }
  result.Games = main.GameCount();
  if (!cup.Dialogs.Boxes.contains("Congratulations!")) {
    std::fprintf(stderr, "the tournament did not run to its end\n");
    std::exit(1);
  }
  return result;
}

// The same pings to an idle main window: what the machine and the X server add by
// themselves, to read the figures of the runs against.
RunResult IdleWindow(int seconds) {
  ShownCupWindows cup{QString()};
  zolva::TfrmZolvaTrn& main = cup.Main;
  zolva::bench::XPingProbe probe(static_cast<std::uint32_t>(main.winId()));
  RequireDisplay(probe);
  RunResult result;
  probe.Start();
  QEventLoop idle;
  QTimer::singleShot(seconds * 1000, &idle, &QEventLoop::quit);
  idle.exec();
  probe.Stop();
  result.Ms = probe.Latencies();
  result.Seconds = seconds;
  result.Worst = QStringLiteral("the idle window");
  return result;
}

double Worst(const RunResult& run) {
  return run.Ms.empty() ? 0 : *std::max_element(run.Ms.begin(), run.Ms.end());
}

void Report(const std::string& title, const RunResult& run) {
  std::vector<double> sorted = run.Ms;
  std::sort(sorted.begin(), sorted.end());
  const double p99 =
      sorted.empty() ? 0 : sorted[static_cast<std::size_t>(0.99 * (sorted.size() - 1))];
  std::printf("%s\n", title.c_str());
  std::printf("  %d games in %.2f s, %zu pings answered\n", run.Games, run.Seconds, run.Ms.size());
  std::printf("  longest unanswered %.1f ms (target <= %.0f ms), 99th percentile %.2f ms\n",
              Worst(run), TargetMs, p99);
  std::printf("  the longest began during: %s\n", run.Worst.toLocal8Bit().constData());
  for (const QString& wait : run.Longest) std::printf("    %s\n", wait.toLocal8Bit().constData());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: cup_latency_bench CONTESTANT [INSTANT_CONTESTANTS]\n");
    return 2;
  }
  QApplication app(argc, argv);
  if (!OnXcb()) return 2;
  zolva::FillTextTable();
  // The runners change the current directory, so the contestant is found by its full path.
  const std::string contestant = std::filesystem::absolute(argv[1]).string();
  const int instant = argc > 2 ? std::atoi(argv[2]) : 30;

  struct Speed {
    std::string Behaviour;
    int Contestants;
    std::string Title;
  };
  const Speed speeds[] = {
      {"left", instant, std::to_string(instant) + " contestants answering at once"},
      {"slow50", 3, "3 contestants answering in 50 ms"},
      {"slow250", 2, "2 contestants answering in 250 ms"},
  };
  Report("an idle window, for comparison (no target)", IdleWindow(3));
  bool met = true;
  for (const Speed& speed : speeds) {
    const std::filesystem::path folder = MakeFolder(contestant, speed.Contestants, speed.Behaviour);
    const RunResult run = RunTournament(folder);
    Report(speed.Title, run);
    met = met && Worst(run) <= TargetMs;
    std::filesystem::remove_all(folder);
  }
  return met ? 0 : 1;
}
