/*
 * Runs the zolvaref program as its users do and compares the exit code, standard output and
 * standard error with what is expected. Where a contestant is needed, a TempFolder receives one
 * through AddContestant, placeholders in a row's arguments become real paths, and Zolva() returns
 * a CommandResult to check. Expected standard output is compared in full, while standard error
 * need only contain a given part. The test on control bytes keeps one folder for its whole table
 * and judges the text with IsPlainText, so there the order of the rows matters.
 */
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

// One board for the eval command. ErrPart is searched for with find, and an empty string is found
// in any text, so rows that leave it empty do not check that standard error is silent.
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
    // Failures inside the loop all report the same source line, so the trace is what tells which
    // row failed.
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
  // The rows of this table differ in the contestant only by this name, so the name passed to
  // AddContestant is what selects the behaviour, such as answering, writing nothing or hanging.
  const char* Program;
  std::string Input;
  int Exit;
  std::string Out;
  std::string ErrPart;
};

TEST(ZolvarefPrograms, Table) {
  // Serves two ways: it is the answer expected from left.exe for player 1 on the empty board, and
  // the input of the rows that ask player 2 for a move.
  const std::string bottomLeft = "000000\n000000\n000000\n000000\n000000\n100000\n";
  // The exit codes follow one rule here: 0 for an answer, 1 when the contestant was asked and
  // failed, 2 when the arguments, the program path or the board are refused. Standard output stays
  // empty in the failing rows, so a script reading it never mistakes an error for a board.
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
    // The comma and the ampersand are deliberate input: InfoAnswers expects the author line back
    // unchanged.
    const std::string path = folder.AddContestant(c.Program, "Ann, Bob & Co");
    // The row is const, so its arguments are copied before "@" is replaced. Only a word that is
    // exactly "@" counts; "/nonexistent/x.exe" goes through as written.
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
  struct ShownCase {
    const char* Name;
    std::string Author;
    std::string Out;
  };
  const ShownCase cases[] = {
      // An escape sequence, a bell and a tab: none may reach the terminal.
      {"C0AndDelete", "A\x1b[31mnn\x07\tB\x7f", "A?[31mnn??B?\n"},
      // A terminal that takes 8-bit controls starts a sequence at U+009B as at ESC [.
      {"C1InUtf8",
       "A\xc2\x9b"
       "2JB",
       "A?2JB\n"},
      {"LoneC1Byte",
       "A\x9b"
       "2JB",
       "A?2JB\n"},
      {"LeadBytePastUtf8",
       "A\xf5\x80\x80"
       "B",
       "A???B\n"},
      {"CutSequence", "A\xe2\x82", "A??\n"},
      {"Utf8Kept", "J\xc3\xbcri \xe2\x82\xac", "J\xc3\xbcri \xe2\x82\xac\n"},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    const std::string path = folder.AddContestant("left.exe", c.Author);
    const CommandResult result = Zolva({"info", path});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, c.Out);
  }
}

// Text a terminal shows as it is: line feeds and tabs, printable ASCII, and well-formed UTF-8
// (the byte ranges of the Unicode standard's table) that is no C1 control.
bool IsPlainText(const std::string& text) {
  const auto in = [](unsigned char byte, unsigned lo, unsigned hi) {
    return byte >= lo && byte <= hi;
  };
  // Each pass judges one whole character starting at i and moves on by its length, so a
  // continuation byte is met as a lead byte only when it is stray, and is then refused.
  for (std::size_t i = 0; i < text.size();) {
    // Past the end this gives 0, which lies in none of the continuation ranges, so a sequence cut
    // off by the end of the text fails like a malformed one.
    const auto b = [&](std::size_t k) {
      return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
    };
    // Checks the bytes from "from" up to but not including "to": tail(1, 3) looks at bytes 1 and
    // 2.
    const auto tail = [&](std::size_t from, std::size_t to) {
      for (std::size_t k = from; k < to; ++k)
        if (!in(b(k), 0x80, 0xBF)) return false;
      return true;
    };
    const unsigned char lead = b(0);
    // Stays 0 for anything refused, carriage returns included. After C2 the second byte must be at
    // least A0, which shuts out U+0080 to U+009F. The narrower ranges after E0 and F0 exclude
    // overlong forms, after ED surrogates, and after F4 values above U+10FFFF. ED has to be tested
    // before the general E1 to EF branch, which would accept it with any continuation bytes.
    std::size_t length = 0;
    if ((lead >= 0x20 && lead < 0x7F) || lead == '\n' || lead == '\t')
      length = 1;
    else if (lead == 0xC2)
      length = in(b(1), 0xA0, 0xBF) ? 2 : 0;
    else if (in(lead, 0xC3, 0xDF))
      length = tail(1, 2) ? 2 : 0;
    else if (lead == 0xE0)
      length = in(b(1), 0xA0, 0xBF) && tail(2, 3) ? 3 : 0;
    else if (lead == 0xED)
      length = in(b(1), 0x80, 0x9F) && tail(2, 3) ? 3 : 0;
    else if (in(lead, 0xE1, 0xEF))
      length = tail(1, 3) ? 3 : 0;
    else if (lead == 0xF0)
      length = in(b(1), 0x90, 0xBF) && tail(2, 4) ? 4 : 0;
    else if (in(lead, 0xF1, 0xF3))
      length = tail(1, 4) ? 4 : 0;
    else if (lead == 0xF4)
      length = in(b(1), 0x80, 0x8F) && tail(2, 4) ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    i += length;
  }
  return true;
}

