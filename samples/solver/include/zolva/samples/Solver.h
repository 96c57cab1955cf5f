#pragma once
// Negamax with alpha-beta, a transposition table and iterative deepening.
//
// Scores are from the side to move. A decided game scores ScoreUnit times the number
// of the winner's moves still unplayed when it wins, plus one ((37 - pieces) / 2 for
// a win on the move with `pieces` on the board before it): quicker wins score higher,
// later losses score higher. A draw scores 0. Below the search horizon a heuristic
// stands in for the score, always strictly between -ScoreUnit and ScoreUnit, so any
// score of ScoreUnit or more in size is proven.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "zolva/samples/BitPosition.h"

namespace zolva::samples {

constexpr int ScoreUnit = 1000;
constexpr int HeuristicLimit = 900;

inline bool IsDecided(int score) { return score >= ScoreUnit || score <= -ScoreUnit; }
// The score of winning with the next piece when `moves` pieces are on the board.
constexpr int WinScore(int moves) { return (BoardCells + 1 - moves) / 2 * ScoreUnit; }
// How many pieces the board holds when a decided game ends, from its score with
// `moves` pieces on the board; the winner is the side to move when the score is positive.
int PiecesAtEnd(int score, int moves);

struct TSearchResult {
  int Column = -1;
  int Score = 0;
  int Depth = 0;       // the deepest search that finished
  bool Exact = false;  // the score is the game's true value
  std::uint64_t Nodes = 0;
  // The column keeps the game's outcome (a win, a draw or a loss), proven to the end; when
  // only that is known, Score is ScoreUnit, 0 or -ScoreUnit.
  bool Kept = false;
};

class TSolver {
 public:
  using Clock = std::chrono::steady_clock;

  // A table of 2^tableBits entries of 16 bytes (32 MiB by default), at least 4.
  explicit TSolver(int tableBits = 21);

  // The best move, in the time to `deadline`. A shallow deepening first leaves a sound move;
  // then, unless that solved the position, a search to the end of the game finds whether it
  // is won, drawn or lost and a move that keeps that (Kept), and a search of bounded size
  // the exact score and a move that keeps it (Exact). The steps are bounded by depth and
  // nodes, so the move depends on the position alone unless the deadline cuts a step short.
  // A move is always returned, and a column with room.
  TSearchResult Think(const TBitPosition& position, Clock::time_point deadline);

  // One full-window search to `depth` plies (a forced move needs none).
  TSearchResult SearchDepth(const TBitPosition& position, int depth);

  // Whether the position is won, drawn or lost (Score ScoreUnit, 0 or -ScoreUnit) and a
  // column that keeps it, searched to the end of the game.
  TSearchResult SolveOutcome(const TBitPosition& position);
  // The exact score, by null-window searches to the end of the game.
  int Solve(const TBitPosition& position);
  // The exact score and a column that keeps it.
  TSearchResult SolveBest(const TBitPosition& position);
  // The exact score of each column after it is played; nullopt for a full column.
  // A column that wins at once scores its win.
  std::vector<std::optional<int>> SolveColumns(const TBitPosition& position);

  // Nodes visited by the last search.
  std::uint64_t Nodes() const { return nodes_; }
  void ClearTable();

 private:
  struct Entry {
    std::uint64_t Key = 0;
    std::int16_t Score = 0;
    std::uint8_t Depth = 0;
    std::uint8_t Bound = 0;
    std::int8_t Move = -1;
  };
  // Four entries share one cache line: a probe costs one memory access, and a new entry
  // replaces the one with the least work behind it.
  struct alignas(64) Bucket {
    Entry Slots[4];
  };

  // The result when the move is forced: a win at once, or a loss whatever is played.
  static std::optional<TSearchResult> Forced(const TBitPosition& position);
  // The exact score, known to lie in [low, high] whole units.
  int SolveScore(const TBitPosition& position, int low, int high);
  int SolveScore(const TBitPosition& position);
  // Whether the position is won, drawn or lost, and a column that keeps it (ordered from
  // `hint`; for a loss, `hint` itself); nullopt when time ran out.
  std::optional<TSearchResult> KeepOutcome(const TBitPosition& position, int hint);
  // A column whose score is above `alpha`, or -1 when there is none (or time ran out).
  int ColumnAbove(const TBitPosition& position, int alpha, int hint);
  // The first column, in search order after `hint`, whose score is `score`.
  int BestColumnFor(const TBitPosition& position, int score, int hint);
  int Negamax(const TBitPosition& position, int alpha, int beta, int depth);
  int SearchRoot(const TBitPosition& position, int depth, int& bestColumn);
  int OrderMoves(const TBitPosition& position, std::uint64_t moves, int hint, int* ordered) const;
  bool OutOfTime();
  std::size_t BucketOf(std::uint64_t key) const {
    return (key * 0x9E3779B97F4A7C15ull >> 20) & tableMask_;
  }
  const Entry* Probe(std::uint64_t key) const;
  void Store(std::uint64_t key, int score, int depth, int bound, int move);

  std::vector<Bucket> table_;
  std::uint64_t tableMask_;
  std::uint64_t nodes_ = 0;
  std::optional<Clock::time_point> deadline_;
  static constexpr std::uint64_t NoNodeLimit = ~std::uint64_t{0};
  std::uint64_t nodeLimit_ = NoNodeLimit;
  bool stopped_ = false;
};

}  // namespace zolva::samples
