// zolvaref.exe on Windows: a tournament in a folder named with backslashes, and a board
// answer that is byte for byte the Linux one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandRun.h"
#include "KnownTournament.h"
#include "TempFolder.h"

namespace {

using zolva::testing::CommandResult;
using zolva::testing::RunCommand;
using zolva::testing::TempFolder;

// The build must define ZOLVAREF_PATH as a string, or this does not compile.
const std::string Zolvaref = ZOLVAREF_PATH;

TEST(ZolvarefWindows, KnownTournamentInABackslashFolder) {
  TempFolder folder;
  for (const auto& c : zolva::testing::KnownContestants) folder.AddContestant(c.FileName, c.Author);
  // Guards the point of the test: without the closing backslash the argument would not be the kind
  // of folder name meant here.
  ASSERT_EQ(folder.Path().back(), '\\');
  const CommandResult result = RunCommand({Zolvaref, "tournament", folder.Path()});
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_EQ(folder.Read("GAMES.LOG"), zolva::testing::KnownGamesLog);
  EXPECT_EQ(folder.Read("RESULTS.CSV"), zolva::testing::KnownResults);
  EXPECT_EQ(folder.Read("COMPETITORS.CSV"), zolva::testing::KnownCompetitorsAfter);
  // A Windows stream in text mode turns each "\n" into "\r\n", so a single '\r' gives it away.
  EXPECT_EQ(result.Out.find('\r'), std::string::npos) << "standard output is not binary";
}

TEST(ZolvarefWindows, MoveIsPrintedWithoutCarriageReturns) {
  TempFolder folder;
  // The board goes in on standard input and "1" is the player to move; left.exe answers with
  // column 0, so the last row becomes "100000".
  const std::string empty = "000000\n000000\n000000\n000000\n000000\n000000\n";
  const CommandResult result =
      RunCommand({Zolvaref, "move", folder.AddContestant("left.exe"), "1"}, empty);
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_EQ(result.Out, "000000\n000000\n000000\n000000\n000000\n100000\n");
}

}  // namespace
