// zolvasolve: the exact value of a position and of each of its moves, searched to the end.
//
//   zolvasolve [COLUMNS]
//   zolvasolve --book PIECES [THREADS]
//   zolvasolve --positions SEED COUNT [THREADS]
//
// COLUMNS are the moves played from the empty board, as column digits 0..5 (left to right);
// without them the empty board is solved. --book prints the opening book's entries (for
// OpeningBook.inc): a best move and the score of every position with up to PIECES pieces,
// one of each mirror pair, from searches of the deepest ones, and of the positions of the
// next two counts of pieces that a player following the book meets. --positions prints the solver's
// test positions (for SolverPositions.inc): COUNT positions of each count of pieces from 5 to 12,
// reached by random moves from SEED, each with the exact score of the position and of every column.
// THREADS (default: every core) search side by side.

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "zolva/samples/OpeningBook.h"
#include "zolva/samples/Solver.h"

namespace {

using zolva::samples::TBitPosition;
using zolva::samples::TSolver;

std::string Describe(int score, int moves) {
  if (score == 0) return "draw";
  const int pieces = zolva::samples::PiecesAtEnd(score, moves);
  return std::string(score > 0 ? "win" : "loss") +
         " for the side to move, the game ends with piece " + std::to_string(pieces);
}

bool ParseMoves(std::string_view text, TBitPosition& position) {
  for (char digit : text) {
    const int col = digit - '0';
    if (col < 0 || col >= zolva::BoardCols || !position.CanPlay(col) || position.ColumnWins(col))
      return false;
    position.PlayColumn(col);
  }
  return true;
}

// Every open position with up to `pieces` pieces, by book key, on the book's side of the mirror.
void Collect(const TBitPosition& position, int pieces,
             std::map<std::uint64_t, TBitPosition>& found) {
  const std::uint64_t key = zolva::samples::BookKey(position);
  if (found.count(key)) return;
  found.emplace(key, key == position.Key() ? position : position.Mirrored());
  if (position.Moves() == pieces) return;
  for (int col = 0; col < zolva::BoardCols; ++col) {
    if (!position.CanPlay(col) || position.ColumnWins(col)) continue;
    TBitPosition child = position;
    child.PlayColumn(col);
    Collect(child, pieces, found);
  }
}

// Runs job(i, solver) for i in [0, count) on `threads` threads, each with its own table.
template <class Job>
void RunSideBySide(std::size_t count, unsigned threads, const Job& job) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    TSolver solver(20);
    for (std::size_t i; (i = next++) < count;) {
      job(i, solver);
      if ((i + 1) % 1000 == 0) std::fprintf(stderr, "%zu of %zu\n", i + 1, count);
    }
  };
  std::vector<std::thread> workers;
  for (unsigned n = threads; n > 0; --n) workers.emplace_back(work);
  for (auto& worker : workers) worker.join();
}

