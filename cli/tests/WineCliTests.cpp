// zolvaref with Windows contestants on Linux: the reasons it gives for refusing one, a
// first query on a fresh Wine prefix, and a tournament of native and Windows programs.

#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommandRun.h"
#include "KnownTournament.h"
#include "TempFolder.h"
#include "zolva/WineHost.h"

namespace {

using zolva::testing::CommandResult;
using zolva::testing::PeFixturePath;
using zolva::testing::RunCommand;
using zolva::testing::TempFolder;

const std::string Zolvaref = ZOLVAREF_PATH;
const std::string Empty = "000000\n000000\n000000\n000000\n000000\n000000\n";
const std::string BottomLeft = "000000\n000000\n000000\n000000\n000000\n100000\n";

bool WineInstalled() { return !zolva::FindWineInstall().Wine.empty(); }

// The header of a Windows program for `machine`: enough to be judged, nothing to run.
std::string PeHeader(unsigned machine) {
  std::string bytes(0x80, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[0x3c] = static_cast<char>(0x80);
  return bytes + std::string("PE\0\0", 4) + static_cast<char>(machine & 0xff) +
         static_cast<char>(machine >> 8) + std::string(18, '\0');
}

// Processes started with WINEPREFIX=`prefix`: the server and Wine's own services.
int ProcessesOfPrefix(const std::string& prefix) {
  const std::string wanted = "WINEPREFIX=" + prefix;
  int count = 0;
  DIR* proc = ::opendir("/proc");
  while (const dirent* entry = proc ? ::readdir(proc) : nullptr) {
    if (std::atoi(entry->d_name) <= 0) continue;
    std::ifstream in("/proc/" + std::string(entry->d_name) + "/environ", std::ios::binary);
    std::string variable;
    while (std::getline(in, variable, '\0'))
      if (variable == wanted) ++count;
  }
  if (proc) ::closedir(proc);
  return count;
}

struct RefusalCase {
  const char* Name;
  unsigned Machine;
  bool HideWine;        // run with a PATH that has no Wine on it
  std::string Because;  // the reason line on standard error
};

TEST(ZolvarefWindowsPrograms, RefusedProgramsSayWhy) {
  const bool wine = WineInstalled();
  const RefusalCase cases[] = {
      {"NoWine", 0x8664, true, "Wine is not installed"},
      {"ThirtyTwoBit", 0x14c, false,
       wine ? "a 32-bit Windows program: 32-bit Wine is not installed" : "Wine is not installed"},
      {"OtherProcessor", 0xaa64, false, "a Windows program for a processor other than x86"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Machine == 0x14c && zolva::FindWineInstall().Has32Bit) {
      std::cout << c.Name << " not checked: 32-bit Wine is installed here\n";
      continue;
    }
    TempFolder folder;
    folder.Write("entry.exe", PeHeader(c.Machine));
    std::vector<std::string> command = {Zolvaref, "move", folder.File("entry.exe"), "1"};
    if (c.HideWine) command.insert(command.begin(), {"env", "PATH=/nonexistent"});
    const CommandResult move = RunCommand(command, Empty);
    EXPECT_EQ(move.ExitCode, 1);
    const std::string line = "zolvaref: entry.exe: " + c.Because + "\n";
    EXPECT_EQ(move.Err, "The program could not be executed.\n" + line);
    command[command.size() - 3] = "info";
    command.pop_back();
    const CommandResult info = RunCommand(command);
    EXPECT_EQ(info.ExitCode, 1);
    EXPECT_EQ(info.Err, "zolvaref: The program could not be executed.\n" + line);
    // check gives the same reason, on the info query's line.
    command[command.size() - 2] = "check";
    const CommandResult check = RunCommand(command);
    EXPECT_EQ(check.ExitCode, 1);
    const std::string& reason = c.Because;
    EXPECT_NE(check.Out.find("FAIL info query: no answer in 3 tries, so the tournament leaves it "
                             "out: The program could not be executed. (" +
                             reason + ")\n"),
              std::string::npos)
        << check.Out;
  }
}

TEST(ZolvarefWindowsPrograms, FirstQueriesOnAFreshPrefixAnswerInTime) {
  if (!WineInstalled()) GTEST_SKIP() << "Wine is not installed";
  if (PeFixturePath().empty()) GTEST_SKIP() << "mingw-w64 did not build the fixture";
  TempFolder home;
  TempFolder folder;
  const std::string program = folder.AddPeContestant("left.exe", "Wendy");
  const std::string prefix = home.Path() + "wine";
  const std::string env = "WINEPREFIX=" + prefix;
  // Each run is a new kit: the first makes the prefix, both start and stop a server.
  const CommandResult info = RunCommand({"env", env, Zolvaref, "info", program});
  EXPECT_EQ(info.ExitCode, 0) << info.Err;
  EXPECT_EQ(info.Out, "Wendy\n");
  EXPECT_EQ(info.Err, "Preparing Wine...\n");
  const CommandResult move = RunCommand({"env", env, Zolvaref, "move", program, "1"}, Empty);
  EXPECT_EQ(move.ExitCode, 0) << move.Err;
  EXPECT_EQ(move.Out, BottomLeft);
  // The server the kit started went with it.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ProcessesOfPrefix(prefix) > 0 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ProcessesOfPrefix(prefix), 0);
}

TEST(ZolvarefWindowsPrograms, MixedTournamentGivesTheNativeOnesFiles) {
  if (!WineInstalled()) GTEST_SKIP() << "Wine is not installed";
  if (PeFixturePath().empty()) GTEST_SKIP() << "mingw-w64 did not build the fixture";
  TempFolder folder;
  // The first and the last are Windows programs, the middle one a Linux one.
  const auto& known = zolva::testing::KnownContestants;
  folder.AddPeContestant(known[0].FileName, known[0].Author);
  folder.AddContestant(known[1].FileName, known[1].Author);
  folder.AddPeContestant(known[2].FileName, known[2].Author);
  const CommandResult result = RunCommand({Zolvaref, "tournament", folder.Path()});
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_EQ(result.Err,
            "Preparing Wine...\n"
            "zolvaref: warning: seq121540044152230351_5442x2.exe: its author line \"Bob, Jr.\" "
            "has a comma, which shifts the columns of its rows in COMPETITORS.CSV and "
            "RESULTS.CSV\n");
  EXPECT_EQ(folder.Read("GAMES.LOG"), zolva::testing::KnownGamesLog);
  EXPECT_EQ(folder.Read("RESULTS.CSV"), zolva::testing::KnownResults);
  EXPECT_EQ(folder.Read("COMPETITORS.CSV"), zolva::testing::KnownCompetitorsAfter);
  EXPECT_EQ(folder.Read("MOVES.LOG"), zolva::testing::KnownMovesLog);
}

}  // namespace
