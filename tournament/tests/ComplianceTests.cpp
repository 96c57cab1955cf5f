// The parts of zolvaref check that need no program: its positions, and the verdicts
// on author lines, query times and leftover files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zolva/Compliance.h"

namespace zolva {
namespace {

int Count(const TBoard& board, std::uint8_t value) {
  int count = 0;
  for (std::uint8_t cell : board.Cells) count += cell == value;
  return count;
}

// Tries each column on a copy of the board, so no trial move is left behind for the next one. A
// full column, where DropRow gives a negative row, is skipped.
std::vector<int> WinningColumns(const TBoard& board, std::uint8_t player) {
  std::vector<int> columns;
  for (int col = 0; col < BoardCols; ++col) {
    const int row = DropRow(board, col);
    if (row < 0) continue;
    TBoard after = board;
    after.At(row, col) = player;
    if (EvaluateBoard(after).Outcome == player) columns.push_back(col);
  }
  return columns;
}

std::vector<int> OpenColumns(const TBoard& board) {
  std::vector<int> open;
  for (int col = 0; col < BoardCols; ++col)
    if (ColumnHasRoom(board, col)) open.push_back(col);
  return open;
}

// Each position is one a game reaches, and asks what its name says.
TEST(CheckPositions, AreReachableAndAskWhatTheySay) {
  for (const TCheckPosition& position : CheckPositions()) {
    SCOPED_TRACE(std::string(position.Name) + ", player " + std::to_string(position.Player));
    const TBoard board = BoardOf(position);
    EXPECT_EQ(EvaluateBoard(board).Outcome, OutcomeNone);
    // Player 1 moves first, so the counts are equal when player 1 is to move, and player 1 is one
    // stone ahead when player 2 is.
    EXPECT_EQ(Count(board, 1) - Count(board, 2), position.Player == 1 ? 0 : 1);
    // Row 0 is the top. A stone with an empty cell right below it would hang in the air, which no
    // real game can produce; the bottom row has nothing below it and is left out.
    for (int row = 0; row + 1 < BoardRows; ++row)
      for (int col = 0; col < BoardCols; ++col)
        EXPECT_FALSE(board.At(row, col) != 0 && board.At(row + 1, col) == 0) << row << col;
    const std::uint8_t other = Opponent(position.Player);
    // Both goals are built around column 3 and must have that one answer. A second winning column
    // would let a wrong move pass, or make the block impossible.
    if (position.Goal == TGoal::WinAtOnce) {
      EXPECT_EQ(WinningColumns(board, position.Player), std::vector<int>{3});
    } else if (position.Goal == TGoal::BlockTheWin) {
      // If the player to move could win here, winning would be as good as blocking and the
      // position would not test the block.
      EXPECT_TRUE(WinningColumns(board, position.Player).empty());
      EXPECT_EQ(WinningColumns(board, other), std::vector<int>{3});
    }
  }
  const std::vector<TCheckPosition>& positions = CheckPositions();
  // These two positions are picked by index, so reordering CheckPositions breaks the checks below:
  // number 4 leaves only column 5 open, number 5 only the top cell of column 2.
  EXPECT_EQ(OpenColumns(BoardOf(positions[4])), std::vector<int>{5});
  const TBoard lastCell = BoardOf(positions[5]);
  EXPECT_EQ(Count(lastCell, 0), 1);
  EXPECT_EQ(lastCell.At(0, 2), 0);
}

// Author is the name as kept and Answer the raw bytes the program wrote. They are separate because
// some verdicts depend on what the kept name no longer shows, such as its line end or a cut.
struct AuthorCase {
  const char* Name;
  std::string Author;
  std::string Answer;
  std::vector<std::string> Details;  // the lines' details, in order; one PASS when empty
  std::string PassPart = "";         // words the one PASS line's detail must hold
};

TEST(CheckAuthorLine, Verdicts) {
  // Exactly 25 characters, the longest name shown whole; one more has to bring the warning.
  const std::string n25 = "Jonathan Alexander Smythe";
  // Also 25 characters but 47 bytes in UTF-8, so a check that counted bytes would warn here.
  const std::string cyrillic25 = "Ковалёв Аркадий Петрович.";
  const std::string longer =
      "is 26 characters long; the tester shows 25 whole, longer ones as "
      "their first 22 and \"...\"";
  // The two longest cases keep the same 253 characters and differ only in the answer: 253 written
  // gives the ordinary length warning, 254 tells that the name was cut.
  const AuthorCase cases[] = {
      {"Plain", "Ann", "Ann\r\n", {}},
      {"NoLineEndAtAll", "Ann", "Ann", {}},
      {"Empty", "", "\r\n", {"empty: the roster and the tester show no author"}},
      {"Comma",
       "Ann, Bob",
       "Ann, Bob\r\n",
       {"has a comma, which adds a field to COMPETITORS.CSV and RESULTS.CSV"}},
      {"ControlBytes", "Ann\x1b[1m\tBob", "x\r\n", {"has control bytes: \"Ann\\x1b[1m\\tBob\""}},
      {"TwentyFiveCharacters", n25, n25 + "\r\n", {}},
      {"TwentySixCharacters", n25 + "!", n25 + "!\r\n", {longer}},
      {"TwentyFiveCyrillicCharacters", cyrillic25, cyrillic25 + "\r\n", {}},
      {"TwentySixCyrillicCharacters", cyrillic25 + "ж", "\r\n", {longer}},
      {"AtWhatTheKitKeeps",
       std::string(253, 'a'),
       std::string(253, 'a') + "\r\n",
       {"is 253 characters long; the tester shows 25 whole, longer ones as their first 22 and "
        "\"...\""}},
      {"BeyondWhatTheKitKeeps",
       std::string(253, 'a'),
       std::string(254, 'a') + "\r\n",
       {"is longer than the 253 characters the kit keeps; the files and windows get its first "
        "253"}},
      // LF alone ends a line for the kit as CR LF does: a word in the PASS, no warning.
      {"LfOnly", "Ann", "Ann\nmore\r\n", {}, "it ends with LF alone, which the kit reads"},
      {"LfOnlyOnAnEmptyLine",
       "",
       "\n",
       {"empty: the roster and the tester show no author"}},
  };
  for (const AuthorCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<TCheckLine> lines = AuthorChecks(c.Author, c.Answer);
    if (c.Details.empty()) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].Verdict, TVerdict::Pass);
      // An empty PassPart is found in any text, so only the cases that set one are held to their
      // words.
      EXPECT_NE(lines[0].Detail.find(c.PassPart), std::string::npos) << lines[0].Detail;
      continue;
    }
    // A fatal check, because the loop below indexes Details by the number of lines.
    ASSERT_EQ(lines.size(), c.Details.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].Verdict, TVerdict::Warn);
      EXPECT_EQ(lines[i].Detail, c.Details[i]);
    }
  }
}

