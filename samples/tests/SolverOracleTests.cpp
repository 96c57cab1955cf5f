/*
 * Compares the solver with a slow but simple minimax on nearly full boards, where searching to the
 * end is still affordable. Random play supplies open positions; for each one the solver's full,
 * per-column, timed, best-move and depth-limited searches are held against the minimax score.
 * Scores are seen from the side to move, so they change sign at every turn. Separate tests cover
 * an expired deadline, simple wins and blocks, and the conversion of a score into a final piece
 * count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "zolva/samples/Contestant.h"
#include "zolva/samples/Solver.h"

namespace zolva::samples {
namespace {

int Pieces(const TBoard& board) {
  return static_cast<int>(
      std::count_if(board.Cells.begin(), board.Cells.end(), [](auto c) { return c != 0; }));
}

// Plain minimax over the byte board and EvaluateBoard: no pruning, no table, no bitboards.
int OracleScoreOfMove(const TBoard& board, int col, std::uint8_t player);

// The board must be open: with no legal column the starting value would come back as a score. The
// recursion keeps to this, because a full board is scored as a win or a draw before getting here.
int OracleScore(const TBoard& board, std::uint8_t player) {
  int best = -1000000;
  for (int col : LegalColumns(board)) best = std::max(best, OracleScoreOfMove(board, col, player));
  return best;
}

int OracleScoreOfMove(const TBoard& board, int col, std::uint8_t player) {
  const TBoard after = WithMove(board, col, player);
  const TOutcome outcome = EvaluateBoard(after).Outcome;
  // WinScore takes the count before the winning piece, so a win with the twelfth piece scores
  // WinScore(11). Solver and oracle must count alike for their scores to match.
  if (outcome == player) return WinScore(Pieces(board));
  if (outcome == OutcomeDraw) return 0;
  return -OracleScore(after, Opponent(player));
}

struct TTestPosition {
  TBoard Board;
  std::uint8_t Player;
};

// Positions reached by random play with `empty` cells left and the game still open.
std::vector<TTestPosition> RandomPositions(int empty, int count, unsigned seed) {
  // The same seed repeats the same positions, though the distribution's results may differ between
  // standard libraries.
  std::mt19937 random(seed);
  std::vector<TTestPosition> positions;
  // Games decided too early are thrown away and replayed until count positions are found. So empty
  // must be at least 1: a full board is never open, and the loop would not end.
  while (static_cast<int>(positions.size()) < count) {
    TBoard board;
    std::uint8_t player = 1;
    bool open = true;
    while (open && Pieces(board) < BoardCells - empty) {
      const auto columns = LegalColumns(board);
      board = WithMove(
          board, columns[std::uniform_int_distribution<std::size_t>(0, columns.size() - 1)(random)],
          player);
      open = EvaluateBoard(board).Outcome == OutcomeNone;
      player = Opponent(player);
    }
    // The player was switched after the last piece, so this is the side to move. With 4 of 36
    // cells empty, 32 pieces lie and player 1 is next; with 7 empty it is player 2.
    if (open) positions.push_back({board, player});
  }
  return positions;
}

struct TOracleCase {
  const char* Name;
  int Empty;
  int Count;
  unsigned Seed;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const TOracleCase& c, std::ostream* out) { *out << c.Name; }

class SolverAgainstOracle : public ::testing::TestWithParam<TOracleCase> {};

TEST_P(SolverAgainstOracle, ScoresAndMovesMatchPlainMinimax) {
  const auto& c = GetParam();
  // A small table, shared by all positions, so that entries are replaced and reused.
  TSolver solver(10);
  for (const auto& [board, player] : RandomPositions(c.Empty, c.Count, c.Seed)) {
    const TBitPosition position = TBitPosition::FromBoard(board, player);
    const int expected = OracleScore(board, player);
    SCOPED_TRACE(MoveAnswer(board) + "player " + std::to_string(player));

    EXPECT_EQ(solver.Solve(position), expected);

    const auto columns = solver.SolveColumns(position);
    for (int col = 0; col < BoardCols; ++col) {
      // A column without a score must be exactly a full one. Asserted, so that the oracle is not
      // asked to play there.
      ASSERT_EQ(columns[col].has_value(), ColumnHasRoom(board, col));
      if (columns[col]) {
        EXPECT_EQ(*columns[col], OracleScoreOfMove(board, col, player)) << "column " << col;
      }
    }

    const TSearchResult thought =
        solver.Think(position, TSolver::Clock::now() + std::chrono::hours(1));
    // An hour is far more than these endgames need, so the search must reach the end and call its
    // score exact.
    EXPECT_TRUE(thought.Exact);
    EXPECT_EQ(thought.Score, expected);
    // The range is tested first because ColumnHasRoom and the oracle below both need a valid
    // column.
    ASSERT_TRUE(thought.Column >= 0 && thought.Column < BoardCols &&
                ColumnHasRoom(board, thought.Column));
    // Several columns may share the best score, so the move is judged by its value and not by
    // which column was chosen.
    EXPECT_EQ(OracleScoreOfMove(board, thought.Column, player), expected)
        << "column " << thought.Column;

    const TSearchResult best = solver.SolveBest(position);
    EXPECT_EQ(best.Score, expected);
    ASSERT_TRUE(best.Column >= 0 && best.Column < BoardCols && ColumnHasRoom(board, best.Column));
    EXPECT_EQ(OracleScoreOfMove(board, best.Column, player), expected) << "column " << best.Column;

    // Short of the end, only a decided score may claim to be the game's value.
    for (int depth = 1; depth < c.Empty; ++depth) {
      const TSearchResult shallow = solver.SearchDepth(position, depth);
      if (shallow.Exact) {
        EXPECT_EQ(shallow.Score, expected) << "depth " << depth;
      }
      // Holds in both directions: a depth-limited search must report a decided score as exact, and
      // an undecided one as not exact.
      EXPECT_EQ(shallow.Exact, IsDecided(shallow.Score)) << "depth " << depth;
    }
  }
}

// The oracle does not prune and has up to six replies at each turn, so the number of positions
// falls as the empty cells grow, from 200 with four empty to 6 with twelve.
INSTANTIATE_TEST_SUITE_P(NearFullBoards, SolverAgainstOracle,
                         ::testing::Values(TOracleCase{"FourEmpty", 4, 200, 1},
                                           TOracleCase{"SevenEmpty", 7, 100, 2},
                                           TOracleCase{"TenEmpty", 10, 30, 3},
                                           TOracleCase{"TwelveEmpty", 12, 6, 4}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The deadline lies a second in the past, yet depth 1 must still be completed, so a late
// contestant has a move to give. One ply after a single piece decides nothing, hence the score is
// not exact.
TEST(SolverThink, ReturnsAMoveEvenWhenTheTimeIsAlreadyUp) {
  TSolver solver;
  TBoard board;
  board = WithMove(board, 0, 1);
  const TSearchResult result = solver.Think(TBitPosition::FromBoard(board, 2),
                                            TSolver::Clock::now() - std::chrono::seconds(1));
  EXPECT_EQ(result.Depth, 1);
  EXPECT_TRUE(result.Column >= 0 && result.Column < BoardCols);
  EXPECT_FALSE(result.Exact);
}

// Columns lists the moves as digits, player 1 first. "010502" gives player 1 three pieces in
// column 0 with the move, so column 0 wins. "05050" leaves player 2 to move against the same
// three, and only column 0 stops the fourth.
TEST(SolverThink, TakesAWinAndBlocksALoss) {
  struct Case {
    const char* Name;
    std::string Columns;
    std::uint8_t Player;
    int Expected;
  } cases[] = {
      {"WinsAtOnce", "010502", 1, 0},
      {"BlocksTheOnlyThreat", "05050", 2, 0},
  };
  for (const auto& c : cases) {
    TBoard board;
    std::uint8_t player = 1;
    for (char col : c.Columns) {
      board = WithMove(board, col - '0', player);
      player = Opponent(player);
    }
    TSolver solver;
    const auto result = solver.Think(TBitPosition::FromBoard(board, c.Player),
                                     TSolver::Clock::now() + std::chrono::seconds(5));
    EXPECT_EQ(result.Column, c.Expected) << c.Name;
  }
}

// Score is for the side to move with Moves pieces down; a negative one means the opponent wins.
// For -WinScore(11) at 10 pieces, the mover places the eleventh and the opponent wins with the
// twelfth. The quickest win comes with the first player's fourth piece, the seventh on the board.
TEST(PiecesAtEnd, CountsTheWinnersLastPiece) {
  struct Case {
    const char* Name;
    int Score;
    int Moves;
    int Expected;
  } cases[] = {
      {"FirstPlayerQuickestWin", WinScore(6), 6, 7},
      {"SecondPlayerQuickestWin", WinScore(7), 7, 8},
      {"LastPieceWinsForSecondPlayer", -WinScore(35), 0, 36},
      {"LastPieceWinsForTheMover", WinScore(35), 1, 36},
      {"OpponentWinsNext", -WinScore(11), 10, 12},
  };
  for (const auto& c : cases) EXPECT_EQ(PiecesAtEnd(c.Score, c.Moves), c.Expected) << c.Name;
}

}  // namespace
}  // namespace zolva::samples
