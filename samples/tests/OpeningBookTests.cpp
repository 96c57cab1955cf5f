#include <gtest/gtest.h>

#include <map>

#include "zolva/samples/OpeningBook.h"
#include "zolva/samples/Solver.h"

namespace zolva::samples {
namespace {

// Every position reachable with up to BookPieces pieces (none can hold a line yet).
void Collect(const TBitPosition& position, std::map<std::uint64_t, TBitPosition>& found) {
  if (!found.emplace(position.Key(), position).second || position.Moves() == BookPieces) return;
  for (int col = 0; col < BoardCols; ++col) {
    if (!position.CanPlay(col)) continue;
    TBitPosition child = position;
    child.PlayColumn(col);
    Collect(child, found);
  }
}

std::map<std::uint64_t, TBitPosition> BookPositions() {
  std::map<std::uint64_t, TBitPosition> found;
  Collect(TBitPosition(), found);
  return found;
}

TEST(OpeningBook, HoldsExactlyTheOpeningPositionsWithPlayableMoves) {
  const auto positions = BookPositions();
  EXPECT_EQ(static_cast<std::size_t>(BookEnd() - BookBegin()), positions.size());
  for (const auto& [key, position] : positions) {
    const auto entry = FindInBook(position);
    ASSERT_TRUE(entry) << "no entry for key " << key;
    EXPECT_TRUE(entry->Column >= 0 && entry->Column < BoardCols && position.CanPlay(entry->Column));
  }
  TBitPosition late;
  for (int col : {0, 1, 2, 3, 4, 5}) late.PlayColumn(col);
  EXPECT_FALSE(FindInBook(late));
}

// Each score is the best of its moves' scores, and the stored move keeps it: the book
// agrees with itself from its deepest positions up to the empty board.
TEST(OpeningBook, ScoresFollowFromTheirMovesAndTheMovesAreBest) {
  for (const auto& [key, position] : BookPositions()) {
    if (position.Moves() == BookPieces) continue;
    const auto entry = FindInBook(position);
    int best = -100;
    for (int col = 0; col < BoardCols; ++col) {
      TBitPosition child = position;
      child.PlayColumn(col);
      const auto reply = FindInBook(child);
      ASSERT_TRUE(reply);
      best = std::max(best, -reply->Score);
      if (col == entry->Column) {
        EXPECT_EQ(-reply->Score, entry->Score) << "key " << key;
      }
    }
    EXPECT_EQ(entry->Score, best) << "key " << key;
  }
}

TEST(OpeningBook, TheEmptyBoardIsASecondPlayerWinOnTheLastPiece) {
  const TBitPosition empty;
  const auto entry = FindInBook(empty);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Score, -1);
  EXPECT_EQ(PiecesAtEnd(entry->Score * ScoreUnit, 0), 36);
  const int firstMoves[BoardCols] = {-2, -2, -1, -1, -2, -2};
  for (int col = 0; col < BoardCols; ++col) {
    TBitPosition child = empty;
    child.PlayColumn(col);
    EXPECT_EQ(-FindInBook(child)->Score, firstMoves[col]) << "column " << col;
  }
}

// The deepest entries rest on the generator's search alone; a few are searched again here.
class OpeningBookDeepest : public ::testing::TestWithParam<int> {};

TEST_P(OpeningBookDeepest, AgreesWithASearchToTheEnd) {
  std::vector<TBitPosition> deepest;
  for (const auto& [key, position] : BookPositions())
    if (position.Moves() == BookPieces) deepest.push_back(position);
  const TBitPosition& position = deepest[GetParam() * deepest.size() / 5];
  const auto entry = FindInBook(position);
  TSolver solver(20);
  EXPECT_EQ(solver.Solve(position), entry->Score * ScoreUnit);
  TBitPosition child = position;
  child.PlayColumn(entry->Column);
  EXPECT_EQ(-solver.Solve(child), entry->Score * ScoreUnit);
}

INSTANTIATE_TEST_SUITE_P(Spread, OpeningBookDeepest, ::testing::Range(0, 5));

}  // namespace
}  // namespace zolva::samples
