// The solver contestant's move on a fixed set of positions, against exact scores found
// offline by `zolvasolve --positions` (see SolverPositions.inc).

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zolva/samples/OpeningBook.h"
#include "zolva/samples/Play.h"

namespace zolva::samples {
namespace {

constexpr int Full = 100;  // a column without room

struct TStoredPosition {
  const char* Moves;  // from the empty board, as column digits
  int Score;          // exact, in whole units
  int Columns[BoardCols];
};

constexpr TStoredPosition Stored[] = {
#include "SolverPositions.inc"
};

int Outcome(int score) { return (score > 0) - (score < 0); }

TBitPosition PositionAfter(const char* moves) {
  TBitPosition position;
  for (const char* digit = moves; *digit; ++digit) position.PlayColumn(*digit - '0');
  return position;
}

// The choice with all the time it needs: whether it finishes in the budget is measured by
// bench-solver, whether it is right is tested here.
TSearchResult Choose(const TBitPosition& position) {
  return ChooseMove(position, TSolver::Clock::now() + std::chrono::hours(1));
}

class SolverOnStoredPositions : public ::testing::TestWithParam<int> {};

TEST_P(SolverOnStoredPositions, EveryMoveKeepsTheOutcome) {
  const int pieces = GetParam();
  bool any = false;
  for (const auto& stored : Stored) {
    if (static_cast<int>(std::strlen(stored.Moves)) != pieces) continue;
    any = true;
    SCOPED_TRACE(std::string("moves ") + stored.Moves);
    const TSearchResult chosen = Choose(PositionAfter(stored.Moves));
    ASSERT_TRUE(chosen.Column >= 0 && chosen.Column < BoardCols);
    const int kept = stored.Columns[chosen.Column];
    ASSERT_NE(kept, Full) << "column " << chosen.Column;
    // A lost position may be lost with any move; otherwise a win must stay a win, a draw a draw.
    if (stored.Score >= 0) {
      EXPECT_EQ(Outcome(kept), Outcome(stored.Score)) << "column " << chosen.Column;
    }
    EXPECT_TRUE(chosen.Kept);
    if (chosen.Exact) {
      EXPECT_EQ(chosen.Score, stored.Score * ScoreUnit);
      EXPECT_EQ(kept, stored.Score) << "column " << chosen.Column;
    }
  }
  EXPECT_TRUE(any) << "no stored position of " << pieces << " pieces";
}

INSTANTIATE_TEST_SUITE_P(Pieces, SolverOnStoredPositions, ::testing::Range(5, 13),
                         [](const auto& info) { return std::to_string(info.param) + "Pieces"; });

// The drawn position after 3, 0, 4, 1, 0, 5, where a search cut short played the losing 3.
TEST(SolverOnStoredPositions, DrawsWhereTheShortSearchLost) {
  const char* const moves = "304105";
  const TSearchResult chosen = Choose(PositionAfter(moves));
  EXPECT_TRUE(chosen.Column == 1 || chosen.Column == 4) << "column " << chosen.Column;
  EXPECT_EQ(chosen.Score, 0);
  // Past the book the search must find it too.
  TSolver solver(18);
  const TSearchResult searched = solver.SolveOutcome(PositionAfter(moves));
  EXPECT_TRUE(searched.Column == 1 || searched.Column == 4) << "column " << searched.Column;
  EXPECT_EQ(searched.Score, 0);
}

}  // namespace
}  // namespace zolva::samples
