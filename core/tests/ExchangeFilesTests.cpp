/*
 * Fixes the byte format of the questions put to a contestant and the way its answers are read
 * back. Move answers become boards, info answers become an author name, and IsLegalMove then
 * compares the boards before and after a move. The reading is lenient about line ends and trailing
 * text, and a malformed answer still gives a board, so many cases check cell values rather than an
 * error.
 */
#include <gtest/gtest.h>

#include <string>

#include "zolva/ExchangeFiles.h"

namespace zolva {
namespace {

// The five upper rows only; each user appends the sixth.
const std::string EmptyRows = "000000\r\n000000\r\n000000\r\n000000\r\n000000\r\n";

TEST(Questions, ByteExact) {
  EXPECT_EQ(InfoQuestion(), std::string("0\r\n"));
  TBoard board;
  board.At(5, 2) = 1;
  const std::string question = MoveQuestion(2, board);
  EXPECT_EQ(question, "2\r\n" + EmptyRows + "001000\r\n");
  // Three bytes for the player's line and six rows of eight: 3 + 48 = 51.
  EXPECT_EQ(question.size(), 51u);
}

TBoard BottomPiece(int col, std::uint8_t player) {
  TBoard board;
  board.At(5, col) = player;
  return board;
}

struct AnswerCase {
  const char* Name;
  std::string Answer;
  // False means only that some other board came out, since ReadMoveAnswer returns a board even for
  // an empty answer.
  bool ReadsAsBottomPiece;  // reads as player 1's piece in column 0 of row 5
};

TEST(MoveAnswer, Formats) {
  const std::string lf = "000000\n000000\n000000\n000000\n000000\n100000\n";
  // What follows the sixth character of a line or the sixth line is ignored, and the last line
  // needs no line end. Byte 26 ends the answer, which does no harm after the board but spoils it
  // inside.
  const AnswerCase cases[] = {
      {"CrLf", EmptyRows + "100000\r\n", true},
      {"LfOnly", lf, true},
      {"NoFinalLineEnd", EmptyRows + "100000", true},
      {"ExtraCharactersAfterSixDigits",
       "000000 x\r\n000000abc\r\n000000\r\n000000\r\n000000\r\n100000zz\r\n", true},
      {"MoreLinesAfterSix", EmptyRows + "100000\r\nnoise\r\n222222\r\n", true},
      {"CtrlZAfterTheBoard", EmptyRows + "100000\r\n\x1a" + "222222", true},
      {"FiveCharacterRow", "00000\r\n000000\r\n000000\r\n000000\r\n000000\r\n100000\r\n", false},
      {"Empty", "", false},
      {"FiveLines", "000000\r\n000000\r\n000000\r\n000000\r\n100000\r\n", false},
      {"CtrlZInsideTheBoard",
       "000000\r\n000\x1a"
       "000\r\n000000\r\n000000\r\n000000\r\n100000\r\n",
       false},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ReadMoveAnswer(c.Answer) == BottomPiece(0, 1), c.ReadsAsBottomPiece);
  }
}

TEST(MoveAnswer, PastTheEndReadsAsByte26) {
  const TBoard board = ReadMoveAnswer("012");
  EXPECT_EQ(board.At(0, 0), 0);
  EXPECT_EQ(board.At(0, 2), 2);
  // 26 - 48 is -22, which wraps to 234 in a byte, so a missing cell can't pass for a 0, 1 or 2.
  EXPECT_EQ(board.At(0, 3), static_cast<std::uint8_t>(26 - '0'));
  EXPECT_EQ(board.At(5, 5), static_cast<std::uint8_t>(26 - '0'));
}

TEST(MoveAnswer, ShortLineTakesItsLineEndAndTheNextLine) {
  // "0000" CR LF then "120000": the row reads 0 0 0 0 CR LF; the next LF is that of line 2.
  const TBoard board = ReadMoveAnswer("0000\r\n120000\r\n");
  EXPECT_EQ(board.At(0, 4), static_cast<std::uint8_t>('\r' - '0'));
  EXPECT_EQ(board.At(0, 5), static_cast<std::uint8_t>('\n' - '0'));
  // The search for the end of row 0 swallows the whole "120000" line, so row 1 already starts past
  // the end.
  EXPECT_EQ(board.At(1, 0), static_cast<std::uint8_t>(26 - '0'));
}

struct AuthorCase {
  const char* Name;
  std::string Answer;
  std::string Author;
};

TEST(AuthorAnswer, FirstLine) {
  // A carriage return is dropped wherever it stands, not just before a line feed, and byte 26 ends
  // the text. Commas, outer spaces and UTF-8 bytes are kept.
  const AuthorCase cases[] = {
      {"CrLf", "Ann Example\r\nsecond\r\n", "Ann Example"},
      {"LfOnly", "Ann\nBob\n", "Ann"},
      {"NoLineEnd", "Ann", "Ann"},
      {"Empty", "", ""},
      {"EmptyFirstLine", "\r\nBob\r\n", ""},
      {"LoneCrDropped", "An\rn\r\n", "Ann"},
      {"CtrlZEndsTheFile",
       "Ann\x1a"
       "Bob",
       "Ann"},
      {"KeepsCommasAndSpaces", " Ann, Bob & Co \n", " Ann, Bob & Co "},
      {"Utf8Bytes", "Jüri Ärni\r\n", "Jüri Ärni"},
  };
  for (const AuthorCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ReadAuthorLine(c.Answer), c.Author);
  }
}

struct LegalityCase {
  const char* Name;
  // A cell is row * 6 + column, so 32 is (5, 2) and 24 is (4, 0). The -1 is needed because pairs
  // left out are zero and would read as a change to cell 0.
  int ChangedCell[3][2];  // up to three (cell, value) changes to the "before" board; cell -1 ends
  bool Legal;
};

TEST(Legality, Table) {
  // Before: player 1 at (5, 0), player 2 at (5, 1); player 1 to move.
  TBoard before;
  before.At(5, 0) = 1;
  before.At(5, 1) = 2;
  // A legal move adds exactly one piece of player 1, on the bottom row or directly on a piece of
  // either player, and leaves the other cells as they were.
  const LegalityCase cases[] = {
      {"OnTheBottomRow", {{32, 1}, {-1, 0}}, true},
      {"OnAPiece", {{24, 1}, {-1, 0}}, true},
      {"OnTheOpponentsPiece", {{25, 1}, {-1, 0}}, true},
      {"NothingChanged", {{-1, 0}}, false},
      {"OpponentsPieceAdded", {{32, 2}, {-1, 0}}, false},
      {"TwoPiecesAdded", {{32, 1}, {33, 1}, {-1, 0}}, false},
      {"AddedAndRemoved", {{32, 1}, {30, 0}, {-1, 0}}, false},
      {"ReplacesOpponentsPiece", {{31, 1}, {-1, 0}}, false},
      {"AboveAnEmptyCell", {{26, 1}, {-1, 0}}, false},
      {"FloatingInRowZero", {{2, 1}, {-1, 0}}, false},
      {"ValueOutOfRange", {{32, 7}, {-1, 0}}, false},
  };
  for (const LegalityCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh copy, so changes don't carry over between cases.
    TBoard after = before;
    for (const auto& change : c.ChangedCell) {
      if (change[0] < 0) break;
      after[change[0]] = static_cast<std::uint8_t>(change[1]);
    }
    EXPECT_EQ(IsLegalMove(before, after, 1), c.Legal);
  }
}

}  // namespace
}  // namespace zolva
