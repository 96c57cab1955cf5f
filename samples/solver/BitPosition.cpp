/*
 * Packs a board into bit masks, one for all pieces and one for the given player's, while counting
 * the pieces.
 */
#include "zolva/samples/BitPosition.h"

namespace zolva::samples {

TBitPosition TBitPosition::FromBoard(const TBoard& board, std::uint8_t player) {
  TBitPosition position;
  for (int col = 0; col < BoardCols; ++col)
    for (int row = BoardRows - 1; row >= 0; --row) {
      const std::uint8_t cell = board.At(row, col);
      if (cell == 0) continue;
      // The bottom row gets shift 0 and row 0 gets shift 5.
      const std::uint64_t bit = ColumnBottom(col) << (BoardRows - 1 - row);
      position.mask_ |= bit;
      if (cell == player) position.current_ |= bit;
      ++position.moves_;
    }
  return position;
}

}  // namespace zolva::samples
