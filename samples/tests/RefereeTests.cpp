// The samples, the guide's minimal contestants and the demo, through zolvaref itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "CommandRun.h"
#include "SampleGame.h"
#include "TempFolder.h"

namespace zolva::samples::testing {
namespace {

using zolva::testing::CommandResult;
using zolva::testing::RunCommand;
using zolva::testing::TempFolder;

const std::string Referee = ZOLVAREF_PATH;

// Splits at LF and drops one CR before it, so CR LF and plain LF text compare alike. Empty lines
// are kept, but a final line end adds none: "\r\na\r\n" gives "" and "a". The line count of the
// demo's log below depends on both.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

struct TRefereeGame {
  const char* Name;
  TProgram First;
  TProgram Second;
  const char* Result;  // the last line expected, or nullptr when any decided result will do
};

void PrintTo(const TRefereeGame& c, std::ostream* out) { *out << c.Name; }

class RefereeGame : public ::testing::TestWithParam<TRefereeGame> {};

// Both programs go into one folder, and the "a-" and "b-" prefixes keep their file names apart
// even if a row pairs a program with itself.
TEST_P(RefereeGame, IsPlayedToTheEndWithoutAFailedMove) {
  const auto& c = GetParam();
  TempFolder folder;
  const CommandResult result = RunCommand(
      {Referee, "game", folder.AddProgram(c.First.Path, std::string("a-") + c.First.Name),
       folder.AddProgram(c.Second.Path, std::string("b-") + c.Second.Name)});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const auto lines = Lines(result.Out);
  // lines.back() is undefined on an empty vector, so a referee that prints nothing has to stop the
  // test here.
  ASSERT_FALSE(lines.empty());
  const std::string& last = lines.back();
  // Checked for every row, so that a win handed over by a failed move is reported as such, with
  // the line itself in the message.
  EXPECT_EQ(last.find("lost:"), std::string::npos) << last;
  if (c.Result) {
    EXPECT_EQ(last, c.Result);
  } else {
    EXPECT_TRUE(last == "Player 1 won." || last == "Player 2 won." || last == "Draw.") << last;
  }
}

// Results name the player by order of play, not by program: the solver is "Player 1 won." when
// listed first and "Player 2 won." when listed second. Rows with nullptr accept either winner or a
// draw.
const TRefereeGame RefereeGames[] = {
    {"MinimalCppFirst", MinimalCppProgram, MinimalPythonProgram, nullptr},
    {"MinimalPythonFirst", MinimalPythonProgram, MinimalCppProgram, nullptr},
    {"MinimalCppVsSolver", MinimalCppProgram, SolverProgram, "Player 2 won."},
    {"SolverVsMinimalPython", SolverProgram, MinimalPythonProgram, "Player 1 won."},
    {"HuddleVsRandom", HuddleProgram, RandomProgram, nullptr},
    {"SolverVsGreedy", SolverProgram, GreedyProgram, "Player 1 won."},
    {"GreedyVsSolver", GreedyProgram, SolverProgram, "Player 2 won."},
};
INSTANTIATE_TEST_SUITE_P(Samples, RefereeGame, ::testing::ValuesIn(RefereeGames),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(RefereeQueries, InfoAndMoveOfTheGuideContestants) {
  const struct {
    TProgram Program;
    const char* Author;
  } cases[] = {{MinimalCppProgram, "Minimal contestant in C++"},
               {MinimalPythonProgram, "Minimal in Python"}};
  // Row 5, the last line, is the bottom. Player 1 has a piece in column 0, and the answer expected
  // below is one exact board: player 2's piece in column 0 too, resting on it in row 4. Another
  // legal column would fail the test.
  const std::string board = "000000\n000000\n000000\n000000\n000000\n100000\n";
  for (const auto& c : cases) {
    TempFolder folder;
    const std::string path = folder.AddProgram(c.Program.Path, c.Program.Name);
    const CommandResult info = RunCommand({Referee, "info", path});
    EXPECT_EQ(info.ExitCode, 0) << c.Program.Name << info.Err;
    EXPECT_EQ(info.Out, std::string(c.Author) + "\n");
    const CommandResult move = RunCommand({Referee, "move", path, "2"}, board);
    EXPECT_EQ(move.ExitCode, 0) << c.Program.Name << move.Err;
    EXPECT_EQ(move.Out, "000000\n000000\n000000\n000000\n200000\n100000\n") << c.Program.Name;
  }
}

const std::string Demo = std::string(ZOLVA_SOURCE_DIR) + "/scripts/demo";

// The test puts nothing at "work" itself. It reads the demo's files back through the enclosing
// scratch folder, which is why their names start with "work/".
TEST(Demo, PlaysTheSampleTournamentInTheGivenFolder) {
  TempFolder scratch;
  const std::string work = scratch.File("work");
  const CommandResult result = RunCommand({Demo, ZOLVA_BUILD_DIR, work});
  ASSERT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  for (const char* text : {"Standings", "Random sample", "Greedy sample", "Solver sample",
                           "Huddle sample (Perl script)", "/work/GAMES.LOG", "/work/RESULTS.CSV",
                           "/work/COMPETITORS.CSV"})
    EXPECT_NE(result.Out.find(text), std::string::npos) << text << "\n" << result.Out;

  // Four samples: twelve games after the log's empty first line, none lost by a failure.
  const auto log = Lines(scratch.Read("work/GAMES.LOG"));
  // With every ordered pair of the four samples playing once there are 4 * 3 = 12 games, and the
  // empty first line makes 13. The assertion also guards log[0], and the loop starts at 1 to skip
  // that line.
  ASSERT_EQ(log.size(), 13u) << scratch.Read("work/GAMES.LOG");
  EXPECT_EQ(log[0], "");
  for (std::size_t i = 1; i < log.size(); ++i)
    EXPECT_EQ(log[i].find("lost:"), std::string::npos) << log[i];

  // The solver wins all six of its games.
  const auto roster = Lines(scratch.Read("work/COMPETITORS.CSV"));
  ASSERT_EQ(roster.size(), 4u);
  // Each of three opponents is met twice, and six wins bring 18 points, three for each. Only the
  // end of the line is compared, and the solver may stand in any row.
  EXPECT_TRUE(std::any_of(roster.begin(), roster.end(), [](const std::string& line) {
    return line.ends_with(",Solver sample,solver.exe,18");
  })) << scratch.Read("work/COMPETITORS.CSV");
}

TEST(Demo, RefusesAFolderThatIsNotEmpty) {
  TempFolder work;
  work.Write("keep.txt", "mine");
  const CommandResult result = RunCommand({Demo, ZOLVA_BUILD_DIR, work.Path()});
  // Exit code 2 stands for the refused folder, while a missing build gives 1 in the next test. The
  // untouched keep.txt and the absent random.exe show that the refusal comes before any program is
  // placed there.
  EXPECT_EQ(result.ExitCode, 2);
  EXPECT_NE(result.Err.find("not empty"), std::string::npos) << result.Err;
  EXPECT_EQ(work.Read("keep.txt"), "mine");
  EXPECT_FALSE(work.Exists("random.exe"));
}

TEST(Demo, SaysWhatIsMissingWhenTheBuildIsNotThere) {
  TempFolder emptyBuild;
  // No work folder is passed: an empty build folder alone must be enough to end the demo with a
  // message.
  const CommandResult result = RunCommand({Demo, emptyBuild.Path()});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_NE(result.Err.find("is missing"), std::string::npos) << result.Err;
}

}  // namespace
}  // namespace zolva::samples::testing