// Only the deepest positions are searched; each shallower one takes the best of its moves,
// level by level up to the empty board, which is what the book's own tests check again.
// The positions a player following the book meets next are searched each.
int PrintBook(int pieces, unsigned threads) {
  std::map<std::uint64_t, TBitPosition> found;
  Collect(TBitPosition(), pieces, found);
  std::vector<std::pair<std::uint64_t, TBitPosition>> deepest;
  for (const auto& entry : found)
    if (entry.second.Moves() == pieces) deepest.push_back(entry);
  std::vector<zolva::samples::TSearchResult> results(deepest.size());
  RunSideBySide(deepest.size(), threads, [&](std::size_t i, TSolver& solver) {
    results[i] = solver.SolveBest(deepest[i].second);
  });
  // Key to (best column, score in whole units).
  std::map<std::uint64_t, std::pair<int, int>> book;
  for (std::size_t i = 0; i < deepest.size(); ++i)
    book[deepest[i].first] = {results[i].Column, results[i].Score / zolva::samples::ScoreUnit};
  for (int level = pieces - 1; level >= 0; --level)
    for (const auto& [key, position] : found) {
      if (position.Moves() != level) continue;
      std::pair<int, int> best{-1, -100};
      for (int col : {2, 3, 1, 4, 0, 5}) {
        if (!position.CanPlay(col)) continue;
        int score = zolva::samples::WinScore(level) / zolva::samples::ScoreUnit;
        if (!position.ColumnWins(col)) {
          TBitPosition child = position;
          child.PlayColumn(col);
          score = -book.at(zolva::samples::BookKey(child)).second;
        }
        if (score > best.second) best = {col, score};
      }
      book[key] = best;
    }
  // Then the positions just past those that a player following the book meets.
  const auto column = [&book](const TBitPosition& position) {
    const std::uint64_t key = zolva::samples::BookKey(position);
    const int col = book.at(key).first;
    return key == position.Key() ? col : zolva::BoardCols - 1 - col;
  };
  std::vector<std::pair<std::uint64_t, TBitPosition>> met;
  for (int extra = 1; extra <= zolva::samples::BookReach; ++extra)
    for (const auto& entry : zolva::samples::MetByFollowing(pieces + extra, column))
      met.push_back(entry);
  std::vector<zolva::samples::TSearchResult> metResults(met.size());
  RunSideBySide(met.size(), threads, [&](std::size_t i, TSolver& solver) {
    metResults[i] = solver.SolveBest(met[i].second);
  });
  for (std::size_t i = 0; i < met.size(); ++i)
    book[met[i].first] = {metResults[i].Column, metResults[i].Score / zolva::samples::ScoreUnit};
  std::printf(
      "// Generated by `zolvasolve --book %d`: key, best column, exact score in whole units.\n",
      pieces);
  for (const auto& [key, entry] : book)
    std::printf("{0x%llxull, %d, %d},\n", static_cast<unsigned long long>(key), entry.first,
                entry.second);
  return 0;
}

// A position of the solver's test set: the moves from the empty board and the exact scores.
struct TSampled {
  std::string Moves;
  TBitPosition Position;
  int Score = 0;
  std::vector<std::optional<int>> Columns;
};

// Random columns with room that do not end the game, until `pieces` are on the board;
// nullopt when a side has nothing but winning moves left.
std::optional<TSampled> RandomPosition(std::mt19937& random, int pieces) {
  TSampled sampled;
  while (sampled.Position.Moves() < pieces) {
    std::vector<int> open;
    for (int col = 0; col < zolva::BoardCols; ++col)
      if (sampled.Position.CanPlay(col) && !sampled.Position.ColumnWins(col)) open.push_back(col);
    if (open.empty()) return std::nullopt;
    const int col = open[std::uniform_int_distribution<std::size_t>(0, open.size() - 1)(random)];
    sampled.Position.PlayColumn(col);
    sampled.Moves += static_cast<char>('0' + col);
  }
  return sampled;
}

// -1, 0 or 1: lost, drawn or won.
int Outcome(int score) { return (score > 0) - (score < 0); }

// Only positions where the choice matters: some column keeps the outcome and some loses it.
bool ChoiceMatters(const TSampled& sampled) {
  for (const auto& column : sampled.Columns)
    if (column && Outcome(*column) != Outcome(sampled.Score)) return true;
  return false;
}

// The drawn position in which a shorter search once played the losing column 3.
constexpr const char* KnownPosition = "304105";

