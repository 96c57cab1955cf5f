/*
 * Each pass takes the first match in centre-first order, so ties go to the column listed earlier.
 */
#include "Greedy.h"

#include "zolva/samples/Contestant.h"

namespace zolva::samples {
namespace {

constexpr int CentreFirst[BoardCols] = {2, 3, 1, 4, 0, 5};

int FirstWinningColumn(const TBoard& board, std::uint8_t player) {
  // Room is tested first because MoveWins drops a piece, which needs a column that is not full.
  for (int col : CentreFirst)
    if (ColumnHasRoom(board, col) && MoveWins(board, col, player)) return col;
  return -1;
}

}  // namespace

int GreedyMove(const TBoard& board, std::uint8_t player) {
  if (const int win = FirstWinningColumn(board, player); win >= 0) return win;
  if (const int block = FirstWinningColumn(board, Opponent(player)); block >= 0) return block;
  for (int col : CentreFirst)
    if (ColumnHasRoom(board, col)) return col;
  return -1;
}

}  // namespace zolva::samples
