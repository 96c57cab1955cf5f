// Speed of the sample solver on a fixed set of positions: time per position and nodes
// per second at several depths, the time to search each to the end of the game, how deep
// the contestant's budget reaches, how long it takes to find a move that keeps the outcome
// in the first positions after the opening book (where the search is hardest), and
// solver.exe as the runner starts it: its wall time per move, and whether its move keeps
// the exact outcome on the solver's stored test positions.
//
//   solver_bench [--quick]            (--quick: fewer depths and positions, for a smoke run)
//   solver_bench --reachable PIECES THREADS
//                (every position the solver can be asked in a game, to PIECES pieces, playing
//                either side, THREADS at once)
//   solver_bench --past-book THREADS [PIECES [STRIDE]]
//                (every STRIDE-th position of PIECES pieces, by default every position just
//                past the book, THREADS at once)
//   solver_bench --moves THREADS PIECES [COUNT [SEED [--outer] [--check]]]
//                (the whole move, as the contestant makes it, from every position of PIECES
//                pieces, or from COUNT of them drawn with SEED: up to 10 pieces from all of
//                them, past that by random moves; --outer: by random moves in the outer
//                columns only, the centre left empty, where the search is hardest; --check
//                also solves each position and the move's result to the end, to check that
//                the move keeps the outcome)

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"
#include "zolva/samples/OpeningBook.h"
#include "zolva/samples/Play.h"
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
    found.emplace(zolva::samples::BookKey(position), position);
    return;
  }
  for (int col = 0; col < zolva::BoardCols; ++col) {
    if (!position.CanPlay(col) || position.ColumnWins(col)) continue;
    TBitPosition child = position;
    child.PlayColumn(col);
    Collect(child, pieces, found);
  }
}

int Outcome(int score) { return (score > 0) - (score < 0); }

struct TPastBook {
  double Ms = 0;
  std::uint64_t Nodes = 0;
  bool Kept = false;
};

// The contestant's search to a move that keeps the outcome, with its table.
TPastBook KeepOutcome(const TBitPosition& position) {
  const auto start = Clock::now();
  TSolver solver(18);
  const auto result = solver.SolveOutcome(position);
  return {Since(start), result.Nodes, result.Kept};
}

// Every `stride`-th position of `pieces` pieces (one of each mirror pair), in key order,
// `threads` at once; the slowest by nodes are timed again alone.
void PositionsPastTheBook(int pieces, int stride, unsigned threads) {
  std::map<std::uint64_t, TBitPosition> found;
  Collect(TBitPosition(), pieces, found);
  std::vector<TBitPosition> positions;
  int index = 0;
  for (const auto& [key, position] : found)
    if (index++ % stride == 0) positions.push_back(position);
  std::vector<TPastBook> results(positions.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned n = threads; n > 0; --n)
    workers.emplace_back([&] {
      for (std::size_t i; (i = next++) < positions.size();) results[i] = KeepOutcome(positions[i]);
    });
  for (auto& worker : workers) worker.join();
  double totalMs = 0;
  std::uint64_t totalNodes = 0;
  int kept = 0;
  for (const auto& result : results) {
    totalMs += result.Ms;
    totalNodes += result.Nodes;
    kept += result.Kept;
  }
  std::printf(
      "  %zu of %zu positions of %d pieces (every %dth, %u at once): %d kept the outcome; "
      "%.1f ms and %.0f thousand nodes on average\n",
      positions.size(), found.size(), pieces, stride, threads, kept, totalMs / positions.size(),
      totalNodes / 1000.0 / positions.size());
  std::vector<std::size_t> order(positions.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return results[a].Nodes > results[b].Nodes; });
  std::printf("  the slowest by nodes, timed again one at a time:\n");
  for (std::size_t i = 0; i < std::min<std::size_t>(5, order.size()); ++i) {
    const auto& position = positions[order[i]];
    const TPastBook alone = KeepOutcome(position);
    std::printf("    key 0x%llx: %7.1f ms %10llu nodes\n",
                static_cast<unsigned long long>(position.Key()), alone.Ms,
                static_cast<unsigned long long>(alone.Nodes));
  }
}

struct TAsked {
  TBitPosition Position;
  TPastBook Move;  // the whole move, the exact score's bounded search included
  TPastBook Kept;  // the search to a move that keeps the outcome, which the move must finish
  int Column = -1;
};

