// zolvaref with Windows contestants on Linux: the reasons it gives for refusing one, a
// first query on a fresh Wine prefix, and a tournament of native and Windows programs.

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommandRun.h"
#include "KnownTournament.h"
#include "TempFolder.h"
#include "zolva/Sandbox.h"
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

// The same files with the sandbox on (each Windows program then runs Wine inside its own,
// in games at once too, where the workers play in the folder itself) and off.
TEST(ZolvarefWindowsPrograms, MixedTournamentGivesTheNativeOnesFiles) {
  if (!WineInstalled()) GTEST_SKIP() << "Wine is not installed";
  if (PeFixturePath().empty()) GTEST_SKIP() << "mingw-w64 did not build the fixture";
  const std::pair<const char*, const char*> runs[] = {
      {"ZOLVA_SANDBOX=off", "--jobs=1"}, {"ZOLVA_SANDBOX=on", "--jobs=1"},
      {"ZOLVA_SANDBOX=on", "--jobs=3"}};
  for (const auto& [sandbox, jobs] : runs) {
    SCOPED_TRACE(std::string(sandbox) + " " + jobs);
    TempFolder folder;
    // The first and the last are Windows programs, the middle one a Linux one.
    const auto& known = zolva::testing::KnownContestants;
    folder.AddPeContestant(known[0].FileName, known[0].Author);
    folder.AddContestant(known[1].FileName, known[1].Author);
    folder.AddPeContestant(known[2].FileName, known[2].Author);
    const CommandResult result =
        RunCommand({"/usr/bin/env", sandbox, Zolvaref, "tournament", jobs, folder.Path()});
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
}

// A Wine that the sandbox cannot show (here a `wine` in a folder of the user's own): its
// Windows contestants run as without the sandbox, and zolvaref says so once.
TEST(ZolvarefWindowsPrograms, WineOutsideTheSandboxsViewRunsUnsandboxedSayingSo) {
  if (!WineInstalled()) GTEST_SKIP() << "Wine is not installed";
  if (PeFixturePath().empty()) GTEST_SKIP() << "mingw-w64 did not build the fixture";
  if (!zolva::SandboxUnavailableReason().empty())
    GTEST_SKIP() << "no sandbox here: " << zolva::SandboxUnavailableReason();
  TempFolder own;
  own.Write("wine", "#!/bin/sh\nexec " + zolva::FindWineInstall().Wine + " \"$@\"\n");
  std::filesystem::permissions(own.File("wine"), std::filesystem::perms::owner_all);
  TempFolder folder;
  const std::string program = folder.AddPeContestant("left.exe", "Wendy");
  const CommandResult result =
      RunCommand({"/usr/bin/env", "ZOLVA_SANDBOX=on", "PATH=" + own.Path().substr(0, own.Path().size() - 1) + ":/usr/bin:/bin",
                  Zolvaref, "game", program, program});
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  const std::string line = "zolvaref: Windows contestants run without a sandbox: Wine did not "
                           "start in the sandbox (cannot start " + own.File("wine") +
                           ": No such file or directory)\n";
  const std::size_t at = result.Err.find(line);
  ASSERT_NE(at, std::string::npos) << result.Err;
  EXPECT_EQ(result.Err.find(line, at + 1), std::string::npos) << result.Err;
}

// Whether `pid` is a process that has not ended (a zombie has).
bool IsLive(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && line.compare(close + 2, 1, "Z") != 0;
}

// Whether any process works in a folder under `prefix` (a Windows program's process is a
// Wine loader, so its executable says nothing; its working directory does).
bool AnyProcessWorksUnder(const std::string& prefix) {
  bool found = false;
  DIR* proc = ::opendir("/proc");
  while (const dirent* entry = proc ? ::readdir(proc) : nullptr) {
    if (std::atoi(entry->d_name) <= 0) continue;
    std::error_code error;
    const std::string cwd =
        std::filesystem::read_symlink("/proc/" + std::string(entry->d_name) + "/cwd", error);
    if (!error && cwd.rfind(prefix, 0) == 0) found = true;
  }
  if (proc) ::closedir(proc);
  return found;
}

// Workers play under a Wine server that is not theirs (here the test prefix's; in a
// tournament the tournament's): a contestant's Windows child, detached, must still end
// with its query, in a worker as in a tournament of four workers.
TEST(ZolvarefWindowsPrograms, JobsLeaveNoProcessBehind) {
  if (!WineInstalled()) GTEST_SKIP() << "Wine is not installed";
  if (PeFixturePath().empty()) GTEST_SKIP() << "mingw-w64 did not build the fixture";
  TempFolder folder, temporary;
  folder.AddPeContestant("outlive-w.exe", "Will");
  folder.AddPeContestant("left-a.exe", "Ann");
  folder.AddPeContestant("left-b.exe", "Bea");
  folder.AddContestant("left-c.exe", "Cat");
  const CommandResult game =
      RunCommand({Zolvaref, "game", "--number", "1", "--record", folder.File("one.rec"),
                  "--no-copy", folder.File("outlive-w.exe"), folder.File("left-a.exe")});
  EXPECT_EQ(game.ExitCode, 0) << game.Err;
  EXPECT_FALSE(AnyProcessWorksUnder(folder.Path())) << "the detached child outlived the game";
  const CommandResult result = RunCommand(
      {"env", "TMPDIR=" + temporary.Path(), Zolvaref, "tournament", "--jobs", "4", folder.Path()});
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_FALSE(AnyProcessWorksUnder(temporary.Path())) << "a worker's contestant left a process";
  EXPECT_FALSE(AnyProcessWorksUnder(folder.Path()));
  EXPECT_FALSE(folder.Exists("ESCAPED.MARK"));
  // Every game was played: twelve lines and the empty first one.
  const std::string log = folder.Read("GAMES.LOG");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 13) << log;
  EXPECT_EQ(log.find("lost"), std::string::npos) << log;
}

