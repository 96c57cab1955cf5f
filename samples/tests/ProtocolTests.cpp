/*
 * Checks the contestants' text protocol in both directions: question bytes are parsed into an info
 * or move request, and answers are turned back into bytes. Parsing is tried on a shared list of
 * malformed questions and on a table of accepted ones, where line ends may vary and surplus lines
 * are ignored. Written answers are compared byte for byte. The board helpers that drop a piece and
 * list the open columns are covered too, since a move answer is the whole board after the move.
 */
#include <gtest/gtest.h>

#include "MalformedQuestions.h"
#include "zolva/samples/Contestant.h"

namespace zolva::samples {
namespace {

using testing::EmptyRows;
using testing::Rows;

TEST(ParseQuestion, RefusesEveryMalformedQuestion) {
  for (const auto& question : testing::MalformedQuestions())
    EXPECT_FALSE(ParseQuestion(question.Bytes)) << question.Name;
}

TEST(ParseQuestion, ReadsWhatTheRefereeAndHandWrittenFilesSend) {
  TBoard oneInColumnTwo;
  oneInColumnTwo.At(5, 2) = 1;
  struct Case {
    const char* Name;
    std::string Bytes;
    bool IsInfo;
    int Player;
    TBoard Board;
  } cases[] = {
      {"InfoQuestion", "0\r\n", true, 0, {}},
      {"InfoWithLfOnly", "0\n", true, 0, {}},
      {"InfoWithoutLineEnd", "0", true, 0, {}},
      {"InfoWithMoreLines", "0\r\nextra\r\n", true, 0, {}},
      {"MoveForPlayerOne", "1\r\n" + EmptyRows, false, 1, {}},
      {"MoveForPlayerTwo",
       "2\r\n" + Rows("\r\n", {"000000", "000000", "000000", "000000", "000000", "001000"}), false,
       2, oneInColumnTwo},
      {"LfLineEnds",
       "2\n" + Rows("\n", {"000000", "000000", "000000", "000000", "000000", "001000"}), false, 2,
       oneInColumnTwo},
      {"NoFinalLineEnd", "1\r\n" + EmptyRows.substr(0, EmptyRows.size() - 2), false, 1, {}},
      {"TrailingLinesIgnored", "1\r\n" + EmptyRows + "junk\r\n", false, 1, {}},
  };
  for (const auto& c : cases) {
    const auto question = ParseQuestion(c.Bytes);
    // Asserted, as the checks below dereference the question.
    ASSERT_TRUE(question) << c.Name;
    EXPECT_EQ(question->IsInfo, c.IsInfo) << c.Name;
    EXPECT_EQ(question->Player, c.Player) << c.Name;
    EXPECT_EQ(question->Board, c.Board) << c.Name;
  }
}

TEST(MoveAnswer, IsSixRowsWithCrLf) {
  TBoard board;
  board.At(5, 0) = 1;
  board.At(4, 0) = 2;
  // Row 5 is the bottom of the board and the last line written.
  EXPECT_EQ(MoveAnswer(board),
            Rows("\r\n", {"000000", "000000", "000000", "000000", "200000", "100000"}));
  EXPECT_EQ(InfoAnswer("Ann"), "Ann\r\n");
}

TEST(WithMove, DropsToTheLowestEmptyCell) {
  TBoard board;
  board = WithMove(board, 3, 1);
  board = WithMove(board, 3, 2);
  EXPECT_EQ(board.At(5, 3), 1);
  EXPECT_EQ(board.At(4, 3), 2);
  EXPECT_EQ(LegalColumns(board), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // Column 3 holds two pieces already, so four more fill its six rows and it leaves the legal
  // columns.
  for (int i = 0; i < 4; ++i) board = WithMove(board, 3, 1);
  EXPECT_EQ(LegalColumns(board), (std::vector<int>{0, 1, 2, 4, 5}));
}

}  // namespace
}  // namespace zolva::samples
