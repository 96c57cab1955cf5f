// zolvaref check through the binary, against fixture contestants that are good,
// slow, badly authored, garbage-answering and untidy.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandRun.h"
#include "TempFolder.h"

namespace {

using zolva::testing::CommandResult;
using zolva::testing::RunCommand;
using zolva::testing::TempFolder;

const std::string Zolvaref = ZOLVAREF_PATH;

CommandResult Check(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {Zolvaref, "check"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCommand(argv);
}

// Splits at line feeds and drops what follows the last one: "a", a line feed and "b" give just
// "a". A report whose summary lacks its line end therefore fails the comparison of the last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Compares beginnings, so a case can leave out what changes from run to run: "WARN query times:
// median" matches whatever time follows.
bool HasLine(const std::string& out, const std::string& start) {
  for (const std::string& line : Lines(out))
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

// One contestant and the report expected for it. LineStarts may name some of the lines, in any
// order; Summary is compared whole and so catches an extra or lost verdict that LineStarts does
// not mention. Exit is 1 where the summary counts a failure; warnings alone leave it at 0.
struct CheckCase {
  const char* Name;
  const char* Program;
  const char* Author;  // "" for the fixture's own file name
  int Exit;
  std::vector<std::string> LineStarts;  // lines that must be there
  std::string Summary;                  // the last line
};

// Compares exit code, listed lines and summary for one fixture after another, then tests the form
// of the remaining lines, so a case also fails on output it did not foresee.
TEST(ZolvarefCheck, Contestants) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows job object ends what a program leaves without counting it, so "
                  "the report has no processes line there";
#endif
  const std::string refused = "The program produced output, not acceptable as a legal move.";
  // The totals follow from the checks: info query, author line, eight moves, query times, files
  // and processes make 13. Garbage has its eight moves on one line, so 5 passed and 1 failed make
  // 6; UnchangedBoards has a line per move, so 5 and 8 make 13 again. A new kind of check changes
  // the summaries here.
  const CheckCase cases[] = {
      {"Good",
       "smart.exe",
       "Ann Example",
       0,
       {"PASS info query: author \"Ann Example\"",
        "PASS author line:", "PASS move 1: the empty board, player 1: column 0",
        "PASS move 7: one move wins at once, player 1: column 3, wins at once",
        "PASS move 8: one move must block a win, player 2: column 3, blocks the win",
        "PASS query times:", "PASS files left behind: none", "PASS processes left behind: none"},
       "13 passed, 0 warnings, 0 failed"},
      {"SlowInfoAnswer",
       "lag1600.exe",
       "Ann",
       0,
       {"PASS info query: author \"Ann\"", "WARN query times: median"},
       "12 passed, 1 warnings, 0 failed"},
      {"CommaInAuthor",
       "smart.exe",
       "Ann, Bob",
       0,
       {"WARN author line: has a comma"},
       "12 passed, 1 warnings, 0 failed"},
      {"LfOnlyAndMissedWins",
       "lf.exe",
       "Ann",
       0,
       {"PASS author line: fits the kit's files and windows (it ends with LF alone",
        "WARN move 7: one move wins at once, player 1: column 0, but column 3 wins at once",
        "WARN move 8: one move must block a win, player 2: column 0, leaving player 1 the win "
        "in column 3"},
       "11 passed, 2 warnings, 0 failed"},
      // The same refusal of the same answer is said once, with the positions.
      {"Garbage",
       "junk.exe",
       "Ann",
       1,
       {"FAIL moves 1, 2, 3, 4, 5, 6, 7, 8: " + refused +
            " On 8 positions: the empty board, player 1 (",
        "    it wrote:", "    | \\x1b[31mred\\x1b[0m\\x07\\r\\n",
        "    | \\x01\\x02\\xff\\x9b\\r\\n",
        "    a legal answer to move 1 (the empty board, player 1) is the whole board after it, a 1 "
        "dropped into column 0:",
        "    | 000000", "    | 100000", "    \"The move query\" in the contestant guide"},
       "5 passed, 0 warnings, 1 failed"},
      // Answers that differ are said one by one, each with its own legal answer.
      {"UnchangedBoards",
       "same-3.exe",
       "Ann",
       1,
       {"FAIL move 1: the empty board, player 1: " + refused,
        "FAIL move 2: after one move, player 2: " + refused,
        "    a legal answer to move 2 (after one move, player 2) is the whole board after it, a 2 "
        "dropped into column 0:",
        "    | 201000",
        "    a legal answer to move 5 (one free column, player 1) is the whole board after it, a 1 "
        "dropped into column 5:",
        "    | 112211",
        "FAIL move 8: one move must block a win, player 2: " + refused},
       "5 passed, 0 warnings, 8 failed"},
      {"StrayFile",
       "litter.exe",
       "Ann",
       0,
       {"WARN files left behind: 1 in the program's folder, which all contestants share: "
        "\"litter.txt\""},
       "12 passed, 1 warnings, 0 failed"},
      {"NoAuthorInThreeTries",
       "noinfo.exe",
       "Ann",
       1,
       {"FAIL info query: no answer in 3 tries, so the tournament leaves it out: The program "
        "didn't produce an output file."},
       "9 passed, 2 warnings, 1 failed"},
      {"ChildLeftRunning",
       "child.exe",
       "Ann",
       1,
       {"FAIL processes left behind: the clean-up after its queries ended 8 processes it left "
        "running",
        "PASS files left behind: none"},
       "10 passed, 2 warnings, 1 failed"},
      {"AuthorOnTheThirdTry",
       "third.exe",
       "Ann",
       0,
       {"WARN info query: author \"Ann\", but only on try 3 of 3; the tester asks once",
        "WARN files left behind: 1 in the program's folder, which all contestants share: "
        "\"third.exe.count\""},
       "9 passed, 4 warnings, 0 failed"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new folder for each case, as a file left by one contestant, such as litter.txt, could
    // otherwise show up in the next one's report.
    TempFolder folder;
    const std::string path = folder.AddContestant(c.Program, c.Author);
    const CommandResult result = Check({path});
    EXPECT_EQ(result.ExitCode, c.Exit);
    for (const std::string& start : c.LineStarts)
      EXPECT_TRUE(HasLine(result.Out, start)) << start << "\n" << result.Out;
    const std::vector<std::string> lines = Lines(result.Out);
    // ASSERT, not EXPECT: back() on an empty vector is undefined, so the test has to stop here.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.Summary) << result.Out;
    // Every line but the summary and the excerpts is one check with its verdict.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      // The blank after the verdict is part of the comparison, so a line starting with "PASSED"
      // would not do; `substr` from 0 copes with lines shorter than five characters.
      const std::string verdict = lines[i].substr(0, 5);
      EXPECT_TRUE(verdict == "PASS " || verdict == "WARN " || verdict == "FAIL " ||
                  lines[i].rfind("    ", 0) == 0)
          << lines[i];
    }
    // The excerpts show an escape byte as the four characters \x1b; this looks for the byte
    // itself.
    EXPECT_EQ(result.Out.find('\x1b'), std::string::npos) << "a raw control byte got through";
  }
}

// The script prints the JSON report in the layout of the text report, and the two are compared as
// a whole. The failure of junk.exe brings in the optional parts as well: what it wrote and a legal
// answer.
TEST(ZolvarefCheck, JsonSaysWhatTheLinesSay) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows job object ends what a program leaves without counting it, so "
                  "the report has no processes line there";
#endif
  TempFolder folder;
  const std::string path = folder.AddContestant("junk.exe", "Ann");
  const CommandResult text = Check({path});
  const CommandResult json = Check({"--json", path});
  EXPECT_EQ(json.ExitCode, 1);
  // Python's own parser is the oracle: the document must be valid JSON.
  const CommandResult parsed = RunCommand({"python3", "-c",
                                           "import json, sys\n"
                                           "d = json.load(sys.stdin)\n"
                                           "guided = False\n"
                                           "for c in d['checks']:\n"
                                           "    print(c['verdict'], c['check'])\n"
                                           "    if 'wrote' in c:\n"
                                           "        print('    it wrote:')\n"
                                           "        for w in c['wrote']: print('    | ' + w)\n"
                                           "    if 'legal' in c:\n"
                                           "        print('    ' + c['legal'][0])\n"
                                           "        for w in c['legal'][1:]: print('    | ' + w)\n"
                                           "        if not guided: print('    ' + d['guide'])\n"
                                           "        guided = True\n"
                                           "print(d['summary'])\n"
                                           "print(d['passed'], d['warnings'], d['failed'])\n"},
                                          json.Out);
  // json.load raises on a malformed document and python3 then exits with an error; comparing its
  // output would say nothing more.
  ASSERT_EQ(parsed.ExitCode, 0) << parsed.Err << json.Out;
  // The times differ from run to run: the checks are compared up to their details.
  std::string expected;
  // Indented lines are kept whole, others cut at the first colon: "PASS author line: ..." becomes
  // "PASS author line". The summary has no colon, so find gives npos and substr keeps all of it.
  for (const std::string& line : Lines(text.Out))
    expected += (line.rfind("    ", 0) == 0 ? line : line.substr(0, line.find(':'))) + "\n";
  // The script's last line is the three counters as numbers, matching "5 passed, 0 warnings, 1
  // failed" for this program.
  EXPECT_EQ(parsed.Out, expected + "5 0 1\n");
}

struct UsageCase {
  const char* Name;
  std::vector<std::string> Args;
  std::string ErrPart;
};

// Two program names get the message "one PROGRAM only", while three words are refused by their
// count, whatever they are.
TEST(ZolvarefCheck, BadArguments) {
  const UsageCase cases[] = {
      {"NoProgram", {}, "wrong number of arguments"},
      {"TwoPrograms", {"a.exe", "b.exe"}, "one PROGRAM only"},
      {"UnknownOption", {"--fast", "a.exe"}, "unknown option '--fast'"},
      {"OnlyTheOption", {"--json"}, "no PROGRAM given"},
      {"MissingFile", {"/nonexistent/a.exe"}, "no such program file"},
      {"TooMany", {"a.exe", "--json", "b.exe"}, "wrong number of arguments"},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const CommandResult result = Check(c.Args);
    // 2 marks a usage error, apart from the 1 of a failed check. Nothing may reach standard
    // output, where a reader of the JSON would take it for a report.
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_NE(result.Err.find(c.ErrPart), std::string::npos) << result.Err;
  }
}

}  // namespace
