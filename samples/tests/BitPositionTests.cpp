/*
 * Random games are played on the byte board and the bitboard in step, and before each move the
 * bitboard's answers on room, wins and non-losing moves must match those worked out cell by cell.
 * A position rebuilt from the byte board must also equal the one grown move by move. A second test
 * checks that keys tell apart small positions that are easily confused.
 */
#include <gtest/gtest.h>

#include <random>

#include "zolva/samples/BitPosition.h"
#include "zolva/samples/Contestant.h"

namespace zolva::samples {
namespace {

// Tries each legal reply on the board after `col`; `col` must have room, and a board left with no
// reply counts as no win.
bool OpponentCanWinAfter(const TBoard& board, int col, std::uint8_t player) {
  const TBoard after = WithMove(board, col, player);
  for (int reply : LegalColumns(after))
    if (MoveWins(after, reply, Opponent(player))) return true;
  return false;
}

// Random games, checked move by move against the byte board and EvaluateBoard.
TEST(BitPosition, AgreesWithTheByteBoardThroughRandomGames) {
  std::mt19937 random(20261223);
  for (int game = 0; game < 300; ++game) {
    TBoard board;
    TBitPosition played;
    std::uint8_t player = 1;
    for (;;) {
      const TBitPosition read = TBitPosition::FromBoard(board, player);
      ASSERT_EQ(read.Key(), played.Key()) << "game " << game;
      ASSERT_EQ(read.Moves(), played.Moves());
      ASSERT_EQ(HasFour(read.Mask() ^ read.Current()), false) << "the last move did not win";

      const auto columns = LegalColumns(board);
      bool canWin = false;
      for (int col = 0; col < BoardCols; ++col) {
        ASSERT_EQ(read.CanPlay(col), ColumnHasRoom(board, col));
        if (!read.CanPlay(col)) continue;
        const bool wins = MoveWins(board, col, player);
        ASSERT_EQ(read.ColumnWins(col), wins) << "game " << game << " column " << col;
        canWin = canWin || wins;
      }
      ASSERT_EQ(read.CanWinNow(), canWin);
      if (!canWin) {
        for (int col : columns) {
          // NonLosingMoves gives cells, at most one in a column, so masking with the column's
          // cells tells whether its next free cell survived.
          const bool safe = (read.NonLosingMoves() & ColumnCells(col)) != 0;
          ASSERT_EQ(safe, !OpponentCanWinAfter(board, col, player))
              << "game " << game << " column " << col;
        }
      }

      // Needs at least one legal column, as size() - 1 would wrap round on an empty list.
      const int col =
          columns[std::uniform_int_distribution<std::size_t>(0, columns.size() - 1)(random)];
      board = WithMove(board, col, player);
      played.PlayColumn(col);
      const TOutcome outcome = EvaluateBoard(board).Outcome;
      if (outcome != OutcomeNone) {
        // The bitboard sees the same four, from the mover's side: the mover's pieces are now
        // "other".
        ASSERT_EQ(HasFour(played.Mask() ^ played.Current()), outcome == player) << "game " << game;
        break;
      }
      player = Opponent(player);
    }
  }
}

TEST(BitPosition, KeysOfDifferentPositionsDiffer) {
  // Same pieces, different owners; and same owners' counts in different columns.
  TBitPosition a, b, c;
  // By hand, a has current 1 and mask 129, key 130; b has 128 and 129, key 257; c has 1 and 3, key
  // 4.
  for (int col : {0, 1}) a.PlayColumn(col);
  for (int col : {1, 0}) b.PlayColumn(col);
  for (int col : {0, 0}) c.PlayColumn(col);
  EXPECT_NE(a.Key(), b.Key());
  EXPECT_NE(a.Key(), c.Key());
  EXPECT_NE(b.Key(), c.Key());
}

}  // namespace
}  // namespace zolva::samples
