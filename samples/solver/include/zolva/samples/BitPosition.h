#pragma once
// A position as two bitboards, for fast search.
//
// Each column takes 7 bits, the bottom cell first; the 7th bit stays empty so that
// adding a column's bottom bit to it never carries into the next column:
//
//   top  .  .  .  .  .  .     (sentinel bits 6 13 20 27 34 41)
//        5 12 19 26 33 40
//        4 11 18 25 32 39
//        3 10 17 24 31 38
//        2  9 16 23 30 37
//        1  8 15 22 29 36
//   bot  0  7 14 21 28 35
//
// `current` holds the pieces of the side to move, `mask` all pieces.

#include <bit>
#include <cstdint>

#include "zolva/Board.h"

namespace zolva::samples {

constexpr int ColumnBits = BoardRows + 1;
static_assert(BoardCols * ColumnBits <= 64, "the board must fit one 64-bit word");

constexpr std::uint64_t ColumnBottom(int col) { return std::uint64_t{1} << (col * ColumnBits); }
constexpr std::uint64_t ColumnTop(int col) {
  return std::uint64_t{1} << (BoardRows - 1 + col * ColumnBits);
}
constexpr std::uint64_t ColumnCells(int col) {
  return ((std::uint64_t{1} << BoardRows) - 1) << (col * ColumnBits);
}

constexpr std::uint64_t AllBottoms() {
  std::uint64_t bits = 0;
  for (int col = 0; col < BoardCols; ++col) bits |= ColumnBottom(col);
  return bits;
}
constexpr std::uint64_t BottomRow = AllBottoms();
constexpr std::uint64_t AllCells = BottomRow * ((std::uint64_t{1} << BoardRows) - 1);

// The empty cells that would give the owner of `pieces` four in a line.
constexpr std::uint64_t WinningCells(std::uint64_t pieces, std::uint64_t mask) {
  // Vertical: only the cell above three in a column.
  std::uint64_t cells = (pieces << 1) & (pieces << 2) & (pieces << 3);
  // The three other directions, by their shift: horizontal 7, diagonals 6 and 8.
  for (int shift : {ColumnBits, ColumnBits - 1, ColumnBits + 1}) {
    std::uint64_t pair = (pieces << shift) & (pieces << 2 * shift);
    cells |= pair & (pieces << 3 * shift);
    cells |= pair & (pieces >> shift);
    pair = (pieces >> shift) & (pieces >> 2 * shift);
    cells |= pair & (pieces << shift);
    cells |= pair & (pieces >> 3 * shift);
  }
  return cells & (AllCells ^ mask);
}

// True when `pieces` hold four in a line.
constexpr bool HasFour(std::uint64_t pieces) {
  for (int shift : {1, ColumnBits, ColumnBits - 1, ColumnBits + 1}) {
    const std::uint64_t pair = pieces & (pieces >> shift);
    if (pair & (pair >> 2 * shift)) return true;
  }
  return false;
}

// The board seen in a mirror: columns 0..5 become 5..0. It maps keys and bitboards alike.
constexpr std::uint64_t Mirror(std::uint64_t bits) {
  std::uint64_t mirrored = 0;
  for (int col = 0; col < BoardCols; ++col)
    mirrored |= ((bits >> (col * ColumnBits)) & ((std::uint64_t{1} << ColumnBits) - 1))
                << ((BoardCols - 1 - col) * ColumnBits);
  return mirrored;
}

// True when the owner of `pieces` still has a line of four without an opponent's piece in it,
// so that it may yet win.
constexpr bool CanStillMakeFour(std::uint64_t pieces, std::uint64_t mask) {
  const std::uint64_t open = AllCells & ~(mask ^ pieces);
  for (int shift : {1, ColumnBits, ColumnBits - 1, ColumnBits + 1}) {
    const std::uint64_t pair = open & (open >> shift);
    if (pair & (pair >> 2 * shift)) return true;
  }
  return false;
}

class TBitPosition {
 public:
  // The position on `board` with `player` to move; the board's pieces must be stacked.
  static TBitPosition FromBoard(const TBoard& board, std::uint8_t player);

  int Moves() const { return moves_; }
  std::uint64_t Key() const { return current_ + mask_; }  // unique for stacked positions
  // The key of the position after `move`, without playing it.
  std::uint64_t KeyAfter(std::uint64_t move) const { return (current_ ^ mask_) + (mask_ | move); }
  bool CanPlay(int col) const { return (mask_ & ColumnTop(col)) == 0; }
  std::uint64_t MoveBit(int col) const { return (mask_ + ColumnBottom(col)) & ColumnCells(col); }
  void Play(std::uint64_t move) {
    current_ ^= mask_;
    mask_ |= move;
    ++moves_;
  }
  void PlayColumn(int col) { Play(MoveBit(col)); }

  std::uint64_t Playable() const { return (mask_ + BottomRow) & AllCells; }
  std::uint64_t OwnThreats() const { return WinningCells(current_, mask_); }
  std::uint64_t OpponentThreats() const { return WinningCells(current_ ^ mask_, mask_); }
  // Whether each side may still make four; when neither can, the game is a draw.
  bool CanStillWin() const { return CanStillMakeFour(current_, mask_); }
  bool OpponentCanStillWin() const { return CanStillMakeFour(current_ ^ mask_, mask_); }
  bool CanWinNow() const { return (OwnThreats() & Playable()) != 0; }
  bool ColumnWins(int col) const { return (OwnThreats() & MoveBit(col)) != 0; }
  // Moves after which the opponent cannot win at once; empty when every move loses.
  std::uint64_t NonLosingMoves() const {
    std::uint64_t playable = Playable();
    const std::uint64_t threats = OpponentThreats();
    if (const std::uint64_t forced = playable & threats) {
      if (forced & (forced - 1)) return 0;  // two threats at once cannot both be blocked
      playable = forced;
    }
    return playable & ~(threats >> 1);  // never play just below an opponent's threat
  }
  // Threat cells the side to move would own after playing `move`.
  int ThreatsAfter(std::uint64_t move) const {
    return std::popcount(WinningCells(current_ | move, mask_));
  }
  TBitPosition Mirrored() const {
    TBitPosition mirrored = *this;
    mirrored.current_ = Mirror(current_);
    mirrored.mask_ = Mirror(mask_);
    return mirrored;
  }
  std::uint64_t Current() const { return current_; }
  std::uint64_t Mask() const { return mask_; }

 private:
  std::uint64_t current_ = 0;
  std::uint64_t mask_ = 0;
  int moves_ = 0;
};

inline int ColumnOf(std::uint64_t move) { return std::countr_zero(move) / ColumnBits; }

}  // namespace zolva::samples
