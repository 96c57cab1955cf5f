/*
 * Boards built from strings of column digits are given to GreedyMove, whose column must match: a
 * win first, then a block, then the free column nearest the centre.
 */
#include <gtest/gtest.h>

#include "Greedy.h"
#include "zolva/samples/Contestant.h"

namespace zolva::samples {
namespace {

// Plays `columns` from the empty board, player 1 first.
TBoard After(const std::string& columns) {
  TBoard board;
  std::uint8_t player = 1;
  for (char col : columns) {
    board = WithMove(board, col - '0', player);
    player = Opponent(player);
  }
  return board;
}

TEST(GreedyMove, FollowsWinThenBlockThenCentre) {
  // Player must be the side to move after Columns, so 1 after an even number of digits and 2 after
  // an odd one; After does not report it.
  struct Case {
    const char* Name;
    std::string Columns;
    std::uint8_t Player;
    int Expected;
  } cases[] = {
      {"EmptyBoardTakesCentre", "", 1, 2},
      {"SecondCentreColumnNext", "222222", 1, 3},
      {"ThenOutwards", "222222333333", 1, 1},
      {"WinsVertically", "010502", 1, 0},
      {"WinsHorizontallyNearerTheCentre", "112233", 1, 4},
      {"BlocksVertical", "05050", 2, 0},
      {"WinBeatsBlock", "010203", 1, 0},
  };
  for (const auto& c : cases) {
    const TBoard board = After(c.Columns);
    EXPECT_EQ(GreedyMove(board, c.Player), c.Expected) << c.Name;
  }
}

}  // namespace
}  // namespace zolva::samples