// The solver's move with all the time it needs; its move depends on the position alone.
TAsked Ask(const TBitPosition& position) {
  const auto start = Clock::now();
  const auto result = zolva::samples::ChooseMove(position, start + std::chrono::hours(1));
  const TPastBook move{Since(start), result.Nodes, result.Kept};
  return {position, move, KeepOutcome(position), result.Column};
}

// Every position the solver can be asked in a game, up to `lastPieces` pieces, whichever side
// it plays: each column of the opponent, and the solver's own move. Past the book, its moves
// are timed `threads` at once, and the slowest by nodes again alone.
void ReachablePositions(int lastPieces, unsigned threads) {
  for (int side = 1; side <= 2; ++side) {
    std::map<std::uint64_t, TBitPosition> frontier{{0, TBitPosition()}};
    for (int pieces = 0; pieces < lastPieces && !frontier.empty(); ++pieces) {
      std::map<std::uint64_t, TBitPosition> next;
      const auto add = [&next](const TBitPosition& position, int col) {
        if (!position.CanPlay(col) || position.ColumnWins(col)) return;  // the game ends
        TBitPosition child = position;
        child.PlayColumn(col);
        next.emplace(child.Key(), child);
      };
      if (pieces % 2 + 1 != side) {
        for (const auto& [key, position] : frontier)
          for (int col = 0; col < zolva::BoardCols; ++col) add(position, col);
        frontier.swap(next);
        continue;
      }
      std::vector<TBitPosition> positions;
      for (const auto& [key, position] : frontier) positions.push_back(position);
      std::vector<TAsked> asked(positions.size());
      std::atomic<std::size_t> at{0};
      std::vector<std::thread> workers;
      for (unsigned n = pieces > zolva::samples::BookPieces ? threads : 1; n > 0; --n)
        workers.emplace_back([&] {
          for (std::size_t i; (i = at++) < positions.size();) asked[i] = Ask(positions[i]);
        });
      for (auto& worker : workers) worker.join();
      for (const auto& one : asked) add(one.Position, one.Column);
      frontier.swap(next);
      if (pieces <= zolva::samples::BookPieces) continue;
      double totalMs = 0;
      int kept = 0;
      for (const auto& one : asked) {
        totalMs += one.Move.Ms;
        kept += one.Move.Kept;
      }
      const auto slowest = std::max_element(
          asked.begin(), asked.end(), [](auto& a, auto& b) { return a.Kept.Nodes < b.Kept.Nodes; });
      if (slowest->Move.Nodes == 0) {
        std::printf("  player %d, %2d pieces: %6zu positions, every move from the book\n", side,
                    pieces, asked.size());
        continue;
      }
      const TAsked alone = Ask(slowest->Position);
      std::printf(
          "  player %d, %2d pieces: %6zu positions, %d kept the outcome, %.1f ms a move on "
          "average (%u at once)\n    the hardest: key 0x%llx, alone %.1f ms and %llu nodes to a "
          "move that keeps the outcome, %.1f ms and %llu nodes for the whole move\n",
          side, pieces, asked.size(), kept, totalMs / asked.size(), threads,
          static_cast<unsigned long long>(alone.Position.Key()), alone.Kept.Ms,
          static_cast<unsigned long long>(alone.Kept.Nodes), alone.Move.Ms,
          static_cast<unsigned long long>(alone.Move.Nodes));
      std::fflush(stdout);
    }
  }
}

// The board of `position`, and the player to move there.
zolva::TBoard BoardOf(const TBitPosition& position, std::uint8_t& player) {
  player = position.Moves() % 2 == 0 ? 1 : 2;
  const std::uint64_t own = position.Current(), mask = position.Mask();
  zolva::TBoard board;
  for (int col = 0; col < zolva::BoardCols; ++col)
    for (int row = 0; row < zolva::BoardRows; ++row) {
      const std::uint64_t bit = zolva::samples::ColumnBottom(col) << (zolva::BoardRows - 1 - row);
      if (mask & bit) board.At(row, col) = own & bit ? player : zolva::Opponent(player);
    }
  return board;
}

