// The built samples as a referee sees them: started in their folder, one question each.

#include <gtest/gtest.h>

#include "CommandRun.h"
#include "MalformedQuestions.h"
#include "SampleGame.h"
#include "TempFolder.h"
#include "zolva/ExchangeFiles.h"
#include "zolva/ZolvaLang.h"

namespace zolva::samples::testing {
namespace {

using zolva::testing::CommandResult;
using zolva::testing::RunCommand;
using zolva::testing::TempFolder;

// ChecksHowPiecesRest tells whether the program itself rejects boards whose pieces could not lie
// that way. Where it is false, the questions marked NeedsBoardCheck are skipped.
struct TProgramCase {
  TProgram Program;
  const char* Author;
  bool ChecksHowPiecesRest;
};

const TProgramCase Programs[] = {
    {RandomProgram, "Random sample", true},
    {GreedyProgram, "Greedy sample", true},
    {SolverProgram, "Solver sample", true},
    {HuddleProgram, "Huddle sample (Perl script)", true},
    {MinimalCppProgram, "Minimal contestant in C++", false},
    {MinimalPythonProgram, "Minimal in Python", false},
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const TProgramCase& c, std::ostream* out) { *out << c.Program.Name; }

// Starts the program once in `folder`, the way the runner does, and waits for its end.
CommandResult StartIn(const TempFolder& folder, const std::string& program) {
  // The folder and program are passed as $1 and $2, with "sh" filling $0, so spaces in a path need
  // no further quoting. If cd fails the program is not started, and exec replaces the shell, so
  // the exit code is the program's own. Standard input is empty, so a program that reads it cannot
  // hang.
  return RunCommand(
      {"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" </dev/null", "sh", folder.Path(), program});
}

class SampleProgram : public ::testing::TestWithParam<TProgramCase> {};

TEST_P(SampleProgram, GivesNoAnswerToAMalformedQuestionAndDoesNotCrash) {
  const auto& program = GetParam();
  TempFolder folder;
  const std::string path = folder.AddProgram(program.Program.Path, program.Program.Name);
  for (const auto& question : MalformedQuestions()) {
    if (question.NeedsBoardCheck && !program.ChecksHowPiecesRest) continue;
    folder.Write("ZOLVA.SIS", question.Bytes);
    // An answer left by an earlier question would otherwise be blamed on this one. When there is
    // no such file the call fails, which does no harm.
    std::remove(folder.File("ZOLVA.VAL").c_str());
    const CommandResult result = StartIn(folder, path);
    // A refusal has its own exit code, 3, so a crash or a normal end with 0 both fail here, even
    // when no answer was written.
    EXPECT_EQ(result.ExitCode, 3) << question.Name << "\n" << result.Err;
    EXPECT_FALSE(folder.Exists("ZOLVA.VAL")) << question.Name;
  }
  // No question file at all.
  std::remove(folder.File("ZOLVA.SIS").c_str());
  EXPECT_EQ(StartIn(folder, path).ExitCode, 3) << "missing ZOLVA.SIS";
  EXPECT_FALSE(folder.Exists("ZOLVA.VAL"));
}

TEST_P(SampleProgram, AnswersTheInfoQueryWithItsAuthor) {
  const auto& program = GetParam();
  FillTextTable();
  TempFolder folder;
  TZolvaApp runner(folder.AddProgram(program.Program.Path, program.Program.Name));
  ASSERT_TRUE(runner.QueryAuthor());
  EXPECT_EQ(runner.Author(), program.Author);
  // The runner leaves the answer file in place after the query. The file holds the CR LF that
  // Author() returns without.
  EXPECT_EQ(folder.Read("ZOLVA.VAL"), std::string(program.Author) + "\r\n");
}

TEST_P(SampleProgram, AnswersAMoveLegallyWhateverTheLineEnds) {
  const auto& program = GetParam();
  TempFolder folder;
  const std::string path = folder.AddProgram(program.Program.Path, program.Program.Name);
  TBoard board;
  // Row 5 is the bottom, so the piece at row 4, column 2 rests on the one at row 5, column 2.
  board.At(5, 2) = 1;
  board.At(5, 3) = 2;
  board.At(4, 2) = 1;
  const std::string crlf = MoveQuestion(1, board);
  std::string lf;
  for (char c : crlf)
    if (c != '\r') lf += c;
  const struct {
    const char* Name;
    std::string Bytes;
  } questions[] = {
      {"CrLf", crlf}, {"LfOnly", lf}, {"NoFinalLineEnd", crlf.substr(0, crlf.size() - 2)}};
  for (const auto& question : questions) {
    folder.Write("ZOLVA.SIS", question.Bytes);
    std::remove(folder.File("ZOLVA.VAL").c_str());
    EXPECT_EQ(StartIn(folder, path).ExitCode, 0) << question.Name;
    const std::string answer = folder.Read("ZOLVA.VAL");
    EXPECT_TRUE(IsLegalMove(board, ReadMoveAnswer(answer), 1)) << question.Name << "\n" << answer;
    // 6 * (6 + 2) = 48 bytes. The answer must use CR LF in all three cases, even when the question
    // had LF only.
    EXPECT_EQ(answer.size(), 48u) << "six rows of six digits and CR LF";
  }
}

// Boards no game reaches but a hand-written question may hold: the question is well formed,
// so a legal move is still owed.
TEST_P(SampleProgram, AnswersLegallyOnOddButWellFormedBoards) {
  const auto& program = GetParam();
  TempFolder folder;
  const std::string path = folder.AddProgram(program.Program.Path, program.Program.Name);
  // Turns six strings, top row first, into a board by reading each digit as the cell's value.
  // Every string needs six characters, as the indexes are not checked.
  const auto board = [](const std::vector<std::string>& rows) {
    TBoard b;
    for (int row = 0; row < BoardRows; ++row)
      for (int col = 0; col < BoardCols; ++col) b.At(row, col) = rows[row][col] - '0';
    return b;
  };
  // In the last case only the top cell of column 5 is free, so exactly one answer is legal. In the
  // third, player 1 already has four in a row at the bottom, yet player 2 must still get a move
  // rather than a refusal.
  const struct {
    const char* Name;
    std::uint8_t Player;
    TBoard Board;
  } cases[] = {
      {"SecondPlayerOnTheEmptyBoard", 2, TBoard{}},
      {"OnlyOnePlayersPieces", 1,
       board({"000000", "000000", "000000", "000000", "100000", "101010"})},
      {"AFourIsAlreadyThere", 2,
       board({"000000", "000000", "000000", "000000", "000000", "111120"})},
      {"OneCellLeft", 1, board({"121210", "212121", "121212", "121212", "212121", "121212"})},
  };
  for (const auto& c : cases) {
    folder.Write("ZOLVA.SIS", MoveQuestion(c.Player, c.Board));
    std::remove(folder.File("ZOLVA.VAL").c_str());
    EXPECT_EQ(StartIn(folder, path).ExitCode, 0) << c.Name;
    EXPECT_TRUE(IsLegalMove(c.Board, ReadMoveAnswer(folder.Read("ZOLVA.VAL")), c.Player)) << c.Name;
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleProgram, ::testing::ValuesIn(Programs),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the extension and hyphens go: "minimal-cpp.exe" becomes
                           // "minimalcpp". The results must stay distinct, since duplicate names
                           // are rejected as well.
                           std::string name = info.param.Program.Name;
                           name = name.substr(0, name.find('.'));
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace zolva::samples::testing