struct TimeCase {
  const char* Name;
  std::vector<std::uint32_t> Times;
  TVerdict Verdict;
  std::string DetailStart;
};

// The verdict follows the longest time, not the median: 1500 ms still passes and 1501 ms warns,
// though both medians are near 750.
TEST(CheckQueryTimes, MedianLongestAndTheWarning) {
  // An even count takes the mean of the middle two, rounded down: 1, 4, 6, 10 gives 5, and 3 with
  // 1500 gives 751, not 751.5. No times at all is a warning, not a division by zero.
  const TimeCase cases[] = {
      {"OddCount", {9, 1, 5}, TVerdict::Pass, "median 5 ms, longest 9 ms over 3 queries"},
      {"EvenCount", {4, 1, 10, 6}, TVerdict::Pass, "median 5 ms, longest 10 ms over 4 queries"},
      {"AtTheWarning", {3, 1500}, TVerdict::Pass, "median 751 ms, longest 1500 ms"},
      {"JustAboveIt", {3, 1501}, TVerdict::Warn, "median 752 ms, longest 1501 ms"},
      {"AtTheLimit", {3000}, TVerdict::Warn, "median 3000 ms, longest 3000 ms"},
      {"NoQuery", {}, TVerdict::Warn, "no query ran"},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TCheckLine line = TimeCheck(c.Times);
    EXPECT_EQ(line.Verdict, c.Verdict);
    // Searching from position 0 only makes this a prefix test, so a case may leave out the end of
    // the detail.
    EXPECT_EQ(line.Detail.rfind(c.DetailStart, 0), 0u) << line.Detail;
  }
}

TEST(CheckLeftoverFiles, OnlyNewFilesBesidesTheExchangeFiles) {
  const std::vector<std::string> before = {"a.exe", "notes.txt"};
  // The two exchange files are new here as well, yet they do not count as leftovers.
  EXPECT_EQ(LeftoverFilesCheck(before, {"ZOLVA.SIS", "ZOLVA.VAL", "a.exe", "notes.txt"}).Verdict,
            TVerdict::Pass);
  // The control byte in the name must come out escaped, so that it cannot disturb the terminal or
  // the box showing the report.
  const TCheckLine line = LeftoverFilesCheck(before, {"a.exe", "log\x07.txt", "notes.txt", "z"});
  EXPECT_EQ(line.Verdict, TVerdict::Warn);
  EXPECT_EQ(line.Detail,
            "2 in the program's folder, which all contestants share: \"log\\x07.txt\", \"z\"");
}

// The one text form, for zolvaref and the tester's box alike.
TEST(CheckReportText, LinesWhatItWroteAndTheSummary) {
  TCheckReport report;
  // The fourth field holds what the program wrote. Only the line that has some gets the indented
  // block.
  report.Lines = {{TVerdict::Pass, "info query", "author \"Ann\" (3 ms)", {}},
                  {TVerdict::Fail, "move 1", "the empty board, player 1: no (4 ms)",
                   {"000000\\r\\n", "..."}},
                  {TVerdict::Warn, "query times", "slow", {}}};
  EXPECT_EQ(CheckReportText(report),
            "PASS info query: author \"Ann\" (3 ms)\n"
            "FAIL move 1: the empty board, player 1: no (4 ms)\n"
            "    it wrote:\n"
            "    | 000000\\r\\n\n"
            "    | ...\n"
            "WARN query times: slow\n"
            "1 passed, 1 warnings, 1 failed\n");
  // A report without lines still ends in the summary.
  EXPECT_EQ(CheckReportText(TCheckReport{}), "0 passed, 0 warnings, 0 failed\n");
}

}  // namespace
}  // namespace zolva
