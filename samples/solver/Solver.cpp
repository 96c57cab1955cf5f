#include "zolva/samples/Solver.h"

#include <algorithm>
#include <bit>

namespace zolva::samples {
namespace {

constexpr int Infinity = 100 * ScoreUnit;
constexpr int CentreFirst[BoardCols] = {2, 3, 1, 4, 0, 5};
constexpr std::uint64_t CentreCells = ColumnCells(2) | ColumnCells(3);

// What Think spends on each step. The move depends on the position only, never on the
// machine's speed: depths and nodes are fixed, and the clock only cuts a step short when the
// machine is far slower than expected.
constexpr int DeepeningDepth = 12;
constexpr std::chrono::milliseconds DeepeningTime{100};
constexpr std::uint64_t ExactScoreNodes = 2'000'000;

enum Bound : std::uint8_t { NoBound, Lower, Upper, Exact };

// Best case for the side to move when it cannot win with this piece.
constexpr int HighestScore(int moves) { return WinScore(moves + 2); }
// Worst case when the opponent cannot win with the next piece.
constexpr int LowestScore(int moves) { return -WinScore(moves + 3); }

// Threats are what decides a game that is not yet solved; central pieces share the most lines.
int Heuristic(const TBitPosition& position) {
  const std::uint64_t own = position.Current();
  const std::uint64_t other = position.Mask() ^ own;
  const int threats =
      std::popcount(position.OwnThreats()) - std::popcount(position.OpponentThreats());
  const int centre = std::popcount(own & CentreCells) - std::popcount(other & CentreCells);
  return 40 * threats + 4 * centre;
}

bool Usable(int score, int bound, bool deepEnough) {
  if (deepEnough) return true;
  // A decided bound rests on real game ends only, so it holds at every depth.
  if (bound == Exact) return IsDecided(score);
  if (bound == Lower) return score >= ScoreUnit;
  return score <= -ScoreUnit;
}

}  // namespace

int PiecesAtEnd(int score, int moves) {
  const int units = (score < 0 ? -score : score) / ScoreUnit;
  // The winner's last piece goes in when the board holds 37 - 2 * units or 36 - 2 * units
  // pieces; the one of the winner's parity is the one.
  const int winnerParity = score > 0 ? moves % 2 : (moves + 1) % 2;
  int before = BoardCells + 1 - 2 * units;
  if (before % 2 != winnerParity) --before;
  return before + 1;
}

TSolver::TSolver(int tableBits)
    : table_(std::size_t{1} << (std::max(tableBits, 2) - 2)), tableMask_(table_.size() - 1) {}

void TSolver::ClearTable() { std::fill(table_.begin(), table_.end(), Bucket{}); }

const TSolver::Entry* TSolver::Probe(std::uint64_t key) const {
  for (const Entry& entry : table_[BucketOf(key)].Slots)
    if (entry.Key == key && entry.Bound != NoBound) return &entry;
  return nullptr;
}

void TSolver::Store(std::uint64_t key, int score, int depth, int bound, int move) {
  Bucket& bucket = table_[BucketOf(key)];
  Entry* slot = &bucket.Slots[0];
  for (Entry& entry : bucket.Slots) {
    if (entry.Key == key || entry.Bound == NoBound) {
      slot = &entry;
      break;
    }
    // The entry nearest the end of the game has the smallest search behind it.
    if (entry.Depth < slot->Depth) slot = &entry;
  }
  *slot = Entry{key, static_cast<std::int16_t>(score), static_cast<std::uint8_t>(depth),
                static_cast<std::uint8_t>(bound), static_cast<std::int8_t>(move)};
}

bool TSolver::OutOfTime() {
  return nodes_ >= nodeLimit_ || (deadline_ && Clock::now() >= *deadline_);
}

int TSolver::OrderMoves(const TBitPosition& position, std::uint64_t moves, int hint,
                        int* ordered) const {
  int rank[BoardCols];
  int count = 0;
  for (int col : CentreFirst) {
    const std::uint64_t move = moves & ColumnCells(col);
    if (!move) continue;
    const int value = col == hint ? Infinity : position.ThreatsAfter(move);
    // The table sits mostly outside the cache; fetching every child's entry now lets the
    // memory accesses overlap instead of stalling one by one.
    __builtin_prefetch(&table_[BucketOf(position.KeyAfter(move))]);
    int at = count++;
    // Stable insertion keeps the centre-first order among equal ranks.
    for (; at > 0 && rank[at - 1] < value; --at) {
      rank[at] = rank[at - 1];
      ordered[at] = ordered[at - 1];
    }
    rank[at] = value;
    ordered[at] = col;
  }
  return count;
}

int TSolver::Negamax(const TBitPosition& position, int alpha, int beta, int depth) {
  if ((++nodes_ & 1023) == 0 && OutOfTime()) stopped_ = true;
  if (stopped_) return 0;

  const int moves = position.Moves();
  if (moves >= BoardCells) return 0;
  if (position.CanWinNow()) return WinScore(moves);
  const std::uint64_t candidates = position.NonLosingMoves();
  if (!candidates) return -WinScore(moves + 1);
  // Two pieces left, neither side can win with them.
  if (moves >= BoardCells - 2) return 0;

  // A side whose every line of four holds an opponent's piece can do no better than a draw.
  const int lowest = position.OpponentCanStillWin() ? LowestScore(moves) : 0;
  const int highest = position.CanStillWin() ? HighestScore(moves) : 0;
  if (lowest == highest) return 0;
  depth = std::min(depth, BoardCells - moves);
  if (depth <= 0)
    return std::clamp(Heuristic(position), std::max(lowest, -HeuristicLimit),
                      std::min(highest, HeuristicLimit));

  if (alpha < lowest && (alpha = lowest) >= beta) return alpha;
  if (beta > highest && (beta = highest) <= alpha) return beta;

  const std::uint64_t key = position.Key();
  int hint = -1;
  if (const Entry* entry = Probe(key)) {
    hint = entry->Move;
    const int score = entry->Score;
    if (Usable(score, entry->Bound, entry->Depth >= depth)) {
      if (entry->Bound == Exact) return score;
      if (entry->Bound == Lower) alpha = std::max(alpha, score);
      if (entry->Bound == Upper) beta = std::min(beta, score);
      if (alpha >= beta) return score;
    }
  }

  const int alphaIn = alpha;
  int ordered[BoardCols];
  const int count = OrderMoves(position, candidates, hint, ordered);
  int best = -Infinity;
  int bestMove = ordered[0];
  for (int i = 0; i < count; ++i) {
    TBitPosition child = position;
    child.PlayColumn(ordered[i]);
    int score;
    if (i == 0) {
      score = -Negamax(child, -beta, -alpha, depth - 1);
    } else {
      // The first move is usually best: prove the others worse with a null window.
      score = -Negamax(child, -alpha - 1, -alpha, depth - 1);
      if (score > alpha && score < beta && !stopped_)
        score = -Negamax(child, -beta, -alpha, depth - 1);
    }
    if (stopped_) return 0;
    if (score > best) {
      best = score;
      bestMove = ordered[i];
    }
    if (score > alpha && (alpha = score) >= beta) break;
  }
  const int bound = best <= alphaIn ? Upper : best >= beta ? Lower : Exact;
  Store(key, best, depth, bound, bestMove);
  return best;
}

int TSolver::SearchRoot(const TBitPosition& position, int depth, int& bestColumn) {
  int ordered[BoardCols];
  const int count = OrderMoves(position, position.NonLosingMoves(), bestColumn, ordered);
  int alpha = -Infinity;
  for (int i = 0; i < count; ++i) {
    TBitPosition child = position;
    child.PlayColumn(ordered[i]);
    int score = i == 0 ? -Negamax(child, -Infinity, -alpha, depth - 1)
                       : -Negamax(child, -alpha - 1, -alpha, depth - 1);
    if (i > 0 && score > alpha && !stopped_) score = -Negamax(child, -Infinity, -alpha, depth - 1);
    if (stopped_) return 0;
    if (score > alpha) {
      alpha = score;
      bestColumn = ordered[i];
    }
  }
  return alpha;
}

std::optional<TSearchResult> TSolver::Forced(const TBitPosition& position) {
  const int moves = position.Moves();
  for (int col : CentreFirst)
    if (position.CanPlay(col) && position.ColumnWins(col))
      return TSearchResult{col, WinScore(moves), 1, true, 0, true};
  if (position.NonLosingMoves()) return std::nullopt;
  // Every move loses at once; blocking one of the threats is as good as anything.
  std::uint64_t candidates = position.Playable() & position.OpponentThreats();
  if (!candidates) candidates = position.Playable();
  return TSearchResult{ColumnOf(candidates), -WinScore(moves + 1), 1, true, 0, true};
}

TSearchResult TSolver::Think(const TBitPosition& position, Clock::time_point deadline) {
  const auto start = Clock::now();
  stopped_ = false;
  nodes_ = 0;
  if (const auto forced = Forced(position)) return *forced;

  // A shallow deepening leaves a sound move should the search to the end not finish (it
  // stops at a tenth of the time, at most DeepeningTime); its table entries also order
  // that search.
  const auto deepeningEnd =
      start + std::min<Clock::duration>((deadline - start) / 10, DeepeningTime);
  TSearchResult result;
  const int remaining = BoardCells - position.Moves();
  int column = -1;
  for (int depth = 1; depth <= std::min(remaining, DeepeningDepth); ++depth) {
    if (depth > 1 && Clock::now() - start > (deepeningEnd - start) / 2) break;
    deadline_ = depth > 1 ? std::optional(deepeningEnd) : std::nullopt;
    stopped_ = false;
    const int score = SearchRoot(position, depth, column);
    if (stopped_) break;
    const bool exact = IsDecided(score) || depth >= remaining;
    result = {column, score, depth, exact, nodes_, exact};
    if (result.Exact) break;
  }
  if (!result.Exact) {
    deadline_ = deadline;
    stopped_ = false;
    if (const auto kept = KeepOutcome(position, result.Column)) {
      result = *kept;
      // The outcome is what matters; a bounded search goes on to the quickest win or the
      // latest loss. A draw scores 0 and is exact already.
      nodeLimit_ = nodes_ + ExactScoreNodes;
      if (result.Score != 0) {
        const int score = result.Score > 0
                              ? SolveScore(position, 1, HighestScore(position.Moves()) / ScoreUnit)
                              : SolveScore(position, LowestScore(position.Moves()) / ScoreUnit, -1);
        const int best = stopped_ ? -1 : BestColumnFor(position, score, result.Column);
        if (!stopped_) result = {best, score, remaining, true, nodes_, true};
      }
      nodeLimit_ = NoNodeLimit;
    }
  }
  deadline_.reset();
  result.Nodes = nodes_;
  return result;
}

std::optional<TSearchResult> TSolver::KeepOutcome(const TBitPosition& position, int hint) {
  const int remaining = BoardCells - position.Moves();
  const int win = ColumnAbove(position, 0, hint);
  if (stopped_) return std::nullopt;
  if (win >= 0) return TSearchResult{win, ScoreUnit, remaining, false, nodes_, true};
  const int draw = ColumnAbove(position, -1, hint);
  if (stopped_) return std::nullopt;
  if (draw >= 0) return TSearchResult{draw, 0, remaining, true, nodes_, true};
  // Every column loses; any will do until there is time to find the latest loss.
  if (hint < 0) hint = ColumnOf(position.NonLosingMoves());
  return TSearchResult{hint, -ScoreUnit, remaining, false, nodes_, true};
}

TSearchResult TSolver::SolveOutcome(const TBitPosition& position) {
  stopped_ = false;
  deadline_.reset();
  nodes_ = 0;
  if (const auto forced = Forced(position)) return *forced;
  auto result = *KeepOutcome(position, -1);
  result.Nodes = nodes_;
  return result;
}

int TSolver::ColumnAbove(const TBitPosition& position, int alpha, int hint) {
  int ordered[BoardCols];
  const int count = OrderMoves(position, position.NonLosingMoves(), hint, ordered);
  for (int i = 0; i < count; ++i) {
    TBitPosition child = position;
    child.PlayColumn(ordered[i]);
    const int score = -Negamax(child, -alpha - 1, -alpha, BoardCells);
    if (stopped_) return -1;
    if (score > alpha) return ordered[i];
  }
  return -1;
}

int TSolver::BestColumnFor(const TBitPosition& position, int score, int hint) {
  int ordered[BoardCols];
  const int count = OrderMoves(position, position.NonLosingMoves(), hint, ordered);
  for (int i = 0; i < count; ++i) {
    TBitPosition child = position;
    child.PlayColumn(ordered[i]);
    // The child is at most -score for the opponent exactly when this move keeps `score`.
    if (Negamax(child, -score, -score + 1, BoardCells) <= -score || stopped_) return ordered[i];
  }
  return ordered[0];
}

TSearchResult TSolver::SolveBest(const TBitPosition& position) {
  stopped_ = false;
  deadline_.reset();
  nodes_ = 0;
  if (const auto forced = Forced(position)) return *forced;
  const int score = SolveScore(position);
  const int column = BestColumnFor(position, score, -1);
  return {column, score, BoardCells - position.Moves(), true, nodes_, true};
}

TSearchResult TSolver::SearchDepth(const TBitPosition& position, int depth) {
  stopped_ = false;
  deadline_.reset();
  nodes_ = 0;
  if (const auto forced = Forced(position)) return *forced;
  int column = -1;
  const int score = SearchRoot(position, depth, column);
  const bool exact = IsDecided(score) || depth >= BoardCells - position.Moves();
  return {column, score, depth, exact, nodes_, exact};
}

int TSolver::Solve(const TBitPosition& position) {
  stopped_ = false;
  deadline_.reset();
  nodes_ = 0;
  return SolveScore(position);
}

int TSolver::SolveScore(const TBitPosition& position) {
  const int moves = position.Moves();
  return SolveScore(position, LowestScore(moves) / ScoreUnit, HighestScore(moves) / ScoreUnit);
}

int TSolver::SolveScore(const TBitPosition& position, int low, int high) {
  const int moves = position.Moves();
  if (moves >= BoardCells) return 0;
  if (position.CanWinNow()) return WinScore(moves);
  if (!position.NonLosingMoves()) return -WinScore(moves + 1);
  // Bisect on whole units; each probe asks "is the score above med?".
  while (low < high) {
    int med = low + (high - low) / 2;
    // Probing near zero first settles win, draw or loss quickly.
    if (med <= 0 && low / 2 < med)
      med = low / 2;
    else if (med >= 0 && high / 2 > med)
      med = high / 2;
    const int score = Negamax(position, med * ScoreUnit, med * ScoreUnit + 1, BoardCells);
    if (stopped_) return 0;
    if (score <= med * ScoreUnit)
      high = std::min(med, score / ScoreUnit);
    else
      low = std::max(med + 1, score / ScoreUnit);
  }
  return low * ScoreUnit;
}

std::vector<std::optional<int>> TSolver::SolveColumns(const TBitPosition& position) {
  std::vector<std::optional<int>> scores(BoardCols);
  for (int col = 0; col < BoardCols; ++col) {
    if (!position.CanPlay(col)) continue;
    if (position.ColumnWins(col)) {
      scores[col] = WinScore(position.Moves());
      continue;
    }
    TBitPosition child = position;
    child.PlayColumn(col);
    scores[col] = -Solve(child);
  }
  return scores;
}

}  // namespace zolva::samples