// Holds no expected result, since these rows ask only what kind of text comes out.
struct OutputCase {
  const char* Name;
  std::vector<std::string> Args;  // "@" the hostile program, "%" the folder, "&" a hostile name
};

// A file name and an author line with an escape sequence, an OSC title, a bell, U+009B, a lone
// 9B and bytes that are no UTF-8: no command prints any of them raw, the files keep them.
TEST(ZolvarefPrograms, NoCommandPrintsControlBytesOrInvalidUtf8) {
  const std::string hostile = "\x1b[2J\xc2\x9b\x9b\xf5\x80\x80\xff";
#ifdef _WIN32
  const std::string named = "";  // no file name there holds such bytes
#else
  const std::string named = hostile;
#endif
  // Shared by all rows, unlike in the tables above: ResumeOfAFinishedRun relies on the Tournament
  // row having run in it, and GAMES.LOG is read from it after the loop.
  TempFolder folder;
  const std::string program =
      folder.AddContestant("left-" + named + ".exe", "A\x1b]0;x\x07" + hostile);
  folder.AddContestant("left-b.exe", "B");
  folder.Write("rec" + named, hostile + " - Player 1 won.\r\n1. a VS b: 0\r\n");
  const OutputCase cases[] = {
      {"Info", {"info", "@"}},
      {"InfoOfNoProgram", {"info", "&"}},
      {"Check", {"check", "@"}},
      {"CheckJson", {"check", "@", "--json"}},
      {"CheckOfNoProgram", {"check", "&"}},
      {"Move", {"move", "@", "1"}},
      {"Game", {"game", "@", "@"}},
      {"GameOfNoProgram", {"game", "@", "&"}},
      {"RecordIntoNoFolder", {"game", "--number", "1", "--record", "&/r", "@", "@"}},
      {"UnknownOption", {"game", "--" + hostile, "@", "@"}},
      {"Schedule", {"schedule", "%"}},
      {"CollectOfAForeignRecord", {"collect", "%", "%rec" + named}},
      {"Tournament", {"tournament", "%"}},
      {"ResumeOfAFinishedRun", {"tournament", "--resume", "%"}},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> args = c.Args;
    for (std::string& arg : args) {
      if (arg == "@") arg = program;
      // The name left after "&" belongs to no file, because the contestant and the record carry
      // the prefixes "left-" and "rec". "%rec" is joined to the folder without a separator, so
      // Path() has to end in one.
      if (arg[0] == '&') arg = folder.File(hostile) + arg.substr(1);
      if (arg[0] == '%') arg = folder.Path() + arg.substr(1);
    }
    std::string board;
    for (int row = 0; row < 6; ++row) board += "000000\n";
    const CommandResult result = Zolva(args, board);
    // Rows succeed or are refused with different codes, so only -1 is ruled out.
    EXPECT_NE(result.ExitCode, -1);
    EXPECT_TRUE(IsPlainText(result.Out)) << result.Out;
    EXPECT_TRUE(IsPlainText(result.Err)) << result.Err;
  }
  // The other half of the rule: replacing bytes is for display only, and the log must hold the
  // author line byte for byte.
  EXPECT_NE(folder.Read("GAMES.LOG").find("A\x1b]0;x\x07" + hostile + " VS B"), std::string::npos)
      << "the files keep the bytes as they are";
}

TEST(ZolvarefPrograms, RelativeProgramPath) {
#ifdef _WIN32
  GTEST_SKIP() << "changes directory through a POSIX shell";
#endif
  TempFolder folder;
  folder.AddContestant("left.exe", "Ann");
  // The shell changes folder first, so "./left.exe" can be found only relative to the caller's
  // directory. Zolvaref is used after the cd and therefore has to be an absolute path. The single
  // quotes allow spaces in both paths, but not a single quote.
  const CommandResult result =
      RunCommand({"sh", "-c", "cd '" + folder.Path() + "' && '" + Zolvaref + "' info ./left.exe"});
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Out, "Ann\n");
}

TEST(ZolvarefHelp, DocumentsEveryCommand) {
  const CommandResult result = Zolva({"--help"});
  EXPECT_EQ(result.ExitCode, 0);
  // The line feeds around the two options require each to stand alone on its line, which a mention
  // inside a sentence would not satisfy.
  for (const char* word :
       {"eval", "info PROGRAM", "move PROGRAM PLAYER", "check PROGRAM [--json]", "Exit codes",
        "\n  --help, -h\n", "\n  --version, -V\n"})
    EXPECT_NE(result.Out.find(word), std::string::npos) << word;
}

}  // namespace