int PrintPositions(unsigned seed, int count, unsigned threads) {
  constexpr int FirstPieces = 5, LastPieces = 12, Tries = 4;
  std::mt19937 random(seed);
  std::vector<TSampled> candidates;
  {
    TSampled known;
    if (!ParseMoves(KnownPosition, known.Position)) return 1;
    known.Moves = KnownPosition;
    candidates.push_back(known);
  }
  std::map<std::uint64_t, bool> seen{{candidates[0].Position.Key(), true}};
  for (int pieces = FirstPieces; pieces <= LastPieces; ++pieces)
    for (int found = 0; found < Tries * count;)
      if (auto sampled = RandomPosition(random, pieces);
          sampled && seen.emplace(sampled->Position.Key(), true).second) {
        candidates.push_back(*sampled);
        ++found;
      }
  RunSideBySide(candidates.size(), threads, [&](std::size_t i, TSolver& solver) {
    candidates[i].Score = solver.Solve(candidates[i].Position);
    candidates[i].Columns = solver.SolveColumns(candidates[i].Position);
  });
  std::printf(
      "// Generated by `zolvasolve --positions %u %d`: moves from the empty board, the exact "
      "score\n// and the exact score of each column, in whole units (Full: no room).\n",
      seed, count);
  std::map<int, int> printed;
  for (const auto& sampled : candidates) {
    const int pieces = sampled.Position.Moves();
    if (sampled.Moves != KnownPosition && (!ChoiceMatters(sampled) || printed[pieces] >= count))
      continue;
    ++printed[pieces];
    std::printf("{\"%s\", %d, {", sampled.Moves.c_str(), sampled.Score / zolva::samples::ScoreUnit);
    for (int col = 0; col < zolva::BoardCols; ++col) {
      const auto& column = sampled.Columns[col];
      if (column)
        std::printf("%s%d", col ? ", " : "", *column / zolva::samples::ScoreUnit);
      else
        std::printf("%sFull", col ? ", " : "");
    }
    std::printf("}},\n");
  }
  for (int pieces = FirstPieces; pieces <= LastPieces; ++pieces)
    if (printed[pieces] < count)
      std::fprintf(stderr, "zolvasolve: only %d positions of %d pieces\n", printed[pieces], pieces);
  return 0;
}

}  // namespace

// A whole decimal number in [low, high], nothing else.
bool ParseNumber(const char* text, long low, long high, long& number) {
  const char* end = text + std::strlen(text);
  const auto [at, error] = std::from_chars(text, end, number);
  return error == std::errc() && at == end && at != text && number >= low && number <= high;
}

// The threads to search with: the argument when given, else every core.
bool ParseThreads(int argc, char** argv, int at, unsigned& threads) {
  threads = std::max(1u, std::thread::hardware_concurrency());
  if (argc <= at) return true;
  long given = 0;
  if (!ParseNumber(argv[at], 1, 256, given)) return false;
  threads = static_cast<unsigned>(given);
  return true;
}

int main(int argc, char** argv) {
  unsigned threads = 1;
  if (argc >= 3 && argc <= 4 && std::string_view(argv[1]) == "--book") {
    long pieces = 0;
    if (!ParseNumber(argv[2], 0, 8, pieces) || !ParseThreads(argc, argv, 3, threads)) {
      std::fprintf(stderr, "zolvasolve: --book takes 0 to 8 pieces and 1 to 256 threads\n");
      return 2;
    }
    return PrintBook(static_cast<int>(pieces), threads);
  }
  if (argc >= 4 && argc <= 5 && std::string_view(argv[1]) == "--positions") {
    long seed = 0, count = 0;
    if (!ParseNumber(argv[2], 0, 4294967295, seed) || !ParseNumber(argv[3], 1, 1000, count) ||
        !ParseThreads(argc, argv, 4, threads)) {
      std::fprintf(stderr,
                   "zolvasolve: --positions takes a seed of 0 to 4294967295, 1 to 1000 positions "
                   "and 1 to 256 threads\n");
      return 2;
    }
    return PrintPositions(static_cast<unsigned>(seed), static_cast<int>(count), threads);
  }
  TBitPosition position;
  if (argc > 2 || (argc == 2 && !ParseMoves(argv[1], position))) {
    std::fprintf(
        stderr,
        "usage: zolvasolve [COLUMNS]  (moves from the empty board as digits 0..5, none winning)\n");
    return 2;
  }
  TSolver solver(25);
  const auto start = std::chrono::steady_clock::now();
  const auto seconds = [&start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const int moves = position.Moves();
  const int score = solver.Solve(position);
  std::printf("position \"%s\" (%d pieces): score %d, %s  [%.1f s]\n", argc == 2 ? argv[1] : "",
              moves, score / zolva::samples::ScoreUnit, Describe(score, moves).c_str(), seconds());
  const auto columns = solver.SolveColumns(position);
  for (int col = 0; col < zolva::BoardCols; ++col) {
    if (!columns[col]) {
      std::printf("  column %d: full\n", col);
      continue;
    }
    std::printf("  column %d: score %d, %s  [%.1f s]\n", col,
                *columns[col] / zolva::samples::ScoreUnit, Describe(*columns[col], moves).c_str(),
                seconds());
  }
  return 0;
}