// Distinct positions of `pieces` pieces (one of each mirror pair): all of them, or `count`
// drawn with `seed` (up to 10 pieces from all of them, past that by random moves; with
// `outer`, by random moves in columns 0, 1, 4 and 5).
std::vector<TBitPosition> PositionsOf(int pieces, std::size_t count, unsigned seed, bool outer) {
  std::mt19937 random(seed);
  std::vector<TBitPosition> positions;
  if (pieces <= 10 && !outer) {
    std::map<std::uint64_t, TBitPosition> found;
    Collect(TBitPosition(), pieces, found);
    for (const auto& [key, position] : found) positions.push_back(position);
    std::printf("  %zu positions of %d pieces", positions.size(), pieces);
    if (count && count < positions.size()) {
      std::shuffle(positions.begin(), positions.end(), random);
      positions.resize(count);
      std::printf(", %zu of them drawn with seed %u", count, seed);
    }
    std::printf("\n");
    return positions;
  }
  std::map<std::uint64_t, bool> seen;
  for (int tries = 0; positions.size() < count && tries < 100 * static_cast<int>(count); ++tries) {
    TBitPosition position;
    while (position.Moves() < pieces) {
      int open[zolva::BoardCols], n = 0;
      for (int col = 0; col < zolva::BoardCols; ++col)
        if (position.CanPlay(col) && !position.ColumnWins(col) && (!outer || col < 2 || col > 3))
          open[n++] = col;
      if (!n) break;
      position.PlayColumn(open[std::uniform_int_distribution<int>(0, n - 1)(random)]);
    }
    if (position.Moves() < pieces || position.CanWinNow() || !position.NonLosingMoves()) continue;
    if (seen.emplace(zolva::samples::BookKey(position), true).second) positions.push_back(position);
  }
  std::printf(
      "  %zu positions of %d pieces by random moves%s from seed %u (none won or lost at "
      "once)\n",
      positions.size(), pieces, outer ? " in the outer columns" : "", seed);
  return positions;
}

// solver.exe in a folder of its own, started by the runner as a referee starts it; no
// runner when the folder cannot be made.
struct SolverAsStarted {
  SolverAsStarted() {
    zolva::FillTextTable();
    char pattern[] = "/tmp/zolva-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    Folder = pattern;
    std::filesystem::copy_file(ZOLVA_SOLVER_EXE, Folder + "/solver.exe");
    Runner = std::make_unique<zolva::TZolvaApp>(Folder + "/solver.exe");
  }
  ~SolverAsStarted() {
    Runner.reset();
    if (!Folder.empty()) std::filesystem::remove_all(Folder);
  }
  std::string Folder;
  std::unique_ptr<zolva::TZolvaApp> Runner;
};

// The contestant's whole move from each position, `threads` at once; the slowest by nodes
// are timed again alone, and the slowest of those as the runner starts solver.exe.
void WholeMoves(int pieces, std::size_t count, unsigned seed, bool outer, bool check,
                unsigned threads) {
  const auto positions = PositionsOf(pieces, count, seed, outer);
  std::vector<TAsked> asked(positions.size());
  std::vector<int> wrong(positions.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned n = threads; n > 0; --n)
    workers.emplace_back([&] {
      TSolver oracle(20);
      for (std::size_t i; (i = next++) < positions.size();) {
        const auto& position = positions[i];
        const auto start = Clock::now();
        const auto result = zolva::samples::ChooseMove(position, start + std::chrono::hours(1));
        asked[i] = {position, {Since(start), result.Nodes, result.Kept}, {}, result.Column};
        if (!check) continue;
        const int score = oracle.Solve(position);
        const int col = result.Column;
        int after = -1000000;
        if (col >= 0 && col < zolva::BoardCols && position.CanPlay(col)) {
          if (position.ColumnWins(col)) {
            after = zolva::samples::WinScore(position.Moves());
          } else {
            TBitPosition child = position;
            child.PlayColumn(col);
            after = -oracle.Solve(child);
          }
        }
        wrong[i] = after == -1000000 || (score >= 0 && Outcome(after) != Outcome(score));
      }
    });
  for (auto& worker : workers) worker.join();
  double totalMs = 0, slowestMs = 0;
  int kept = 0, wrongCount = 0, fromBook = 0;
  for (std::size_t i = 0; i < asked.size(); ++i) {
    totalMs += asked[i].Move.Ms;
    slowestMs = std::max(slowestMs, asked[i].Move.Ms);
    kept += asked[i].Move.Kept;
    fromBook += asked[i].Move.Nodes == 0;
    wrongCount += wrong[i];
    if (wrong[i])
      std::printf("  key 0x%llx: column %d does not keep the outcome\n",
                  static_cast<unsigned long long>(positions[i].Key()), asked[i].Column);
  }
  std::printf("  %zu moves (%u at once): %d kept the outcome by the solver's own proof",
              asked.size(), threads, kept);
  if (check) std::printf(", %d lost it by an independent search to the end", wrongCount);
  std::printf("; %d from the book or forced; %.1f ms on average, at most %.1f ms\n", fromBook,
              totalMs / asked.size(), slowestMs);
  std::vector<std::size_t> order(asked.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return asked[a].Move.Nodes > asked[b].Move.Nodes;
  });
  std::printf("  the slowest by nodes, timed again one at a time (whole move, in the process):\n");
  double slowestAlone = 0;
  std::size_t slowestAt = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(10, order.size()); ++i) {
    const auto& position = positions[order[i]];
    const auto start = Clock::now();
    const auto result = zolva::samples::ChooseMove(position, start + std::chrono::hours(1));
    const double ms = Since(start);
    if (ms > slowestAlone) {
      slowestAlone = ms;
      slowestAt = order[i];
    }
    std::printf("    key 0x%llx: %7.1f ms %10llu nodes%s\n",
                static_cast<unsigned long long>(position.Key()), ms,
                static_cast<unsigned long long>(result.Nodes), result.Kept ? "" : "  (not kept)");
  }
  if (order.empty()) return;
  SolverAsStarted solver;
  if (!solver.Runner) return;
  zolva::TZolvaApp& runner = *solver.Runner;
  std::uint8_t player = 1;
  const zolva::TBoard board = BoardOf(positions[slowestAt], player);
  double worst = 0;
  for (int run = 0; run < 3; ++run) {
    const auto start = Clock::now();
    const bool moved = runner.MakeMove(player, board);
    worst = std::max(worst, Since(start));
    if (!moved) std::printf("  FAILED: %s\n", runner.LastError().c_str());
  }
  std::printf(
      "  the slowest alone, key 0x%llx, as the runner starts solver.exe: at most %.1f ms "
      "of 3 runs (the budget is %lld ms, the limit 3000 ms)\n",
      static_cast<unsigned long long>(positions[slowestAt].Key()), worst,
      static_cast<long long>(zolva::samples::MoveBudget.count()));
}

