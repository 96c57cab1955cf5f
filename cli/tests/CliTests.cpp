#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandRun.h"
#include "TempFolder.h"
#include "ZolvarefRun.h"

namespace {

using zolva::testing::CommandResult;
using zolva::testing::RunCommand;
using zolva::testing::TempFolder;
using zolva::testing::Zolva;
using zolva::testing::Zolvaref;

const std::string Empty = "000000\n000000\n000000\n000000\n000000\n000000\n";

struct EvalCase {
  const char* Name;
  std::string Board;
  int Exit;
  std::string Out;      // exact standard output
  std::string ErrPart;  // must appear on standard error
};

TEST(ZolvarefEval, Table) {
  const EvalCase cases[] = {
      {"Empty", Empty, 0, "0\n", ""},
      {"CrLfLines", "000000\r\n000000\r\n000000\r\n000000\r\n000000\r\n111100\r\n", 0,
       "1 5 0 0 1\n", ""},
      {"DownLeftWin", "000000\n000000\n000002\n000021\n000211\n002111\n", 0, "2 2 5 1 -1\n", ""},
      {"Draw", "112211\n221122\n112211\n221122\n112211\n221122\n", 0, "3\n", ""},
      {"TrailingBlankLine", Empty + "\n", 0, "0\n", ""},
      {"FiveLines", "000000\n000000\n000000\n000000\n000000\n", 2, "", "only 5 of 6 lines"},
      {"SevenLines", Empty + "000000\n", 2, "", "more than six lines"},
      {"LongLine", "0000000\n000000\n000000\n000000\n000000\n000000\n", 2, "",
       "line 1 has 7 characters"},
      {"BadDigit", "000000\n000000\n000300\n000000\n000000\n000000\n", 2, "",
       "line 3, column 4: '3'"},
      {"NoInput", "", 2, "", "only 0 of 6 lines"},
  };
  for (const EvalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const CommandResult result = Zolva({"eval"}, c.Board);
    EXPECT_EQ(result.ExitCode, c.Exit);
    EXPECT_EQ(result.Out, c.Out);
    EXPECT_NE(result.Err.find(c.ErrPart), std::string::npos) << result.Err;
  }
}

struct ProgramCase {
  const char* Name;
  std::vector<std::string> Args;  // "@" is replaced by the contestant's path
  const char* Program;
  std::string Input;
  int Exit;
  std::string Out;
  std::string ErrPart;
};

TEST(ZolvarefPrograms, Table) {
  const std::string bottomLeft = "000000\n000000\n000000\n000000\n000000\n100000\n";
  const ProgramCase cases[] = {
      {"InfoAnswers", {"info", "@"}, "left.exe", "", 0, "Ann, Bob & Co\n", ""},
      {"InfoNoAnswer",
       {"info", "@"},
       "noinfo.exe",
       "",
       1,
       "",
       "The program didn't produce an output file."},
      {"InfoNeverExits", {"info", "@"}, "hang.exe", "", 1, "", "did not exit within 3000 ms"},
#ifndef _WIN32  // the fixture makes FIFOs on POSIX only
      {"InfoAnswerIsAFifo",
       {"info", "@"},
       "fifo.exe",
       "",
       1,
       "",
       "The program produced an incorrect output file."},
#endif
      {"InfoMissingFile",
       {"info", "/nonexistent/x.exe"},
       "left.exe",
       "",
       2,
       "",
       "no such program file"},
      {"InfoTooManyArgs",
       {"info", "@", "more"},
       "left.exe",
       "",
       2,
       "",
       "wrong number of arguments"},
      {"MoveLegal", {"move", "@", "1"}, "left.exe", Empty, 0, bottomLeft, ""},
      {"MoveIllegal",
       {"move", "@", "1"},
       "same.exe",
       Empty,
       1,
       "",
       "The program produced output, not acceptable as a legal move."},
      {"MoveNoAnswer",
       {"move", "@", "2"},
       "nofile.exe",
       bottomLeft,
       1,
       "",
       "The program didn't produce an output file."},
      {"MoveTimesOut",
       {"move", "@", "2"},
       "hangmove.exe",
       bottomLeft,
       1,
       "",
       "The program failed to produce a legal move - it timed out."},
      {"MoveMissingProgram",
       {"move", "/nonexistent/x.exe", "1"},
       "left.exe",
       Empty,
       2,
       "",
       "zolvaref: /nonexistent/x.exe: no such program file"},
      {"MoveBadPlayer", {"move", "@", "3"}, "left.exe", Empty, 2, "", "PLAYER must be 1 or 2"},
      {"MoveMalformedBoard", {"move", "@", "1"}, "left.exe", "00000\n", 2, "", "malformed board"},
      {"UnknownCommand", {"play"}, "left.exe", "", 2, "", "unknown command 'play'"},
      {"NoCommand", {}, "left.exe", "", 2, "", "no command given"},
  };
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    const std::string path = folder.AddContestant(c.Program, "Ann, Bob & Co");
    std::vector<std::string> args = c.Args;
    for (std::string& arg : args)
      if (arg == "@") arg = path;
    const CommandResult result = Zolva(args, c.Input);
    EXPECT_EQ(result.ExitCode, c.Exit);
    EXPECT_EQ(result.Out, c.Out);
    EXPECT_NE(result.Err.find(c.ErrPart), std::string::npos) << result.Err;
  }
}

TEST(ZolvarefPrograms, InfoShowsControlBytesAsQuestionMarks) {
  TempFolder folder;
  // An escape sequence, a bell and a tab: none may reach the terminal.
  const std::string path = folder.AddContestant("left.exe", "A\x1b[31mnn\x07\tB\x7f");
  const CommandResult result = Zolva({"info", path});
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Out, "A?[31mnn??B?\n");
}

TEST(ZolvarefPrograms, RelativeProgramPath) {
#ifdef _WIN32
  GTEST_SKIP() << "changes directory through a POSIX shell";
#endif
  TempFolder folder;
  folder.AddContestant("left.exe", "Ann");
  const CommandResult result =
      RunCommand({"sh", "-c", "cd '" + folder.Path() + "' && '" + Zolvaref + "' info ./left.exe"});
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Out, "Ann\n");
}

TEST(ZolvarefHelp, DocumentsEveryCommand) {
  const CommandResult result = Zolva({"--help"});
  EXPECT_EQ(result.ExitCode, 0);
  for (const char* word :
       {"eval", "info PROGRAM", "move PROGRAM PLAYER", "check PROGRAM [--json]", "Exit codes",
        "\n  --help, -h\n", "\n  --version, -V\n"})
    EXPECT_NE(result.Out.find(word), std::string::npos) << word;
}

}  // namespace
