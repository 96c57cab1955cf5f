// Speed of the sample solver on a fixed set of positions: time per position and nodes
// per second at several depths, the time to search each to the end of the game, how deep
// the contestant's one-second budget reaches, how often it solves the first position after
// the opening book, and the wall time of solver.exe per move as the runner starts it.
//
//   solver_bench [--quick]     (--quick: fewer depths, for a smoke run)

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"
#include "zolva/samples/OpeningBook.h"
#include "zolva/samples/Solver.h"

namespace {

using zolva::samples::TBitPosition;
using zolva::samples::TSolver;
using Clock = std::chrono::steady_clock;

// Moves from the empty board (column digits), from the opening to the late middle game.
// Past the first few, none leaves a win on the next move for either side, so that no
// search is cut short by a forced move.
const char* const Positions[] = {
    "",
    "2",
    "23",
    "0",
    "2332",
    "1425",
    "513551",
    "22231522",
    "32153211",
    "3320245232",
    "2220110022",
    "502152341133",
    "341020220543",
    "43122310053522",
    "12245214011013",
    "2220053330022151",
    "3312514305202244",
    "131345413422302302",
    "52333411352313122124",
    "3101524322122532141331",
};

struct Timing {
  double Milliseconds = 0;
  std::uint64_t Nodes = 0;
};

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

zolva::TBoard BoardAfter(const char* moves) {
  zolva::TBoard board;
  std::uint8_t player = 1;
  for (const char* digit = moves; *digit; ++digit, player = zolva::Opponent(player))
    board.At(zolva::DropRow(board, *digit - '0'), *digit - '0') = player;
  return board;
}

void Collect(const TBitPosition& position, int pieces,
             std::map<std::uint64_t, TBitPosition>& found) {
  if (position.Moves() == pieces) {
    found.emplace(position.Key(), position);
    return;
  }
  for (int col = 0; col < zolva::BoardCols; ++col) {
    TBitPosition child = position;
    child.PlayColumn(col);
    Collect(child, pieces, found);
  }
}

// Every `stride`-th position just past the opening book, in key order.
void FirstPositionsPastTheBook(int stride) {
  std::map<std::uint64_t, TBitPosition> found;
  Collect(TBitPosition(), zolva::samples::BookPieces + 1, found);
  int tried = 0, exact = 0;
  double totalMs = 0, slowestMs = 0;
  int index = 0;
  for (const auto& [key, position] : found) {
    if (index++ % stride != 0) continue;
    TSolver solver;
    const auto start = Clock::now();
    const auto result = solver.Think(position, start + std::chrono::milliseconds(950));
    const double ms = Since(start);
    ++tried;
    exact += result.Exact;
    totalMs += ms;
    slowestMs = std::max(slowestMs, ms);
  }
  std::printf(
      "  %d of %d positions of %d pieces (every %dth of %zu) solved exactly; %.0f ms on average, "
      "%.0f ms at most\n",
      exact, tried, zolva::samples::BookPieces + 1, stride, found.size(), totalMs / tried,
      slowestMs);
}

// solver.exe started by the runner, as a referee starts it, once per position.
void ProgramWallTime() {
  zolva::FillTextTable();
  char pattern[] = "/tmp/zolva-bench-XXXXXX";
  if (!::mkdtemp(pattern)) return;
  const std::string folder = pattern;
  std::filesystem::copy_file(ZOLVA_SOLVER_EXE, folder + "/solver.exe");
  zolva::TZolvaApp runner(folder + "/solver.exe");
  double slowest = 0;
  for (const char* moves : Positions) {
    const auto start = Clock::now();
    const bool moved = runner.MakeMove(std::strlen(moves) % 2 == 0 ? 1 : 2, BoardAfter(moves));
    const double ms = Since(start);
    slowest = std::max(slowest, ms);
    std::printf("  %2zu pieces: %7.1f ms%s%s\n", std::strlen(moves), ms,
                moved ? "" : "  FAILED: ", moved ? "" : runner.LastError.c_str());
  }
  std::printf("  slowest move: %.1f ms (the limit is 3000 ms)\n", slowest);
  std::filesystem::remove_all(folder);
}

std::vector<TBitPosition> LoadPositions() {
  std::vector<TBitPosition> loaded;
  for (const char* moves : Positions) {
    TBitPosition position;
    for (const char* digit = moves; *digit; ++digit) {
      const int col = *digit - '0';
      if (!position.CanPlay(col) || position.ColumnWins(col)) {
        std::fprintf(stderr, "position \"%s\" is not an open game\n", moves);
        std::exit(2);
      }
      position.PlayColumn(col);
    }
    loaded.push_back(position);
  }
  return loaded;
}

void Report(const char* label, const Timing& total, std::size_t count) {
  std::printf("%-22s %10.2f ms/position %12.0f nodes/position %12.0f nodes/s\n", label,
              total.Milliseconds / count, static_cast<double>(total.Nodes) / count,
              total.Milliseconds > 0 ? total.Nodes / (total.Milliseconds / 1000.0) : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const auto positions = LoadPositions();
  std::printf("%zu positions, a fresh 2^21-entry table (32 MiB) for each search\n\n",
              positions.size());

  TSolver solver;
  const std::vector<int> depths =
      quick ? std::vector<int>{4, 8} : std::vector<int>{4, 8, 12, 16, 20};
  for (int depth : depths) {
    Timing total;
    for (const auto& position : positions) {
      solver.ClearTable();
      const auto start = Clock::now();
      const auto result = solver.SearchDepth(position, depth);
      total.Milliseconds += Since(start);
      total.Nodes += result.Nodes;
    }
    Report(("depth " + std::to_string(depth)).c_str(), total, positions.size());
  }

  std::printf("\nto the end of the game (exact score), positions with 4 pieces or more:\n");
  Timing solved;
  std::size_t solvedCount = 0;
  for (const auto& position : positions) {
    if (position.Moves() < (quick ? 12 : 4)) continue;
    solver.ClearTable();
    const auto start = Clock::now();
    solver.Solve(position);
    const double ms = Since(start);
    std::printf("  %2d pieces: %9.1f ms %12llu nodes\n", position.Moves(), ms,
                static_cast<unsigned long long>(solver.Nodes()));
    solved.Milliseconds += ms;
    solved.Nodes += solver.Nodes();
    ++solvedCount;
  }
  if (solvedCount) Report("solve", solved, solvedCount);

  std::printf(
      "\nthe contestant's budget (950 ms from start, a new depth only in the first half):\n");
  for (const auto& position : positions) {
    if (quick && position.Moves() > 2) break;
    TSolver fresh;
    const auto start = Clock::now();
    const auto result = fresh.Think(position, start + std::chrono::milliseconds(950));
    std::printf("  %2d pieces: depth %2d%s, %7.1f ms, %10.0f nodes/s\n", position.Moves(),
                result.Depth, result.Exact ? " (exact)" : "        ", Since(start),
                result.Nodes / (Since(start) / 1000.0));
  }

  std::printf("\nthe first positions past the opening book, under the budget:\n");
  FirstPositionsPastTheBook(quick ? 500 : 40);

  std::printf("\nsolver.exe, started by the runner (wall time per move, the book included):\n");
  ProgramWallTime();
  return 0;
}