// solver.exe started by the runner, as a referee starts it, once per position.
void ProgramWallTime() {
  SolverAsStarted solver;
  if (!solver.Runner) return;
  zolva::TZolvaApp& runner = *solver.Runner;
  double slowest = 0;
  for (const char* moves : Positions) {
    const auto start = Clock::now();
    const bool moved = runner.MakeMove(std::strlen(moves) % 2 == 0 ? 1 : 2, BoardAfter(moves));
    const double ms = Since(start);
    slowest = std::max(slowest, ms);
    std::printf("  %2zu pieces: %7.1f ms%s%s\n", std::strlen(moves), ms,
                moved ? "" : "  FAILED: ", moved ? "" : runner.LastError().c_str());
  }
  std::printf("  slowest move: %.1f ms (the limit is 3000 ms)\n", slowest);
}

constexpr int Full = 100;  // a column without room

struct TStoredPosition {
  const char* Moves;
  int Score;
  int Columns[zolva::BoardCols];
};

constexpr TStoredPosition Stored[] = {
#include "SolverPositions.inc"
};

// The column that tells `after` from `before`, or -1.
int PlayedColumn(const zolva::TBoard& before, const zolva::TBoard& after) {
  for (int row = 0; row < zolva::BoardRows; ++row)
    for (int col = 0; col < zolva::BoardCols; ++col)
      if (before.At(row, col) != after.At(row, col)) return col;
  return -1;
}

