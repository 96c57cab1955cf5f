// The tournament window against the command line, per move: the same games of instant
// contestants through zolvacup's windows on a real X server and through `zolvaref
// tournament`, round by round with the order alternating, so both see the same machine.
// The ratio of their costs per move is what the window adds. Two sizes by default: 240
// games of 16 contestants, where the set-up and the first games weigh most, and 870 of 30.
//
//   cup_ratio_bench CONTESTANT ZOLVAREF [ROUNDS] [CONTESTANTS]
//
// Other work on the machine makes single rounds swing either way, so the figure is the
// median of the rounds' own ratios (each round's two runs meet about the same machine),
// printed with their spread, the ratio of each side's fastest run (the least disturbed),
// the processor-time ratio and the load average. The short size gets more rounds by
// default (9 against 5), as each of its rounds is short and swings the most.
//
// Run it on an X display with the xcb platform (the bench target starts one with
// xvfb-run). CONTESTANT is the benchmarks' static C contestant. Target: at most 1.25.

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BareSpawn.h"
#include "CupBench.h"
#include "MachineState.h"
#include "zolva/Board.h"
#include "zolva/ZolvaLang.h"

namespace {

using Clock = std::chrono::steady_clock;
int Contestants = 30;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// User and system time used so far by this process or by its waited-for descendants.
double CpuSeconds(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The columns each contestant plays, from its name "seq<cols>-NN.exe"; the first moves
// differ, so the games vary in length and winner.
std::vector<std::string> MakeFolder(const std::string& folder, const std::string& contestant) {
  std::filesystem::create_directories(folder);
  std::vector<std::string> names;
  for (int i = 1; i <= Contestants; ++i) {
    const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
    const std::string name =
        "seq" + std::to_string(i % 6) + std::to_string(i / 6 % 6) + "-" + number + ".exe";
    std::filesystem::copy_file(contestant, folder + name,
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(folder + name + ".author", std::ios::binary) << "Bench " << number;
    names.push_back(name);
  }
  return names;
}

// The moves of the whole tournament, played out as the contestants play them.
long CountMoves(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());  // the order the folder lists them in does not matter
  const auto column = [](const std::string& name, const zolva::TBoard& board, std::uint8_t player) {
    int own = 0;
    for (int cell = 0; cell < zolva::BoardCells; ++cell) own += board[cell] == player;
    const std::string cols = name.substr(3, name.find('-') - 3);
    int col = own < static_cast<int>(cols.size()) ? cols[own] - '0' : -1;
    if (col < 0 || !zolva::ColumnHasRoom(board, col))
      for (col = 0; col < zolva::BoardCols && !zolva::ColumnHasRoom(board, col); ++col) {
      }
    return col;
  };
  long moves = 0;
  for (const std::string& first : names)
    for (const std::string& second : names) {
      if (first == second) continue;
      zolva::TBoard board;
      std::uint8_t side = 1;
      while (zolva::EvaluateBoard(board).Outcome == zolva::OutcomeNone) {
        const int col = column(side == 1 ? first : second, board, side);
        board.At(zolva::DropRow(board, col), col) = side;
        side = zolva::Opponent(side);
        ++moves;
      }
    }
  return moves;
}

// The load and the whole run in the windows, shown on the display; false when the run
// did not reach its end.
bool WindowTournament(const std::string& folder, double& seconds) {
  ShownCupWindows cup(QString::fromStdString(folder));
  const Clock::time_point start = Clock::now();
  cup.Main.mnuLoadContestantsClick();
  cup.Main.mnuStartClick();
  seconds = Seconds(Clock::now() - start);
  if (cup.Dialogs.Boxes.contains("Congratulations!")) return true;
  std::fprintf(stderr, "the window's boxes: %s (%s); its status line: %s\n",
               cup.Dialogs.Boxes.join(", ").toLocal8Bit().constData(),
               cup.Dialogs.Texts.join(" | ").toLocal8Bit().constData(),
               cup.Main.StatusText().toLocal8Bit().constData());
  return false;
}

struct SizeResult {
  int Games = 0;
  long Moves = 0;
  double Ratio = 0;
  double LowestRatio = 0, HighestRatio = 0;
  double FastestRatio = 0;  // the window's fastest run to zolvaref's fastest
  std::string LoadBefore, LoadAfter;
  // The processor time both need, contestants included: on a machine busy with other work
  // the wall times swing with it, while this stays near what the window adds.
  double CpuRatio = 0;
};

// `rounds` rounds of one tournament size; false when a round failed.
bool MeasureSize(const std::string& contestant, const std::string& zolvaref, int rounds,
                 SizeResult& result) {
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() /
      ("zolva-cup-ratio-bench-" + std::to_string(::getpid()) + "-" + std::to_string(Contestants));
  const std::string window = work.string() + "/window/", cli = work.string() + "/cli/";
  const long moves = CountMoves(MakeFolder(window, contestant));
  MakeFolder(cli, contestant);

  const std::string loadBefore = zolva::bench::LoadAverage();
  std::vector<double> windowSeconds, cliSeconds, ratios, windowCpu, windowChildrenCpu, cliCpu;
  for (int round = 0; round < rounds; ++round) {
    double windowTime = 0, cliTime = 0;
    bool windowOk = true;
    int exit = 0;
    const auto runCli = [&] {
      const double children = CpuSeconds(RUSAGE_CHILDREN);
      const Clock::time_point t0 = Clock::now();
      exit = zolva::bench::SpawnAndWait({zolvaref, "tournament", cli}, "/");
      cliTime = Seconds(Clock::now() - t0);
      cliCpu.push_back(CpuSeconds(RUSAGE_CHILDREN) - children);
    };
    // Which goes first alternates, so neither always meets the machine as the other left it.
    if (round % 2 == 0) runCli();
    const double self = CpuSeconds(RUSAGE_SELF), children = CpuSeconds(RUSAGE_CHILDREN);
    windowOk = WindowTournament(window, windowTime);
    windowCpu.push_back(CpuSeconds(RUSAGE_SELF) - self);
    windowChildrenCpu.push_back(CpuSeconds(RUSAGE_CHILDREN) - children);
    if (round % 2 != 0) runCli();
    if (exit != 0 || !windowOk) {
      std::fprintf(stderr, "round %d failed: zolvaref exit %d, window %s\n", round + 1, exit,
                   windowOk ? "finished" : "did not finish");
      return false;
    }
    // Both must have played the very same games, or the comparison means nothing.
    if (Slurp(window + "GAMES.LOG") != Slurp(cli + "GAMES.LOG")) {
      std::fprintf(stderr, "round %d: the two logs differ\n", round + 1);
      return false;
    }
    windowSeconds.push_back(windowTime);
    cliSeconds.push_back(cliTime);
    ratios.push_back(windowTime / cliTime);
    std::printf(
        "%d games, round %d: window %.2f s, zolvaref %.2f s, ratio %.3f; cpu: window %.2f s + "
        "contestants %.2f s, zolvaref with its contestants %.2f s\n",
        Contestants * (Contestants - 1), round + 1, windowTime, cliTime, windowTime / cliTime,
        windowCpu.back(), windowChildrenCpu.back(), cliCpu.back());
    std::fflush(stdout);
  }
  std::filesystem::remove_all(work);

  const double windowMedian = Median(windowSeconds), cliMedian = Median(cliSeconds);
  std::vector<double> cpuRatios;
  for (std::size_t i = 0; i < windowCpu.size(); ++i)
    cpuRatios.push_back((windowCpu[i] + windowChildrenCpu[i]) / cliCpu[i]);
  result.Games = Contestants * (Contestants - 1);
  result.Moves = moves;
  result.Ratio = Median(ratios);
  result.CpuRatio = Median(cpuRatios);
  result.LowestRatio = *std::min_element(ratios.begin(), ratios.end());
  result.HighestRatio = *std::max_element(ratios.begin(), ratios.end());
  result.FastestRatio = *std::min_element(windowSeconds.begin(), windowSeconds.end()) /
                        *std::min_element(cliSeconds.begin(), cliSeconds.end());
  result.LoadBefore = loadBefore;
  result.LoadAfter = zolva::bench::LoadAverage();
  std::printf("load average:           %s before, %s after\n", result.LoadBefore.c_str(),
              result.LoadAfter.c_str());
  std::printf("contestants:            %d (static C)\n", Contestants);
  std::printf("games:                  %d\n", result.Games);
  std::printf("moves:                  %ld\n", moves);
  std::printf("rounds:                 %d (medians below)\n", rounds);
  std::printf("zolvacup window:        %.2f s, %.3f ms per move\n", windowMedian,
              windowMedian * 1e3 / moves);
  std::printf("zolvaref tournament:    %.2f s, %.3f ms per move\n", cliMedian,
              cliMedian * 1e3 / moves);
  std::printf(
      "cpu per move:           window %.3f ms + its contestants %.3f ms; zolvaref with its "
      "contestants %.3f ms\n",
      Median(windowCpu) * 1e3 / moves, Median(windowChildrenCpu) * 1e3 / moves,
      Median(cliCpu) * 1e3 / moves);
  std::printf("ratio:                  %.3f, median of the rounds' ratios (target <= 1.25)\n",
              result.Ratio);
  std::printf("rounds' ratios:         %.3f to %.3f\n", result.LowestRatio, result.HighestRatio);
  std::printf("fastest runs' ratio:    %.3f\n", result.FastestRatio);
  std::printf("cpu ratio:              %.3f, window and its contestants to zolvaref and its\n\n",
              result.CpuRatio);
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CONTESTANT ZOLVAREF [ROUNDS] [CONTESTANTS]\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  if (!OnXcb()) return 2;
  zolva::FillTextTable();
  // Absolute: the programs are started in other folders.
  const std::string contestant = std::filesystem::absolute(argv[1]).string();
  const std::string zolvaref = std::filesystem::absolute(argv[2]).string();
  const int givenRounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 0;
  // A short tournament shows what the first games and the windows' set-up cost, a long one
  // the cost of each move.
  std::vector<int> sizes{16, 30};
  if (argc > 4) sizes = {std::clamp(std::atoi(argv[4]), 2, 30)};
  std::vector<SizeResult> results;
  for (const int size : sizes) {
    Contestants = size;
    SizeResult result;
    const int rounds = givenRounds > 0 ? givenRounds : size < 30 ? 9 : 5;
    if (!MeasureSize(contestant, zolvaref, rounds, result)) return 1;
    results.push_back(result);
  }
  for (const SizeResult& result : results)
    std::printf(
        "ratio at %3d games:     %.3f (target <= 1.25; rounds %.3f to %.3f, fastest runs %.3f), "
        "cpu ratio %.3f, load %s to %s\n",
        result.Games, result.Ratio, result.LowestRatio, result.HighestRatio, result.FastestRatio,
        result.CpuRatio, result.LoadBefore.c_str(), result.LoadAfter.c_str());
  return 0;
}
