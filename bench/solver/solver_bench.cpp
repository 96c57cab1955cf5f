// Speed of the sample solver on a fixed set of positions: time per position and nodes
// per second at several depths, the time to search each to the end of the game, and how
// deep the contestant's one-second budget reaches.
//
//   solver_bench [--quick]     (--quick: fewer depths, for a smoke run)

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
  std::printf("%zu positions, a fresh 2^21-entry table (32 MiB) for each search\n\n", positions.size());

  TSolver solver;
  const std::vector<int> depths = quick ? std::vector<int>{4, 8} : std::vector<int>{4, 8, 12, 16, 20};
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

  std::printf("\nthe contestant's budget (950 ms from start, a new depth only in the first half):\n");
  for (const auto& position : positions) {
    if (quick && position.Moves() > 2) break;
    TSolver fresh;
    const auto start = Clock::now();
    const auto result = fresh.Think(position, start + std::chrono::milliseconds(950));
    std::printf("  %2d pieces: depth %2d%s, %7.1f ms, %10.0f nodes/s\n", position.Moves(), result.Depth,
                result.Exact ? " (exact)" : "        ", Since(start),
                result.Nodes / (Since(start) / 1000.0));
  }
  return 0;
}