// solver.exe on the solver's stored test positions, as a referee starts it: how often its
// move keeps the outcome (in a lost position every move does), and how long it takes.
void StoredPositions() {
  zolva::FillTextTable();
  char pattern[] = "/tmp/zolva-bench-XXXXXX";
  if (!::mkdtemp(pattern)) return;
  const std::string folder = pattern;
  std::filesystem::copy_file(ZOLVA_SOLVER_EXE, folder + "/solver.exe");
  zolva::TZolvaApp runner(folder + "/solver.exe");
  int kept = 0, exact = 0, count = 0;
  double slowest = 0;
  std::string slowestMoves;
  std::map<int, double> slowestByPieces;
  for (const auto& stored : Stored) {
    const zolva::TBoard board = BoardAfter(stored.Moves);
    const int pieces = static_cast<int>(std::strlen(stored.Moves));
    const auto start = Clock::now();
    const bool moved = runner.MakeMove(pieces % 2 == 0 ? 1 : 2, board);
    const double ms = Since(start);
    const int col = moved ? PlayedColumn(board, runner.ResultBoard()) : -1;
    const int score = col >= 0 ? stored.Columns[col] : Full;
    ++count;
    if (score != Full && (stored.Score < 0 || Outcome(score) == Outcome(stored.Score)))
      ++kept;
    else
      std::printf("  moves %s: column %d does not keep the outcome%s%s\n", stored.Moves, col,
                  moved ? "" : ", failed: ", moved ? "" : runner.LastError().c_str());
    exact += score == stored.Score;
    slowestByPieces[pieces] = std::max(slowestByPieces[pieces], ms);
    if (ms > slowest) {
      slowest = ms;
      slowestMoves = stored.Moves;
    }
  }
  std::printf("  %d of %d moves keep the outcome (%d of %d keep the exact score)\n", kept, count,
              exact, count);
  std::printf("  slowest move by pieces:");
  for (const auto& [pieces, ms] : slowestByPieces) std::printf(" %d: %.0f ms", pieces, ms);
  std::printf("\n  slowest move: %.1f ms, moves %s (the budget is %lld ms, the limit 3000 ms)\n",
              slowest, slowestMoves.c_str(),
              static_cast<long long>(zolva::samples::MoveBudget.count()));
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
  if (argc >= 3 && argc <= 5 && std::strcmp(argv[1], "--past-book") == 0) {
    const int pieces = argc > 3 ? std::atoi(argv[3]) : zolva::samples::BookPieces + 1;
    const int stride = argc > 4 ? std::atoi(argv[4]) : 1;
    if (pieces <= zolva::samples::BookPieces || pieces > 30 || stride < 1) {
      std::fprintf(stderr,
                   "solver_bench: --past-book takes %d to 30 pieces and a stride of 1 or more\n",
                   zolva::samples::BookPieces + 1);
      return 2;
    }
    std::printf("positions past the opening book, to a move that keeps the outcome:\n");
    PositionsPastTheBook(pieces, stride, static_cast<unsigned>(std::max(1, std::atoi(argv[2]))));
    return 0;
  }
  if (argc >= 4 && argc <= 8 && std::strcmp(argv[1], "--moves") == 0) {
    const int pieces = std::atoi(argv[3]);
    const long count = argc > 4 ? std::atol(argv[4]) : 0;
    bool outer = false, check = false, known = true;
    for (int at = 6; at < argc; ++at) {
      if (std::strcmp(argv[at], "--outer") == 0)
        outer = true;
      else if (std::strcmp(argv[at], "--check") == 0)
        check = true;
      else
        known = false;
    }
    if (pieces < 0 || pieces > 30 || count < 0 || !known ||
        ((pieces > 10 || outer) && count == 0)) {
      std::fprintf(stderr,
                   "solver_bench: --moves takes 0 to 30 pieces, a count (above 0 past 10 pieces "
                   "or with --outer), a seed, --outer and --check\n");
      return 2;
    }
    std::printf("the whole move from positions of %d pieces:\n", pieces);
    WholeMoves(pieces, static_cast<std::size_t>(count),
               argc > 5 ? static_cast<unsigned>(std::atol(argv[5])) : 1, outer, check,
               static_cast<unsigned>(std::max(1, std::atoi(argv[2]))));
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--reachable") == 0) {
    const int pieces = std::atoi(argv[2]);
    if (pieces < 1 || pieces > 20) {
      std::fprintf(stderr, "solver_bench: --reachable takes 1 to 20 pieces\n");
      return 2;
    }
    std::printf("every position the solver can be asked in a game, to %d pieces:\n", pieces);
    ReachablePositions(pieces, static_cast<unsigned>(std::max(1, std::atoi(argv[3]))));
    return 0;
  }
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

  std::printf("\nthe search under the contestant's budget (%lld ms from start, no book):\n",
              static_cast<long long>(zolva::samples::MoveBudget.count()));
  for (const auto& position : positions) {
    if (quick && position.Moves() > 2) break;
    TSolver fresh(18);
    const auto start = Clock::now();
    const auto result = fresh.Think(position, start + zolva::samples::MoveBudget);
    std::printf("  %2d pieces: depth %2d%s, %7.1f ms, %10.0f nodes/s\n", position.Moves(),
                result.Depth, result.Exact ? " (exact)" : "        ", Since(start),
                result.Nodes / (Since(start) / 1000.0));
  }

  std::printf("\nthe first positions past the opening book, to a move that keeps the outcome:\n");
  PositionsPastTheBook(zolva::samples::BookPieces + 1, quick ? 5000 : 100, 1);

  std::printf("\nsolver.exe, started by the runner (wall time per move, the book included):\n");
  ProgramWallTime();

  std::printf("\nsolver.exe on the solver's stored test positions:\n");
  StoredPositions();
  return 0;
}
