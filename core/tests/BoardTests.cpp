/*
 * Checks the board rules on a six by six grid: finding the winning line, dropping pieces and
 * telling which column a move used. EvaluateBoard is tested twice, first against boards written
 * out by hand and then against Oracle, a slower search that shares no code with it beyond the
 * board itself. When a board holds several lines, the tests fix which one must be reported, not
 * just who won.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "zolva/Board.h"

namespace zolva {
namespace {

// Rows given top first; '.' or '0' empty, '1' and '2' pieces.
TBoard Parse(const std::vector<std::string>& rows) {
  // Expects six rows of at least six characters and checks neither; row 0 is the top, so a piece
  // at the bottom left is At(5, 0).
  TBoard board;
  for (int row = 0; row < BoardRows; ++row)
    for (int col = 0; col < BoardCols; ++col)
      board.At(row, col) =
          rows[row][col] == '.' ? 0 : static_cast<std::uint8_t>(rows[row][col] - '0');
  return board;
}

// Outcome is 0 while the game is open, 1 or 2 for the winner and 3 for a draw. Line holds the
// starting row and column, then the row and column step, and is compared only when somebody has
// won.
struct EvalCase {
  const char* Name;
  std::vector<std::string> Rows;
  TOutcome Outcome;
  TWinLine Line;
};

// Directions rank horizontal, vertical, down-right, down-left, and within one direction the
// earliest start wins. So six in a column report the four from row 0, and of two full rows the
// upper one decides, which makes player 2 the winner in the last case.
const EvalCase EvalCases[] = {
    {"EmptyBoard", {"......", "......", "......", "......", "......", "......"}, 0, {}},
    {"BottomRowLeft",
     {"......", "......", "......", "......", "......", "1111.."},
     1,
     {5, 0, 0, 1}},
    {"VerticalColumn3",
     {"......", "......", "...2..", "...2..", "...2..", "...2.."},
     2,
     {2, 3, 1, 0}},
    {"DownRightDiagonal",
     {"......", "......", "1.....", "21....", "221...", "2221.."},
     1,
     {2, 0, 1, 1}},
    {"DownLeftIsLastCandidate",
     {"......", "......", ".....2", "....21", "...211", "..2111"},
     2,
     {2, 5, 1, -1}},
    {"FiveFromColumn0StartsAt0",
     {"......", "......", "......", "......", "......", "11111."},
     1,
     {5, 0, 0, 1}},
    {"FiveFromColumn1StartsAt1",
     {"......", "......", "......", "......", "......", ".11111"},
     1,
     {5, 1, 0, 1}},
    {"SixVerticalTopmostFour",
     {"1.....", "1.....", "1.....", "1.....", "1.....", "1....."},
     1,
     {0, 0, 1, 0}},
    {"HorizontalBeatsVertical",
     {"......", "......", "1.....", "1.....", "1.....", "1111.."},
     1,
     {5, 0, 0, 1}},
    {"VerticalBeatsDiagonal",
     {"......", "......", "...1..", "..11..", ".121..", "1221.."},
     1,
     {2, 3, 1, 0}},
    {"ThreeAndOneOther", {"......", "......", "......", "......", "......", "1112.."}, 0, {}},
    {"MixedColumn", {"......", "......", "1.....", "2.....", "1.....", "1....."}, 0, {}},
    {"FullBoardDraw", {"112211", "221122", "112211", "221122", "112211", "221122"}, 3, {}},
    {"FullBoardWithLineIsWin",
     {"111122", "221122", "112211", "221122", "112211", "221122"},
     1,
     {0, 0, 0, 1}},
    {"OnlyRow0EmptyIsNotDraw", {"1122.1", "221122", "112211", "221122", "112211", "221122"}, 0, {}},
    {"FirstLineInOrderDecidesBothPlayers",
     {"......", "......", "......", "......", "2222..", "1111.."},
     2,
     {4, 0, 0, 1}},
};

TEST(EvaluateBoard, EdgeCases) {
  for (const EvalCase& c : EvalCases) {
    SCOPED_TRACE(c.Name);
    const TEvaluation result = EvaluateBoard(Parse(c.Rows));
    EXPECT_EQ(int(result.Outcome), int(c.Outcome));
    if (c.Outcome == 1 || c.Outcome == 2) {
      EXPECT_EQ(result.WinLine, c.Line);
    }
  }
}

TEST(EvaluateBoard, DownRightBeforeDownLeft) {
  // One piece at (5, 3) finishes both diagonals; the down-right one is recorded.
  const TBoard board = Parse({"......", "......", "1....1", "21..12", "221122", "221112"});
  // Player 1 holds both (2, 0) to (5, 3) and (2, 5) to (5, 2), so the outcome alone could not show
  // which diagonal was found first.
  const TEvaluation result = EvaluateBoard(board);
  ASSERT_EQ(int(result.Outcome), 1);
  EXPECT_EQ(result.WinLine, (TWinLine{2, 0, 1, 1}));
}

// An independent reading of the rules: every line of four found by walking the board,
// the first one taken by the documented order (direction, then the two loops).
TEvaluation Oracle(const TBoard& board) {
  // Key is the line's place in the search order; the smallest one wins, whatever order the loops
  // below meet the lines in.
  struct Found {
    int Key;
    TWinLine Line;
    TOutcome Who;
  };
  const int steps[4][2] = {{0, 1}, {1, 0}, {1, 1}, {1, -1}};
  bool any = false;
  Found best{};
  for (int d = 0; d < 4; ++d) {
    for (int row = 0; row < 6; ++row) {
      for (int col = 0; col < 6; ++col) {
        // Checking the far end is enough, since the start is on the board and the line is
        // straight; the row step is never negative, so endRow needs no lower bound.
        const int endRow = row + 3 * steps[d][0], endCol = col + 3 * steps[d][1];
        if (endRow > 5 || endCol < 0 || endCol > 5) continue;
        const std::uint8_t first = board.At(row, col);
        if (first == 0) continue;
        bool line = true;
        for (int k = 1; k < 4; ++k)
          line &= board.At(row + k * steps[d][0], col + k * steps[d][1]) == first;
        if (!line) continue;
        // Vertical lines are ordered by column first, the others by row first.
        const int outer = d == 1 ? col : row, inner = d == 1 ? row : col;
        // Outer and inner stay below 6, so directions cannot overlap: a horizontal line from (5,
        // 0) gets 50, a vertical one from (2, 3) gets 100 + 30 + 2 = 132.
        const int key = d * 100 + outer * 10 + inner;
        if (!any || key < best.Key) best = {key, {row, col, steps[d][0], steps[d][1]}, first};
        any = true;
      }
    }
  }
  if (any) return {best.Who, best.Line};
  // Pieces stack from the bottom, so the board is full once the top row is. A line on a full board
  // has already returned as a win.
  for (int col = 0; col < 6; ++col)
    if (board.At(0, col) == 0) return {0, {}};
  return {3, {}};
}

TEST(EvaluateBoard, AgreesWithOracleOnRandomGames) {
  // The fixed seed replays the same games on each run, so a mismatch can be reproduced.
  std::mt19937 random(12345);
  for (int game = 0; game < 3000; ++game) {
    TBoard board;
    std::uint8_t player = 1;
    // 36 moves fill the board exactly, so before each move some column still has room and the
    // redraw below comes to an end.
    for (int move = 0; move < 36; ++move) {
      int col;
      do col = static_cast<int>(random() % 6);
      while (!ColumnHasRoom(board, col));
      board.At(DropRow(board, col), col) = player;
      player = Opponent(player);
      const TEvaluation got = EvaluateBoard(board), want = Oracle(board);
      ASSERT_EQ(int(got.Outcome), int(want.Outcome));
      if (got.Outcome == 1 || got.Outcome == 2) {
        ASSERT_EQ(got.WinLine, want.WinLine);
      }
      // Keep playing past a win as well: boards with several lines test the order.
    }
  }
}

TEST(DropRule, LowestEmptyCellAndFullColumn) {
  // Column 0 is full and gives -1, column 1 is empty and gives the bottom row 5, and column 3 has
  // pieces in rows 5 and 4, so the next lands in row 3.
  const TBoard board = Parse({"1.....", "2.....", "1.....", "2.....", "1..2..", "2..1.."});
  EXPECT_EQ(DropRow(board, 0), -1);
  EXPECT_FALSE(ColumnHasRoom(board, 0));
  EXPECT_EQ(DropRow(board, 1), 5);
  EXPECT_EQ(DropRow(board, 3), 3);
  EXPECT_TRUE(ColumnHasRoom(board, 3));
}

// The first differing cell names the column: the bottom row, a top cell, the last column,
// and no change at all.
TEST(MoveColumn, FirstDifferingCell) {
  TBoard before;
  before.At(5, 2) = 1;
  struct Case {
    int Row, Col;
  };
  // The piece at (0, 3) hangs in the air: MoveColumn is expected to compare cells, not to check
  // that the move was legal.
  for (const Case c : {Case{5, 0}, Case{4, 2}, Case{5, 5}, Case{0, 3}}) {
    SCOPED_TRACE(std::to_string(c.Row) + "," + std::to_string(c.Col));
    TBoard after = before;
    after.At(c.Row, c.Col) = 2;
    EXPECT_EQ(MoveColumn(before, after), c.Col);
  }
  EXPECT_EQ(MoveColumn(before, before), -1);
}

}  // namespace
}  // namespace zolva
