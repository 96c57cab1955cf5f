/*
 * Judges a board by scanning for four equal pieces in a row, and derives moves from board
 * contents. The evaluation returns the first line found in a fixed scan order, and looks for free
 * cells only when there is none. Row 0 is the top, and pieces stack up from the last row.
 */
#include "zolva/Board.h"

namespace zolva {
namespace {

std::uint8_t LineValue(const TBoard& board, const TWinLine& line) {
  // ANDing keeps only bits common to all four cells: four 2s give 2, while a 1 with a 2, or an
  // empty cell, gives 0.
  std::uint8_t value = 3;
  for (int k = 0; k < 4; ++k)
    value &= board.At(line.StartRow + k * line.RowStep, line.StartCol + k * line.ColStep);
  return value;
}

// The ranges keep the fourth cell on the board: start 2 reaches 2 + 3 = 5, and down-left from
// column 3 reaches 0.
struct Direction {
  int RowStep, ColStep;
  int FirstRow, LastRow, FirstCol, LastCol;  // ranges of the start cell
  bool ColumnsOuter;                         // vertical lines loop over columns first
};

// The scan order decides every tie, so it is kept exactly: horizontal, vertical,
// down-right, down-left.
constexpr Direction Directions[] = {
    {0, 1, 0, 5, 0, 2, false},
    {1, 0, 0, 2, 0, 5, true},
    {1, 1, 0, 2, 0, 2, false},
    {1, -1, 0, 2, 3, 5, false},
};

}  // namespace

TEvaluation EvaluateBoard(const TBoard& board) {
  for (const Direction& d : Directions) {
    const int outerFirst = d.ColumnsOuter ? d.FirstCol : d.FirstRow;
    const int outerLast = d.ColumnsOuter ? d.LastCol : d.LastRow;
    const int innerFirst = d.ColumnsOuter ? d.FirstRow : d.FirstCol;
    const int innerLast = d.ColumnsOuter ? d.LastRow : d.LastCol;
    for (int outer = outerFirst; outer <= outerLast; ++outer) {
      for (int inner = innerFirst; inner <= innerLast; ++inner) {
        const int row = d.ColumnsOuter ? inner : outer;
        const int col = d.ColumnsOuter ? outer : inner;
        const TWinLine line{row, col, d.RowStep, d.ColStep};
        if (const std::uint8_t value = LineValue(board, line)) return {value, line};
      }
    }
  }
  // With stacked pieces, a full top row means a full board.
  for (int col = 0; col < BoardCols; ++col)
    if (board.At(0, col) == 0) return {OutcomeNone, {}};
  return {OutcomeDraw, {}};
}

int DropRow(const TBoard& board, int col) {
  for (int row = BoardRows - 1; row >= 0; --row)
    if (board.At(row, col) == 0) return row;
  return -1;
}

int MoveColumn(const TBoard& before, const TBoard& after) {
  // Cells run row by row, so with six columns cell 8 is column 2; equal boards give -1.
  for (int cell = 0; cell < BoardCells; ++cell)
    if (before[cell] != after[cell]) return cell % BoardCols;
  return -1;
}

}  // namespace zolva