// The live processes (not zombies) of `prefix` whose command line holds `word`.
std::set<int> LiveProcessesOfPrefix(const std::string& prefix, const std::string& word) {
  const std::string wanted = "WINEPREFIX=" + prefix;
  std::set<int> found;
  DIR* proc = ::opendir("/proc");
  while (const dirent* entry = proc ? ::readdir(proc) : nullptr) {
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0 || !IsLive(pid)) continue;
    const std::string base = "/proc/" + std::string(entry->d_name);
    std::ifstream cmdline(base + "/cmdline", std::ios::binary), environ(base + "/environ");
    std::stringstream words;
    words << cmdline.rdbuf();
    if (words.str().find(word) == std::string::npos) continue;
    std::string variable;
    while (std::getline(environ, variable, '\0'))
      if (variable == wanted) found.insert(pid);
  }
  if (proc) ::closedir(proc);
  return found;
}

// With games at once Wine's services are the tournament's, below it, not the workers'. A
// service that a contestant registers and starts (it would run for a minute) ends with the
// game that started it, not with the tournament.
TEST(ZolvarefWindowsPrograms, JobsEndWhatWineServicesStartedWithTheirGame) {
  if (!WineInstalled()) GTEST_SKIP() << "Wine is not installed";
  if (PeFixturePath().empty()) GTEST_SKIP() << "mingw-w64 did not build the fixture";
  TempFolder home, folder, temporary;
  // Its own prefix, so that the tournament starts the server and Wine's services.
  const std::string prefix = home.Path() + "wine";
  const std::string sid = folder.AddPeContestant("service-a.exe", "Sid");
  folder.AddContestant("slow1hangmove-h.exe", "Hal");
  folder.AddContestant("slow1left-l.exe", "Lou");
  // A first service start in a new prefix can take longer than a move may.
  RunCommand({"env", "WINEPREFIX=" + prefix, Zolvaref, "move", sid, "1"}, Empty);
  // Games 1 (Sid VS Hal) and 2 (Sid VS Lou) come first, two at once; Sid starts a service
  // on every move. Hal never answers a move, so every later game lasts 3000 ms or more.
  auto run = std::async(std::launch::async, [&] {
    return RunCommand({"env", "WINEPREFIX=" + prefix, "TMPDIR=" + temporary.Path(), Zolvaref,
                       "tournament", "--jobs", "2", folder.Path()});
  });
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  const auto games = [&] {
    const std::string log = folder.Read("GAMES.LOG");
    return std::count(log.begin(), log.end(), '\n');
  };
  std::set<int> services;
  while (games() < 3 && std::chrono::steady_clock::now() < giveUp) {
    for (int pid : LiveProcessesOfPrefix(prefix, "servicemain")) services.insert(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GE(games(), 3) << "games 1 and 2 were not logged";
  EXPECT_FALSE(services.empty()) << "Sid started no service";
  // Ended before the games were handed on: dead now, or a moment later at the most.
  const auto ended = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  const auto anyLive = [&] {
    return std::any_of(services.begin(), services.end(), [](int pid) { return IsLive(pid); });
  };
  while (anyLive() && std::chrono::steady_clock::now() < ended)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(anyLive()) << "a service of game 1 or 2 outlived its game";
  const CommandResult result = run.get();
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_NE(folder.Read("GAMES.LOG").find("\r\nSid VS Lou - Player 1 won.\r\n"), std::string::npos)
      << folder.Read("GAMES.LOG");
  // The server the tournament started goes with it, and everything of the prefix.
  const auto stopped = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ProcessesOfPrefix(prefix) > 0 && std::chrono::steady_clock::now() < stopped)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ProcessesOfPrefix(prefix), 0);
}

}  // namespace
