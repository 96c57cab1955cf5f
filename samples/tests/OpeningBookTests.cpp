#include <gtest/gtest.h>

#include <map>

#include "zolva/samples/OpeningBook.h"
#include "zolva/samples/Solver.h"

namespace zolva::samples {
namespace {

// Every open position reachable with up to BookPieces pieces, one of each mirror pair.
void Collect(const TBitPosition& position, std::map<std::uint64_t, TBitPosition>& found) {
  if (!found.emplace(BookKey(position), position).second || position.Moves() == BookPieces) return;
  for (int col = 0; col < BoardCols; ++col) {
    if (!position.CanPlay(col) || position.ColumnWins(col)) continue;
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

// The positions past BookPieces that a player following the book meets.
std::map<std::uint64_t, TBitPosition> MetPositions() {
  const auto column = [](const TBitPosition& position) {
    const auto entry = FindInBook(position);
    return entry ? entry->Column : -1;
  };
  std::map<std::uint64_t, TBitPosition> met;
  for (int pieces = BookPieces + 1; pieces <= BookPieces + BookReach; ++pieces)
    met.merge(MetByFollowing(pieces, column));
  return met;
}

TEST(OpeningBook, HoldsExactlyTheOpeningPositionsWithPlayableMoves) {
  auto positions = BookPositions();
  const auto met = MetPositions();
  EXPECT_FALSE(met.empty());
  positions.insert(met.begin(), met.end());
  EXPECT_EQ(static_cast<std::size_t>(BookEnd() - BookBegin()), positions.size());
  for (const auto& [key, position] : positions) {
    const auto entry = FindInBook(position);
    ASSERT_TRUE(entry) << "no entry for key " << key;
    EXPECT_TRUE(entry->Column >= 0 && entry->Column < BoardCols && position.CanPlay(entry->Column));
    // The mirror image finds the same entry, its column mirrored (unless it is its own).
    const auto mirrored = FindInBook(position.Mirrored());
    ASSERT_TRUE(mirrored) << "no entry for the mirror of key " << key;
    EXPECT_EQ(mirrored->Score, entry->Score) << "key " << key;
    const bool symmetric = Mirror(position.Key()) == position.Key();
    EXPECT_EQ(mirrored->Column, symmetric ? entry->Column : BoardCols - 1 - entry->Column)
        << "key " << key;
  }
  // One piece more than the book holds all of, where the side to move there did not follow
  // the book with its last piece: along the bottom from column 0, then a column other than
  // the book's, then one more.
  TBitPosition late;
  for (int move = 0; move < BookPieces - 1; ++move) late.PlayColumn(move % BoardCols);
  const int booked = FindInBook(late)->Column;
  late.PlayColumn(booked == 1 ? 2 : 1);
  late.PlayColumn(3);
  ASSERT_EQ(late.Moves(), BookPieces + 1);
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
      if (!position.CanPlay(col)) continue;
      int score = WinScore(position.Moves()) / ScoreUnit;
      if (!position.ColumnWins(col)) {
        TBitPosition child = position;
        child.PlayColumn(col);
        const auto reply = FindInBook(child);
        ASSERT_TRUE(reply);
        score = -reply->Score;
      }
      best = std::max(best, score);
      if (col == entry->Column) {
        EXPECT_EQ(score, entry->Score) << "key " << key;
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

// The deepest entries rest on the generator's search alone, and the others on them; a few
// of the deepest, of the level above and of those past them are searched again here.
struct TSpreadCase {
  int Pieces;
  int Part;  // of five, through the level's positions in key order
};

void PrintTo(const TSpreadCase& c, std::ostream* out) { *out << c.Pieces << "/" << c.Part; }

class OpeningBookDeepest : public ::testing::TestWithParam<TSpreadCase> {};

TEST_P(OpeningBookDeepest, AgreesWithASearchToTheEnd) {
  std::vector<TBitPosition> level;
  for (const auto& [key, position] :
       GetParam().Pieces > BookPieces ? MetPositions() : BookPositions())
    if (position.Moves() == GetParam().Pieces) level.push_back(position);
  const TBitPosition& position = level[GetParam().Part * level.size() / 5];
  const auto entry = FindInBook(position);
  TSolver solver(20);
  EXPECT_EQ(solver.Solve(position), entry->Score * ScoreUnit);
  if (position.ColumnWins(entry->Column)) {
    EXPECT_EQ(entry->Score * ScoreUnit, WinScore(position.Moves()));
    return;
  }
  TBitPosition child = position;
  child.PlayColumn(entry->Column);
  EXPECT_EQ(-solver.Solve(child), entry->Score * ScoreUnit);
}

INSTANTIATE_TEST_SUITE_P(
    Spread, OpeningBookDeepest,
    ::testing::Values(TSpreadCase{BookPieces, 0}, TSpreadCase{BookPieces, 1},
                      TSpreadCase{BookPieces, 2}, TSpreadCase{BookPieces, 3},
                      TSpreadCase{BookPieces, 4}, TSpreadCase{BookPieces - 1, 1},
                      TSpreadCase{BookPieces - 1, 3}, TSpreadCase{BookPieces + 1, 2},
                      TSpreadCase{BookPieces + BookReach, 1},
                      TSpreadCase{BookPieces + BookReach, 4}),
    [](const auto& info) {
      return std::to_string(info.param.Pieces) + "Pieces" + std::to_string(info.param.Part);
    });

}  // namespace
}  // namespace zolva::samples
