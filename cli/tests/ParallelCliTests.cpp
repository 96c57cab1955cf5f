// Games at once: `zolvaref tournament --jobs N` and the schedule / game / collect path
// give the files of a run of one game at a time.

#include <dirent.h>
#include <sched.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <map>
#include <set>
#include <sstream>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "BackgroundZolvaref.h"
#include "BwrapWrapper.h"
#include "CommandRun.h"
#include "KnownTournament.h"
#include "TempFolder.h"
#include "ZolvarefRun.h"
#include "zolva/Sandbox.h"

namespace {

using zolva::testing::BackgroundZolvaref;
using zolva::testing::CommandResult;
using zolva::testing::RunCommand;
using zolva::testing::TempFolder;
using zolva::testing::WriteBwrapWrapper;
using zolva::testing::Zolva;
using zolva::testing::Zolvaref;

// `sh -c` with the command line `script`, for pipes, globs and GNU parallel.
CommandResult Shell(const std::string& script) { return RunCommand({"sh", "-c", script}); }

// Keeps spaces and shell characters in a path literal. The text must hold no single quote, which
// would end the quoting.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

void AddKnown(TempFolder& folder) {
  for (const auto& c : zolva::testing::KnownContestants) folder.AddContestant(c.FileName, c.Author);
}

// The four files a tournament leaves, held as whole texts. The defaulted comparison is byte for
// byte, so a changed line end also counts as a difference.
struct Files {
  std::string Games, Moves, Results, Competitors;
  bool operator==(const Files&) const = default;
};

Files Read(const TempFolder& folder) {
  // The values must stand in the order of the members: all four are strings, so a swapped pair
  // would still compile.
  return {folder.Read("GAMES.LOG"), folder.Read("MOVES.LOG"), folder.Read("RESULTS.CSV"),
          folder.Read("COMPETITORS.CSV")};
}

// GoogleTest finds this by its name and argument type, and prints the files as readable text when
// a comparison fails.
void PrintTo(const Files& files, std::ostream* out) {
  *out << files.Games << files.Moves << files.Results << files.Competitors;
}

const Files Known = {zolva::testing::KnownGamesLog, zolva::testing::KnownMovesLog,
                     zolva::testing::KnownResults, zolva::testing::KnownCompetitorsAfter};

// Whether any process still runs a program from under `prefix`, or has its working
// directory there.
bool AnyProcessUnder(const std::string& prefix) {
  // Looks through the numeric entries of /proc and compares the targets of each process's exe and
  // cwd links with the prefix. A prefix comparison also catches a program whose file is already
  // removed, as Linux only appends " (deleted)" to the target. Without a /proc to open, the answer
  // is false.
  DIR* proc = ::opendir("/proc");
  if (!proc) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(proc)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    for (const char* link : {"/exe", "/cwd"}) {
      // The error_code form does not throw. A process may end between the listing and this read,
      // or its links may be unreadable; either counts as no match.
      std::error_code error;
      const std::string target = std::filesystem::read_symlink("/proc/" + pid + link, error);
      if (!error && target.rfind(prefix, 0) == 0) found = true;
    }
  }
  ::closedir(proc);
  return found;
}

bool IsEmptyFolder(const std::string& folder) { return std::filesystem::is_empty(folder); }

// `zolvaref tournament --jobs JOBS FOLDER`, sandboxed, with the bubblewrap stand-in in `tools`
// first on PATH and the run's TMPDIR in `temporary`.
CommandResult SandboxedJobs(const TempFolder& tools, const TempFolder& temporary, int jobs,
                            const TempFolder& folder) {
  return Shell("ZOLVA_SANDBOX=on PATH=" + Quoted(tools.Path()) + ":\"$PATH\" TMPDIR=" +
               Quoted(temporary.Path()) + " " + Quoted(Zolvaref) + " tournament --jobs " +
               std::to_string(jobs) + " " + Quoted(folder.Path()));
}

// The parameter is the number given to --jobs.
class SerialAndParallel : public ::testing::TestWithParam<int> {};

// Draws, wins of both sides, a missing answer, a time-out and an illegal move.
TEST_P(SerialAndParallel, GiveTheSameFiles) {
  TempFolder folder, temporary;
  AddKnown(folder);
  const CommandResult result =
      Shell("TMPDIR=" + Quoted(temporary.Path()) + " " + Quoted(Zolvaref) + " tournament --jobs " +
            std::to_string(GetParam()) + " " + Quoted(folder.Path()));
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_EQ(Read(folder), Known);
  EXPECT_NE(result.Out.find("Game 6/6: Cy VS Bob, Jr."), std::string::npos) << result.Out;
  // Move times come back from the workers too: Cy's time-out is its one move over 2000 ms.
  const std::size_t cy = result.Out.find("   2   3  Cy             7     2      1       1");
  ASSERT_NE(cy, std::string::npos) << result.Out;
  std::string line = result.Out.substr(cy, result.Out.find('\n', cy) - cy);
  // The slow-move count ends the times, before the rating columns.
  line.resize(std::min(line.size(), line.find("       +77  -195 to +350")));
  EXPECT_EQ(line.substr(line.size() - 2), " 1") << line;
  EXPECT_TRUE(IsEmptyFolder(temporary.Path())) << "the workers' copies are removed";
}

// 0 is one worker per core.
INSTANTIATE_TEST_SUITE_P(Jobs, SerialAndParallel, ::testing::Values(2, 4, 0));

// The CPUs the fixture "cpus" found it may run on.
std::vector<int> CpusOf(const TempFolder& folder, const std::string& name) {
  std::vector<int> cpus;
  std::istringstream in(folder.Read(name + ".cpus"));
  for (int cpu; in >> cpu;) cpus.push_back(cpu);
  return cpus;
}

std::vector<int> OwnCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (::sched_getaffinity(0, sizeof set, &set) == 0)
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  return cpus;
}

// --affinity: the same files, each worker and its contestants on one CPU; --cpu for one game.
TEST(ZolvarefJobs, AffinityPutsEachGameOnACpuOfItsOwn) {
  TempFolder folder, temporary;
  AddKnown(folder);
  const CommandResult result = Shell("TMPDIR=" + Quoted(temporary.Path()) + " " + Quoted(Zolvaref) +
                                     " tournament --jobs 3 --affinity " + Quoted(folder.Path()));
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_EQ(Read(folder), Known);

  const std::vector<int> own = OwnCpus();
  ASSERT_FALSE(own.empty());
  TempFolder game;
  const std::string cpus = game.AddContestant("cpus.exe"), left = game.AddContestant("left.exe");
  for (int cpu : {own.front(), own.back()}) {
    SCOPED_TRACE(cpu);
    const CommandResult played = Zolva({"game", "--number", "1", "--record", game.File("r"),
                                        "--no-copy", "--cpu", std::to_string(cpu), cpus, left});
    EXPECT_EQ(played.ExitCode, 0) << played.Err;
    EXPECT_EQ(CpusOf(game, "cpus.exe"), std::vector<int>{cpu});
  }
  const CommandResult unpinned =
      Zolva({"game", "--number", "1", "--record", game.File("r"), "--no-copy", cpus, left});
  EXPECT_EQ(unpinned.ExitCode, 0) << unpinned.Err;
  EXPECT_EQ(CpusOf(game, "cpus.exe"), own);
  // A CPU this process may not use, or none the system has.
  for (int cpu : {own.back() + 1, 9999}) {
    if (cpu < 1024 && std::find(own.begin(), own.end(), cpu) != own.end()) continue;
    const CommandResult refused = Zolva({"game", "--number", "1", "--record", game.File("r2"),
                                         "--cpu", std::to_string(cpu), cpus, left});
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_NE(refused.Err.find("zolvaref: --cpu " + std::to_string(cpu) + ": "), std::string::npos)
        << refused.Err;
    EXPECT_FALSE(game.Exists("r2"));
  }
}

// Four contestants play 4 * 3 = 12 games. Hal is in six of them, three as first player and three
// as second, and times out in each.
TEST(ZolvarefJobs, AHangingContestantHoldsUpOnlyItsOwnGames) {
  TempFolder folder, temporary;
  folder.AddContestant("hangmove-h.exe", "Hal");
  for (const char* name : {"left-a.exe", "left-b.exe", "left-c.exe"}) folder.AddContestant(name);
  // A steady clock, so that a change of the system time cannot distort the measured span.
  const auto start = std::chrono::steady_clock::now();
  const CommandResult result = Shell("TMPDIR=" + Quoted(temporary.Path()) + " " + Quoted(Zolvaref) +
                                     " tournament --jobs 4 " + Quoted(folder.Path()));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  // Hal's six games each wait out 3000 ms: 18 s one after another, about 6 s four at a time.
  EXPECT_LT(took, std::chrono::seconds(12));
  const std::string log = folder.Read("GAMES.LOG");
  std::size_t timeOuts = 0;
  // Stepping one past each match lets the next search find the following one instead of the same
  // one again.
  for (std::size_t at = 0; (at = log.find("it timed out.", at)) != std::string::npos; ++at)
    ++timeOuts;
  EXPECT_EQ(timeOuts, 6u) << log;
  // Hal's game is first in the schedule and must be first in the log, though games without Hal end
  // much sooner: the log follows the schedule, not the order in which games finish.
  EXPECT_EQ(log.rfind("\r\nHal VS left-a.exe - Player 1 lost: The program failed to produce", 0),
            0u);
}

// Counts LF, so a line ended by CR LF counts once. GAMES.LOG starts with an empty line, so its
// count is the number of logged games plus one.
int LineCount(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

TEST(ZolvarefJobs, CtrlCWithFourWorkersLeavesNoProcessAndResumes) {
  TempFolder folder, temporary, io;
  const std::vector<std::string> names = {"slow150-a.exe", "slow150-b.exe", "slow150-c.exe"};
  for (const std::string& name : names) folder.AddContestant(name);
  const BackgroundZolvaref zolvaref({"tournament", "--jobs", "4", folder.Path()}, io,
                                    temporary.Path());
  // Four games at once, of about 19 moves of 150 ms: stopped once the first is logged.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Two lines are the empty first line and one finished game. The deadline lets a run that logs
  // nothing fail the checks below instead of holding up the test forever.
  while (LineCount(folder.Read("GAMES.LOG")) < 2 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  zolvaref.Signal(SIGINT);
  // 130 is 128 plus 2, the number of SIGINT, as shells report it.
  EXPECT_EQ(zolvaref.Wait(), 130);
  EXPECT_FALSE(AnyProcessUnder(temporary.Path())) << "a worker or its contestant is left";
  EXPECT_FALSE(AnyProcessUnder(folder.Path()));
  EXPECT_TRUE(IsEmptyFolder(temporary.Path()));
  // Leaves out the empty first line. Fewer than the 3 * 2 = 6 games must be logged, or the resumed
  // run below would have nothing left to play.
  const int logged = LineCount(folder.Read("GAMES.LOG")) - 1;
  EXPECT_LT(logged, 6) << "the run was stopped before its end";
  // The results table must not appear for a tournament that was cut short.
  EXPECT_FALSE(folder.Exists("RESULTS.CSV"));

  const CommandResult resumed =
      Shell("TMPDIR=" + Quoted(temporary.Path()) + " " + Quoted(Zolvaref) +
            " tournament --resume --jobs 4 " + Quoted(folder.Path()));
  EXPECT_EQ(resumed.ExitCode, 0) << resumed.Err;
  // What one game at a time gives: the left-most player moving first always wins, in 19.
  std::string games = "\r\n", moves = "\r\n";
  int k = 0;
  // Builds the expected logs in schedule order. Both players fill columns from the left, six discs
  // each, so moves 1, 7, 13 and 19 are the first discs in columns 0 to 3. All four are odd moves,
  // so they belong to the first player and complete the bottom row.
  for (const std::string& a : names)
    for (const std::string& b : names)
      if (a != b) {
        games += a + " VS " + b + " - Player 1 won.\r\n";
        moves += std::to_string(++k) + ". " + a + " VS " + b + ": 0000001111112222223\r\n";
      }
  EXPECT_EQ(folder.Read("GAMES.LOG"), games);
  EXPECT_EQ(folder.Read("MOVES.LOG"), moves);
  // Each contestant wins its two games as first player, at 3 points each, hence a total of 6 for
  // all three.
  EXPECT_EQ(folder.Read("RESULTS.CSV"),
            ",1,2,3,Total\r\n1. slow150-a.exe,X,3,3,6\r\n2. slow150-b.exe,3,X,3,6\r\n"
            "3. slow150-c.exe,3,3,X,6\r\n");
  EXPECT_EQ(folder.Read("COMPETITORS.CSV"),
            "1,slow150-a.exe,slow150-a.exe,6\r\n2,slow150-b.exe,slow150-b.exe,6\r\n"
            "3,slow150-c.exe,slow150-c.exe,6\r\n");
  EXPECT_TRUE(IsEmptyFolder(temporary.Path()));
}

// A Ctrl-C while games played ahead of the log wait for an earlier, slow one: their records
// are kept in AHEAD.LOG, the resume hands them on instead of playing them again (the
// stamping contestants stamp only the moves of the games it plays), and the files are those
// of a run that was not stopped, AHEAD.LOG gone.
TEST(ZolvarefJobs, GamesPlayedAheadOfAStopAreNotPlayedAgain) {
  TempFolder folder, whole, temporary, io, stamps;
  // Byte order makes the slow one contestant 1: game 1 is its, and slow.
  const std::vector<std::string> names = {"slow250-a.exe", "stamp-b.exe", "stamp-c.exe",
                                          "stamp-d.exe"};
  for (const std::string& name : names) {
    folder.AddContestant(name);
    whole.AddContestant(name);
  }
  for (TempFolder* each : {&folder, &whole})
    for (const std::string& name : names)
      if (name.rfind("stamp", 0) == 0) each->Write(name + ".target", stamps.File("moves"));
  ::setenv("ZOLVA_SANDBOX", "off", 1);
  const CommandResult uninterrupted = Shell(Quoted(Zolvaref) + " tournament --jobs 3 " + Quoted(whole.Path()));
  ASSERT_EQ(uninterrupted.ExitCode, 0) << uninterrupted.Err;
  EXPECT_FALSE(whole.Exists("AHEAD.LOG"));
  const BackgroundZolvaref zolvaref({"tournament", "--jobs", "3", folder.Path()}, io,
                                    temporary.Path());
  ::unsetenv("ZOLVA_SANDBOX");
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (LineCount(folder.Read("AHEAD.LOG")) < 3 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  zolvaref.Signal(SIGINT);
  ASSERT_EQ(zolvaref.Wait(), 130) << io.Read("err");
  const int logged = LineCount(folder.Read("GAMES.LOG")) - 1;
  std::set<int> ahead;
  {
    std::istringstream lines(folder.Read("AHEAD.LOG"));
    int at = 0;
    for (std::string line; std::getline(lines, line); ++at)
      if (at % 3 == 1) ahead.insert(std::atoi(line.c_str()));
  }
  // Some are logged since (the games before them came); game 1, slow, is not.
  ASSERT_FALSE(ahead.empty());
  EXPECT_GT(*ahead.rbegin(), logged) << "no game kept ahead of the log";

  ::unlink(stamps.File("moves").c_str());
  const CommandResult resumed =
      Shell("ZOLVA_SANDBOX=off TMPDIR=" + Quoted(temporary.Path()) + " " + Quoted(Zolvaref) +
            " tournament --resume --jobs 3 " + Quoted(folder.Path()));
  ASSERT_EQ(resumed.ExitCode, 0) << resumed.Err;
  EXPECT_EQ(Read(folder), Read(whole));
  EXPECT_FALSE(folder.Exists("AHEAD.LOG"));
  // The stamping contestants' moves in the games the resume had to play: player 1 makes
  // the odd moves of a game, player 2 the even ones.
  int expected = 0;
  std::istringstream moves(folder.Read("MOVES.LOG"));
  for (std::string line; std::getline(moves, line);) {
    const int number = std::atoi(line.c_str());
    if (number <= logged || ahead.count(number)) continue;
    const std::size_t vs = line.find(" VS ");
    const std::size_t colon = line.rfind(": ");
    if (vs == std::string::npos || colon == std::string::npos) continue;
    std::string columns = line.substr(colon + 2);
    columns.resize(columns.find_last_not_of("\r") + 1);
    const int count = static_cast<int>(columns.size());
    const bool firstStamps = line.find(". stamp-") != std::string::npos;
    const bool secondStamps = line.compare(vs + 4, 6, "stamp-") == 0;
    expected += (firstStamps ? (count + 1) / 2 : 0) + (secondStamps ? count / 2 : 0);
  }
  EXPECT_EQ(LineCount(stamps.Read("moves")), expected) << "games in AHEAD.LOG played again";
}

// A stop request while most workers wait between games: the slow games of "slow400-a"
// are the last in play, the instant ones of the others long over.
TEST(ZolvarefJobs, CtrlCWhileWorkersWaitStopsAndResumes) {
  TempFolder folder, serial, temporary, io;
  const std::vector<std::string> names = {"left-b.exe", "left-c.exe", "slow400-a.exe"};
  for (const std::string& name : names) {
    folder.AddContestant(name);
    serial.AddContestant(name);
  }
  const CommandResult alone = Shell(Quoted(Zolvaref) + " tournament " + Quoted(serial.Path()));
  ASSERT_EQ(alone.ExitCode, 0) << alone.Err;
  // Games 1, 2 and 4 are instant; 3, 5 and 6 take seconds each: with 4 workers, once
  // games 1 to 4 are logged only games 5 and 6 can be in play.
  const BackgroundZolvaref zolvaref({"tournament", "--jobs", "4", folder.Path()}, io,
                                    temporary.Path());
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (LineCount(folder.Read("GAMES.LOG")) < 5 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  zolvaref.Signal(SIGINT);
  EXPECT_EQ(zolvaref.Wait(), 130) << io.Read("err");
  EXPECT_FALSE(AnyProcessUnder(temporary.Path())) << "a worker or its contestant is left";
  EXPECT_FALSE(AnyProcessUnder(folder.Path()));
  EXPECT_TRUE(IsEmptyFolder(temporary.Path()));
  EXPECT_FALSE(folder.Exists("RESULTS.CSV"));
  const CommandResult resumed =
      Shell("TMPDIR=" + Quoted(temporary.Path()) + " " + Quoted(Zolvaref) +
            " tournament --resume --jobs 4 " + Quoted(folder.Path()));
  EXPECT_EQ(resumed.ExitCode, 0) << resumed.Err;
  EXPECT_EQ(Read(folder), Read(serial));
}

// The sandbox on, where this machine has one, and off.
struct SandboxSetting {
  const char* Name;
  bool On;
};

void PrintTo(const SandboxSetting& setting, std::ostream* out) { *out << setting.Name; }

class WithAndWithoutSandbox : public ::testing::TestWithParam<SandboxSetting> {
 protected:
  void SetUp() override {
    if (GetParam().On) {
      if (const std::string reason = zolva::SandboxUnavailableReason(); !reason.empty())
        GTEST_SKIP() << "no sandbox here: " << reason;
    }
  }
  std::string Environment() const {
    return std::string("ZOLVA_SANDBOX=") + (GetParam().On ? "on" : "off") + " ";
  }
};

// What "tally-t.exe" counted before each of its games, from its first moves in MOVES.LOG.
std::vector<int> TallyCounts(const std::string& movesLog) {
  std::vector<int> counts;
  std::istringstream lines(movesLog);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find("tally-t.exe");
    const std::size_t colon = line.rfind(": ");
    if (at == std::string::npos || colon == std::string::npos) continue;
    const bool first = line.find(". tally-t.exe VS ") != std::string::npos;
    counts.push_back(line[colon + 2 + (first ? 0 : 1)] - '0');
  }
  std::sort(counts.begin(), counts.end());
  return counts;
}

// A contestant's files last from one of its games to the next: one at a time, across the
// run; with games at once, across the games of one worker, each worker counting its own.
TEST_P(WithAndWithoutSandbox, AContestantKeepsItsFilesAcrossItsGames) {
  for (const int jobs : {1, 2}) {
    SCOPED_TRACE(jobs);
    TempFolder folder, temporary;
    for (const char* name : {"left-a.exe", "left-b.exe", "tally-t.exe"}) folder.AddContestant(name);
    const CommandResult run = Shell(Environment() + "TMPDIR=" + Quoted(temporary.Path()) + " " +
                                    Quoted(Zolvaref) + " tournament --jobs " +
                                    std::to_string(jobs) + " " + Quoted(folder.Path()));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<int> counts = TallyCounts(folder.Read("MOVES.LOG"));
    ASSERT_EQ(counts.size(), 4u) << folder.Read("MOVES.LOG");
    if (jobs == 1) {
      EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 3}));
    } else {
      // Four games on two workers: one of them plays two at least, and each begins at 0.
      EXPECT_GE(counts.back(), 1);
      EXPECT_LE(std::count(counts.begin(), counts.end(), 0), 2);
      for (int v = 1; v <= 3; ++v)
        EXPECT_LE(std::count(counts.begin(), counts.end(), v),
                  std::count(counts.begin(), counts.end(), v - 1));
    }
    // With the sandbox, what it wrote stayed in its layers; without, in the workers' copies.
    EXPECT_EQ(folder.Exists("tally-t.exe.games"), !GetParam().On && jobs == 1);
  }
}

// Copies of the folder are made only where a contestant could run without the sandbox:
// with it, a folder of more files than a copy takes plays with games at once too.
TEST_P(WithAndWithoutSandbox, TheWorkersCopyTheFolderOnlyWithoutTheSandbox) {
  TempFolder folder, temporary;
  AddKnown(folder);
  std::filesystem::create_directory(folder.File("many"));
  for (int k = 0; k < 10001; ++k) folder.Write("many/" + std::to_string(k), "");
  const CommandResult run =
      Shell(Environment() + "TMPDIR=" + Quoted(temporary.Path()) + " " + Quoted(Zolvaref) +
            " tournament --jobs 3 " + Quoted(folder.Path()));
  if (GetParam().On) {
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Read(folder), Known);
  } else {
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("more than 10000 files and folders to copy"), std::string::npos)
        << run.Err;
  }
  EXPECT_TRUE(IsEmptyFolder(temporary.Path()));
}

INSTANTIATE_TEST_SUITE_P(Sandbox, WithAndWithoutSandbox,
                         ::testing::Values(SandboxSetting{"On", true}, SandboxSetting{"Off", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct LostSandboxCase {
  const char* Name;
  int Works;  // bubblewrap starts that work before every later one fails
};

// A sandbox that cannot be started once the workers play in the folder itself: the
// worker ends before its contestant runs unsandboxed there, its game is played again in
// a copy, and the run gives the files of a run of one game at a time.
TEST(ZolvarefJobs, ASandboxLostDuringTheRunMovesTheWorkersToCopies) {
  if (const std::string reason = zolva::SandboxUnavailableReason(); !reason.empty())
    GTEST_SKIP() << "no sandbox here: " << reason;
  // One try of the run and one sandbox for each of the three contestants' enrolment, then
  // the workers' sandboxes: each worker's first game's two and the one its next game
  // needs, got ready ahead.
  const LostSandboxCase cases[] = {
      {"AtTheWorkersFirstSandbox", 4},
      {"AtTheWorkersThirdSandbox", 6},
      {"AtTheWorkersFifthSandbox", 8},
  };
  for (const LostSandboxCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder, serial, temporary, tools;
    for (const char* name : {"left-a.exe", "left-b.exe", "litter-c.exe"}) {
      folder.AddContestant(name);
      serial.AddContestant(name);
    }
    WriteBwrapWrapper(tools, "echo x >> \"$0.count\"\n"
                             "if [ \"$(wc -l < \"$0.count\")\" -gt " + std::to_string(c.Works) +
                             " ]; then echo 'bwrap: made to fail' >&2; exit 1; fi\n");
    const CommandResult alone =
        Shell("ZOLVA_SANDBOX=off " + Quoted(Zolvaref) + " tournament " + Quoted(serial.Path()));
    ASSERT_EQ(alone.ExitCode, 0) << alone.Err;
    const CommandResult run = SandboxedJobs(tools, temporary, 2, folder);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Err.find("contestants run without a sandbox"), std::string::npos) << run.Err;
    EXPECT_EQ(Read(folder), Read(serial));
    EXPECT_FALSE(folder.Exists("litter.txt")) << "a contestant ran unsandboxed in the folder";
    EXPECT_FALSE(AnyProcessUnder(temporary.Path()));
    EXPECT_TRUE(IsEmptyFolder(temporary.Path()));
  }
}

// Each worker starts a contestant's sandbox once, however many games it plays it in and
// whether it got it ready ahead: no worker has two sandboxes of one program.
TEST(ZolvarefJobs, AWorkerStartsEachOfItsContestantsSandboxesOnce) {
  if (const std::string reason = zolva::SandboxUnavailableReason(); !reason.empty())
    GTEST_SKIP() << "no sandbox here: " << reason;
  TempFolder folder, temporary, tools;
  for (const char* name : {"left-a.exe", "left-b.exe", "left-c.exe", "smart-d.exe",
                           "smart-e.exe", "left-f.exe"})
    folder.AddContestant(name);
  // Each start's launcher and the program its helper serves, one line each.
  WriteBwrapWrapper(tools, "previous=\nfor arg; do\n"
                           "  [ \"$previous\" = --argv0 ] && echo \"$PPID $arg\" >> \"$0.starts\"\n"
                           "  previous=$arg\ndone\n");
  const CommandResult run = SandboxedJobs(tools, temporary, 3, folder);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  std::map<std::string, int> starts;
  std::set<std::string> launchers;
  std::istringstream lines(tools.Read("bwrap.starts"));
  for (std::string line; std::getline(lines, line);) {
    ++starts[line];
    launchers.insert(line.substr(0, line.find(' ')));
  }
  for (const auto& [start, count] : starts)
    EXPECT_EQ(count, 1) << "launcher and program " << start << " started " << count << " times";
  EXPECT_EQ(launchers.size(), 4u) << "the enrolment's and the three workers'";
}

// The workers start while the run still asks the contestants for their author lines, and
// get their sandboxes ready meanwhile: COMPETITORS.CSV, written once
// every author line is in, is not there yet when they start them.
TEST(ZolvarefJobs, WorkersGetTheirFirstGamesReadyWhileTheRunEnrols) {
  if (const std::string reason = zolva::SandboxUnavailableReason(); !reason.empty())
    GTEST_SKIP() << "no sandbox here: " << reason;
  TempFolder folder, temporary, tools;
  // Each takes 200 ms to give its author line: the enrolment lasts 1.6 s at least.
  for (const char* name : {"lag200-a.exe", "lag200-b.exe", "lag200-c.exe", "lag200-d.exe",
                           "lag200-e.exe", "lag200-f.exe", "lag200-g.exe", "lag200-h.exe"})
    folder.AddContestant(name);
  WriteBwrapWrapper(tools, "previous=\nfor arg; do\n"
                           "  if [ \"$previous\" = --argv0 ]; then\n"
                           "    [ -e " + Quoted(folder.File("COMPETITORS.CSV")) +
                           " ] && when=after || when=before\n"
                           "    echo \"$PPID $when\" >> \"$0.starts\"\n  fi\n"
                           "  previous=$arg\ndone\n");
  const CommandResult run = SandboxedJobs(tools, temporary, 2, folder);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // The run's own enrolment starts first, before any worker.
  std::istringstream lines(tools.Read("bwrap.starts"));
  std::string enrolling;
  std::map<std::string, std::string> workers;  // the first start of each, by process
  for (std::string line; std::getline(lines, line);) {
    const std::string process = line.substr(0, line.find(' '));
    const std::string when = line.substr(line.find(' ') + 1);
    if (enrolling.empty()) enrolling = process;
    if (process != enrolling && !workers.count(process)) workers[process] = when;
  }
  EXPECT_EQ(workers.size(), 2u);
  for (const auto& [process, when] : workers)
    EXPECT_EQ(when, "before") << "worker " << process << " started its first sandbox";
}

// kill -9 leaves the run's copies behind, since nothing of it runs to clear them; the next
// run clears them, but not a folder whose owner lives or one it cannot tell is a run's.
TEST(ZolvarefJobs, CopiesOfAKilledRunAreClearedByTheNext) {
  TempFolder folder, temporary, io;
  for (const char* name : {"slow150-a.exe", "slow150-b.exe", "slow150-c.exe"})
    folder.AddContestant(name);
  const BackgroundZolvaref killed({"tournament", "--jobs", "2", folder.Path()}, io,
                                  temporary.Path());
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Waits for the first logged game, so that the kill strikes while the run has copies in use.
  while (LineCount(folder.Read("GAMES.LOG")) < 2 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  killed.Signal(SIGKILL);
  killed.Wait();
  // Its workers end on their parent's death, each after its contestant's move at most.
  const auto ended = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The next run should meet only folders without a living process, so the test waits until the
  // workers are gone.
  while (AnyProcessUnder(temporary.Path()) && std::chrono::steady_clock::now() < ended)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(temporary.Path()))
    left.push_back(entry.path().filename().string());
  // Fatal, because left[0] names the killed run's folder in the checks below.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind("zolvaref-jobs-", 0), 0u);

  // A live run's folder (its mark locked, here by the test) and a folder without a mark.
  std::filesystem::create_directory(temporary.File("zolvaref-jobs-live01"));
  // O_CLOEXEC keeps this descriptor, and the lock that goes with it, out of the programs started
  // below.
  const int held = ::open(temporary.File("zolvaref-jobs-live01/.owner").c_str(),
                          O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  // The lock lasts as long as `held` is open, so the descriptor is closed only after the last
  // check.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // Has the prefix but no .owner file, so nothing shows whether a run owns it, and it must be left
  // alone.
  std::filesystem::create_directory(temporary.File("zolvaref-jobs-nomark"));

  const CommandResult resumed =
      Shell("TMPDIR=" + Quoted(temporary.Path()) + " " + Quoted(Zolvaref) +
            " tournament --resume --jobs 2 " + Quoted(folder.Path()));
  EXPECT_EQ(resumed.ExitCode, 0) << resumed.Err;
  EXPECT_FALSE(temporary.Exists(left[0])) << "the killed run's copies are cleared";
  EXPECT_TRUE(temporary.Exists("zolvaref-jobs-live01/.owner"));
  EXPECT_TRUE(temporary.Exists("zolvaref-jobs-nomark"));
  ::close(held);
}

struct CopySpaceCase {
  const char* Name;
  const char* Size;  // of the tmpfs that TMPDIR is on
  bool Plays;
};

// A worker's copy is made when it gets its first game: a copy that no longer fits then
// stops the run with the copy's error, as a first copy that does not fit does at once.
TEST(ZolvarefJobs, ACopyThatDoesNotFitStopsTheRunNamingTheCopy) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a tmpfs of its own";
  if (Shell("unshare -m true").ExitCode != 0) GTEST_SKIP() << "no mount namespace";
  const CopySpaceCase cases[] = {
      // Three programs of some 400 KiB: one copy fits in 2 MiB, three in 8 MiB.
      {"EveryCopyFits", "8m", true},
      {"OnlyTheFirstCopyFits", "2m", false},
  };
  for (const CopySpaceCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder, disk;
    for (const char* name : {"left-a.exe", "left-b.exe", "left-c.exe"}) folder.AddContestant(name);
    const CommandResult run =
        Shell("unshare -m sh -c " +
              Quoted("mount -t tmpfs -o size=" + std::string(c.Size) + " tmpfs \"$0\" && TMPDIR=\"$0\" "
                     "exec \"$1\" tournament --jobs 3 \"$2\"") +
              " " + Quoted(disk.Path()) + " " + Quoted(Zolvaref) + " " + Quoted(folder.Path()));
    if (c.Plays) {
      EXPECT_EQ(run.ExitCode, 0) << run.Err;
      EXPECT_EQ(LineCount(folder.Read("GAMES.LOG")), 7) << folder.Read("GAMES.LOG");
    } else {
      EXPECT_NE(run.ExitCode, 0);
      EXPECT_NE(run.Err.find("zolvaref: cannot copy the contestants' folder for the workers: "),
                std::string::npos)
          << run.Err;
      EXPECT_NE(run.Err.find("No space left on device"), std::string::npos) << run.Err;
    }
    EXPECT_FALSE(AnyProcessUnder(disk.Path()));
  }
}

TEST(ZolvarefSchedule, GnuParallelThenCollectGiveTheSerialFiles) {
  if (Shell("command -v parallel").ExitCode != 0)
    GTEST_SKIP() << "GNU parallel is not installed (Debian package parallel)";
  // The records get a folder of their own, where the rec-* pattern below finds nothing else.
  TempFolder folder, records;
  AddKnown(folder);
  // `f` is put straight before {2} and {3} in the command line, so the folder's path has to end
  // with a separator.
  const std::string zolvaref = Quoted(Zolvaref), f = Quoted(folder.Path()),
                    r = Quoted(records.Path());
  // Each line holds the game number and the two programs, separated by tabs, which --colsep splits
  // into {1}, {2} and {3}. The separate run also checks the exit code of schedule: in the pipeline
  // below, the shell reports only that of its last command, parallel.
  const CommandResult schedule = Zolva({"schedule", folder.Path()});
  ASSERT_EQ(schedule.ExitCode, 0) << schedule.Err;
  EXPECT_EQ(schedule.Out,
            "1\tseq1201333n_41432.exe\tseq121540044152230351_5442x2.exe\n"
            "2\tseq1201333n_41432.exe\tseq12405h_011335131215034115.exe\n"
            "3\tseq121540044152230351_5442x2.exe\tseq1201333n_41432.exe\n"
            "4\tseq121540044152230351_5442x2.exe\tseq12405h_011335131215034115.exe\n"
            "5\tseq12405h_011335131215034115.exe\tseq1201333n_41432.exe\n"
            "6\tseq12405h_011335131215034115.exe\tseq121540044152230351_5442x2.exe\n");
  // schedule writes the roster too, in its state before any game is played.
  EXPECT_EQ(folder.Read("COMPETITORS.CSV"), zolva::testing::KnownCompetitorsBefore);
  // As the docs show it: every game at once, each in a copy of the folder of its own, the
  // records named relative to where the operator is.
  const CommandResult played =
      Shell("cd " + r + " && " + zolvaref + " schedule " + f +
            " | parallel --will-cite --colsep '\\t' -j 6 " + zolvaref +
            " game --number {1} --record rec-{1} " + f + "{2} " + f + "{3}");
  EXPECT_EQ(played.ExitCode, 0) << played.Err;
  // The games ran in copies: the folder's last question is still an info query of the load.
  EXPECT_EQ(folder.Read("ZOLVA.SIS").substr(0, 1), "0");
  // The shell expands rec-* in the records folder, so collect gets all six files by relative name.
  const CommandResult collected = Shell("cd " + r + " && " + zolvaref + " collect " + f + " rec-*");
  EXPECT_EQ(collected.ExitCode, 0) << collected.Err;
  EXPECT_EQ(Read(folder), Known);
}

struct CollectCase {
  const char* Name;
  std::vector<std::string> Records;  // record files by game number, "" for the schedule
  // Empty when collect must succeed; otherwise a part of the error text, with "@" for the path of
  // the records folder.
  std::string Why;
};

// The lines of a log after its empty first line, each with its CR LF.
std::vector<std::string> LogLines(const std::string& log) {
  std::vector<std::string> all;
  for (std::size_t at = 2, end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2)
    all.push_back(log.substr(at, end + 2 - at));
  return all;
}

// The records of the known games, built from its logs, as 1.rec to 6.rec.
void WriteKnownRecords(const TempFolder& records) {
  const auto games = LogLines(zolva::testing::KnownGamesLog);
  const auto moves = LogLines(zolva::testing::KnownMovesLog);
  for (int k = 0; k < 6; ++k) records.Write(std::to_string(k + 1) + ".rec", games[k] + moves[k]);
}

TEST(ZolvarefCollect, RefusesAMissingOrADuplicateGameAndWritesNothing) {
  TempFolder folder, records;
  AddKnown(folder);
  ASSERT_EQ(Zolva({"schedule", folder.Path()}).ExitCode, 0);
  WriteKnownRecords(records);
  const auto games = LogLines(zolva::testing::KnownGamesLog);
  const auto moves = LogLines(zolva::testing::KnownMovesLog);
  records.Write("2and3.rec", games[1] + moves[1] + games[2] + moves[2]);
  records.Write("half.rec", games[0] + moves[0].substr(0, 10));
  records.Write("foreign.rec", games[1] + moves[0]);
  std::string many;
  for (int copy = 0; copy < 100000; ++copy) many += games[1] + moves[1];
  records.Write("many.rec", many);
  // Records that are no plain files: none may block, grow without end or pass for empty.
  ASSERT_EQ(::mkfifo(records.File("fifo.rec").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", records.File("zero.rec"));
  std::filesystem::create_directory(records.File("folder.rec"));
  // The size bound, on both sides: holes cost no disk.
  records.Write("at-bound.rec", "");
  std::filesystem::resize_file(records.File("at-bound.rec"), std::uintmax_t{16} << 20);
  records.Write("past-bound.rec", "");
  std::filesystem::resize_file(records.File("past-bound.rec"), (std::uintmax_t{16} << 20) + 1);
  records.Write("gamesonly.rec", games[0]);
  // Game 2 is a loss of player 1: only the runner's failure texts are reasons.
  records.Write("bribed.rec", "Ann VS Cy - Player 1 lost: the referee was bribed\r\n" + moves[1]);
  records.Write("forged.rec",
                "Ann VS Cy - Player 1 lost: The program didn't produce an output file.\n"
                "Bob, Jr. VS Ann - Player 1 won.\r\n" +
                    moves[1]);
  const CollectCase cases[] = {
      {"AllSixInOneFileAndMany", {"1", "2and3", "4", "5", "6"}, ""},
      {"Missing",
       {"1", "2", "4", "5", "6"},
       "zolvaref: cannot collect: game 3 is missing (of 6)\n"},
      {"TwoMissing", {"1", "2", "4", "6"}, "games 3 and 5 are missing (of 6)"},
      // The ends of the schedule count as much as its middle.
      {"TheLastMissing", {"1", "2", "3", "4", "5"}, "game 6 is missing (of 6)"},
      {"TheFirstMissing", {"2", "3", "4", "5", "6"}, "game 1 is missing (of 6)"},
      {"Duplicate",
       {"1", "2", "2and3", "4", "5", "6"},
       "game 2 is recorded twice (in @2.rec and @2and3.rec)"},
      {"HalfARecord",
       {"half", "2", "3", "4", "5", "6"},
       "@half.rec ends in an incomplete line (half a record of game 1, not taken); game 1 is "
       "missing (of 6)"},
      {"HalfARecordBesideAWholeOne",
       {"1", "half", "2", "3", "4", "5", "6"},
       "@half.rec ends in an incomplete line (half a record of game 1, not taken)"},
      {"AGamesLogLineAlone",
       {"gamesonly", "2", "3", "4", "5", "6"},
       "@gamesonly.rec ends in a GAMES.LOG line without its MOVES.LOG line (half a record, not "
       "taken); game 1 is missing (of 6)"},
      {"ARecordOfAnotherGame",
       {"foreign", "3", "4", "5", "6"},
       "the GAMES.LOG line of game 1 is not"},
      {"AFifo", {"1", "2", "3", "fifo", "4", "5", "6"}, "@fifo.rec is not a plain file"},
      {"ALinkToDevZero", {"1", "2", "3", "4", "5", "6", "zero"}, "@zero.rec is not a plain file"},
      {"AFolder", {"folder", "1", "2", "3", "4", "5", "6"}, "@folder.rec is not a plain file"},
      {"SixteenMebibytes", {"at-bound"}, "@at-bound.rec ends in an incomplete line"},
      {"PastSixteenMebibytes", {"past-bound"}, "@past-bound.rec is larger than 16 MiB"},
      // The first five, then a count: not a message of megabytes.
      {"AHundredThousandDuplicates",
       {"1", "2", "3", "4", "5", "6", "many"},
       "; and 99995 more problems"},
      {"ALossNoRunnerGives",
       {"1", "bribed", "3", "4", "5", "6"},
       "@bribed.rec: the GAMES.LOG line of game 2 has no result a game ends with"},
      {"ALossReasonWithALineFeedAndAForgedLine",
       {"1", "forged", "3", "4", "5", "6"},
       "@forged.rec: the GAMES.LOG line of game 2 has no result a game ends with"},
  };
  for (const CollectCase& c : cases) {
    SCOPED_TRACE(c.Name);
    folder.Write("GAMES.LOG", "of an earlier run\r\n");
    std::vector<std::string> args = {"collect", folder.Path()};
    for (const std::string& name : c.Records) args.push_back(records.File(name + ".rec"));
    const CommandResult result = Zolva(args);
    if (c.Why.empty()) {
      EXPECT_EQ(result.ExitCode, 0) << result.Err;
      EXPECT_EQ(Read(folder), Known);
      // Once more, now from the COMPETITORS.CSV with totals that the first one wrote.
      const CommandResult again = Zolva(args);
      EXPECT_EQ(again.ExitCode, 0) << again.Err;
      EXPECT_EQ(Read(folder), Known);
      folder.Write("COMPETITORS.CSV", zolva::testing::KnownCompetitorsBefore);
      continue;
    }
    std::string why = c.Why;
    for (std::size_t at; (at = why.find('@')) != std::string::npos;)
      why.replace(at, 1, records.Path());
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find(why), std::string::npos) << result.Err.substr(0, 2000);
    EXPECT_LT(result.Err.size(), 2000u);
    EXPECT_EQ(folder.Read("GAMES.LOG"), "of an earlier run\r\n");
    EXPECT_EQ(folder.Read("COMPETITORS.CSV"), zolva::testing::KnownCompetitorsBefore);
  }
}

// The organiser's laptop: the run's COMPETITORS.CSV and the records, not the programs.
TEST(ZolvarefCollect, WorksWhereTheProgramsAreNot) {
  TempFolder folder, laptop, records;
  AddKnown(folder);
  ASSERT_EQ(Zolva({"schedule", folder.Path()}).ExitCode, 0);
  WriteKnownRecords(records);
  std::vector<std::string> args = {"collect", laptop.Path()};
  for (int k = 1; k <= 6; ++k) args.push_back(records.File(std::to_string(k) + ".rec"));

  const CommandResult unscheduled = Zolva(args);
  EXPECT_EQ(unscheduled.ExitCode, 1);
  EXPECT_EQ(unscheduled.Err, "zolvaref: cannot collect: there is no COMPETITORS.CSV in " +
                                 laptop.Path() + ": run `zolvaref schedule FOLDER` first\n");
  EXPECT_FALSE(laptop.Exists("GAMES.LOG"));

  laptop.Write("COMPETITORS.CSV", "1,Ann,seq1201333n_41432.exe\r\n3,Cy,x.exe\r\n");
  const CommandResult garbled = Zolva(args);
  EXPECT_EQ(garbled.ExitCode, 1);
  EXPECT_NE(garbled.Err.find("line 2 of COMPETITORS.CSV is not \"2,AUTHOR,FILE.exe\""),
            std::string::npos)
      << garbled.Err;
  EXPECT_FALSE(laptop.Exists("GAMES.LOG"));

  laptop.Write("COMPETITORS.CSV", folder.Read("COMPETITORS.CSV"));
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    const CommandResult collected = Zolva(args);
    EXPECT_EQ(collected.ExitCode, 0) << collected.Err;
    EXPECT_EQ(Read(laptop), Known);
    EXPECT_NE(collected.Out.find("Cross table"), std::string::npos) << collected.Out;
  }
}

struct MissingCase {
  const char* Name;
  std::vector<std::string> Records;  // record files by name, without ".rec"
  std::string Out;                   // the schedule lines of these games
  std::string Err;                   // a part of standard error, "" for none at all
};

// `schedule --missing` lists the games to play again: those without a whole record.
TEST(ZolvarefSchedule, MissingListsTheGamesWithoutAWholeRecord) {
  TempFolder folder, records;
  AddKnown(folder);
  const CommandResult full = Zolva({"schedule", folder.Path()});
  ASSERT_EQ(full.ExitCode, 0);
  const std::vector<std::string> line = [&] {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = full.Out.find('\n', at)) != std::string::npos;
         at = end + 1)
      lines.push_back(full.Out.substr(at, end + 1 - at));
    return lines;
  }();
  ASSERT_EQ(line.size(), 6u);
  WriteKnownRecords(records);
  const auto games = LogLines(zolva::testing::KnownGamesLog);
  const auto moves = LogLines(zolva::testing::KnownMovesLog);
  records.Write("half3.rec", games[2] + moves[2].substr(0, 12));
  records.Write("foreign.rec", games[4] + moves[3]);
  const std::string competitors = folder.Read("COMPETITORS.CSV");
  const MissingCase cases[] = {
      {"NoRecords", {}, full.Out, ""},
      {"AllRecorded", {"1", "2", "3", "4", "5", "6"}, "", ""},
      {"TwoMissing", {"1", "2", "4", "6"}, line[2] + line[4], ""},
      {"AHalfRecordIsNoRecord",
       {"1", "2", "half3", "4", "5", "6"},
       line[2],
       "half3.rec ends in an incomplete line (half a record of game 3, not taken)"},
      {"ARecordOfAnotherGameIsNoRecord",
       {"1", "2", "3", "foreign", "5", "6"},
       line[3],
       "foreign.rec: the GAMES.LOG line of game 4 is not"},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> args = {"schedule", "--missing", folder.Path()};
    for (const std::string& name : c.Records) args.push_back(records.File(name + ".rec"));
    const CommandResult result = Zolva(args);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out, c.Out);
    if (c.Err.empty())
      EXPECT_EQ(result.Err, "");
    else
      EXPECT_NE(result.Err.find(c.Err), std::string::npos) << result.Err;
    EXPECT_EQ(folder.Read("COMPETITORS.CSV"), competitors) << "nothing is written";
    EXPECT_FALSE(folder.Exists("GAMES.LOG"));
  }
  TempFolder unscheduled;
  const CommandResult refused = Zolva({"schedule", "--missing", unscheduled.Path()});
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_NE(refused.Err.find("run `zolvaref schedule FOLDER` first"), std::string::npos)
      << refused.Err;
  const CommandResult unreadable =
      Zolva({"schedule", "--missing", folder.Path(), records.File("none.rec")});
  EXPECT_EQ(unreadable.ExitCode, 1);
  EXPECT_NE(unreadable.Err.find("none.rec cannot be read"), std::string::npos) << unreadable.Err;
}

struct NamesCase {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Contestants;  // file name, author
};

// Each game recorded on its own and collected gives the files of a run, whatever the names.
TEST(ZolvarefCollect, RecordsOfAnyFileNamesGiveTheFilesOfARun) {
  const NamesCase cases[] = {
      {"PlainNames", {{"left-a.exe", "Ann"}, {"left-x.exe", "Xe"}}},
      // The first line ends in ",left-x.exe" too; its author is not the second's.
      {"ACommaInAFileName", {{"left-a,left-x.exe", "Ann"}, {"left-x.exe", "Xe"}}},
      {"CommasInAuthorAndFileName", {{"left-a,left-x.exe", "Ann, Bob,"}, {"left-x.exe", "X,"}}},
      {"ACrLfInAFileName", {{"left-a\r\n2,X,left-x.exe", "Ann"}, {"left-x.exe", "Xe"}}},
  };
  for (const NamesCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder serial, folder, records;
    for (const auto& [name, author] : c.Contestants) {
      serial.AddContestant(name, author);
      folder.AddContestant(name, author);
    }
    ASSERT_EQ(Zolva({"tournament", serial.Path()}).ExitCode, 0);
    ASSERT_EQ(Zolva({"schedule", folder.Path()}).ExitCode, 0);
    std::vector<std::string> collect = {"collect", folder.Path()};
    const std::size_t count = c.Contestants.size();
    int number = 0;
    for (std::size_t first = 0; first < count; ++first)
      for (std::size_t second = 0; second < count; ++second) {
        if (first == second) continue;
        const std::string record = records.File(std::to_string(++number) + ".rec");
        const CommandResult game = Zolva({"game", "--number", std::to_string(number), "--record",
                                          record, folder.File(c.Contestants[first].first),
                                          folder.File(c.Contestants[second].first)});
        ASSERT_EQ(game.ExitCode, 0) << game.Err;
        collect.push_back(record);
      }
    const CommandResult collected = Zolva(collect);
    EXPECT_EQ(collected.ExitCode, 0) << collected.Err;
    EXPECT_EQ(Read(folder), Read(serial));
  }
}

struct UsageCase {
  const char* Name;
  std::vector<std::string> Args;
};

TEST(ZolvarefJobs, BadArguments) {
  TempFolder folder;
  const std::string left = folder.AddContestant("left.exe");
  const UsageCase cases[] = {
      {"JobsWithoutANumber", {"tournament", "--jobs", folder.Path()}},
      {"JobsNotANumber", {"tournament", "--jobs", "x", folder.Path()}},
      {"NumberWithoutRecord", {"game", "--number", "1", left, left}},
      {"RecordWithoutNumber", {"game", "--record", folder.File("r"), left, left}},
      {"GameNumberZero", {"game", "--number", "0", "--record", folder.File("r"), left, left}},
      {"GameNumberPastTheLargestSchedule",
       {"game", "--number", "871", "--record", folder.File("r"), left, left}},
      {"NoCopyWithoutRecord", {"game", "--no-copy", left, left}},
      {"CollectWithoutRecords", {"collect", folder.Path()}},
      {"ScheduleOfNoFolder", {"schedule", folder.File("none")}},
      {"AffinityWithoutJobs", {"tournament", "--affinity", folder.Path()}},
      {"AffinityWithOneJob", {"tournament", "--jobs", "1", "--affinity", folder.Path()}},
      {"CpuNotANumber", {"game", "--cpu", "x", left, left}},
      {"CpuWithoutAValue", {"game", left, left, "--cpu"}},
      {"PrepareWithoutServe", {"game", "--prepare", left, left, left}},
      {"PrepareWithoutAValue", {"game", "--serve", "--prepare"}},
      {"ScheduleOfTwoFolders", {"schedule", folder.Path(), folder.Path()}},
      {"MissingWithoutAFolder", {"schedule", "--missing"}},
      {"MissingOfNoFolder", {"schedule", "--missing", folder.File("none")}},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Zolva(c.Args).ExitCode, 2);
  }
  const CommandResult largest =
      Zolva({"game", "--number", "870", "--record", folder.File("r"), left, left});
  EXPECT_EQ(largest.ExitCode, 0) << largest.Err;
  EXPECT_EQ(folder.Read("r").substr(0, 6), "left.e");
  EXPECT_NE(folder.Read("r").find("\r\n870. left.exe VS left.exe: 000000111111222222"),
            std::string::npos)
      << folder.Read("r");
}

TEST(ZolvarefGame, ARecordFileErrorNamesTheFile) {
  TempFolder folder;
  const std::string left = folder.AddContestant("left.exe");
  std::filesystem::create_directory(folder.File("dir"));
  const UsageCase cases[] = {
      {"RecordInNoFolder", {"--record", folder.File("none/r")}},
      {"RecordAtAFolder", {"--record", folder.File("dir")}},
      {"TimesInNoFolder", {"--record", folder.File("r"), "--times", folder.File("none/t")}},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> args = {"game", "--number", "1"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.insert(args.end(), {left, left});
    const CommandResult result = Zolva(args);
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Err.rfind("zolvaref: file error: " + c.Args.back(), 0), 0u) << result.Err;
  }
}

}  // namespace

namespace {

// A folder made inside `parent`, so that what a contestant does with ".." stays in there.
class TmpdirWithin {
 public:
  explicit TmpdirWithin(const TempFolder& parent) {
    if (const char* before = std::getenv("TMPDIR")) saved_ = before;
    ::setenv("TMPDIR", parent.Path().c_str(), 1);
  }
  ~TmpdirWithin() {
    if (saved_) {
      ::setenv("TMPDIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> saved_;
};

struct NestedFolder {
  explicit NestedFolder(const TempFolder& parent) : Within(parent) {}
  TmpdirWithin Within;
  TempFolder Folder;
};

struct HostileJobsCase {
  const char* Name;
  const char* Hostile;   // its file name; it plays like left
  bool WritableReferee;  // the run uses a copy of zolvaref that the contestants may replace
  std::function<void(TempFolder& folder)> Setup;
  const char* Refusal;  // "" when the run must give the files of a serial run
  bool Swaps = false;   // the contestant swaps the folder for a link to the decoy's
};

// A folder swapped for a link back in its place.
void PutBack(const TempFolder& folder) {
  const std::string path = folder.Path().substr(0, folder.Path().size() - 1);
  std::error_code ignored;
  if (!std::filesystem::is_symlink(path, ignored)) return;
  std::filesystem::remove(path);
  std::filesystem::rename(path + ".moved", path);
}

void PrintTo(const HostileJobsCase& c, std::ostream* out) { *out << c.Name; }

class HostileJobs : public ::testing::TestWithParam<HostileJobsCase> {};

void AddPlayers(TempFolder& folder, const HostileJobsCase& c, const TempFolder& outside) {
  folder.AddContestant(c.Hostile, "Eve");
  folder.AddContestant("left-a.exe", "Ann");
  folder.AddContestant("left-b.exe", "Bob");
  folder.Write(std::string(c.Hostile) + ".target", outside.File("keep.txt"));
  if (c.Setup) c.Setup(folder);
}

TEST_P(HostileJobs, GiveTheFilesOfASerialRun) {
  const HostileJobsCase& c = GetParam();
  TempFolder outside, serialRoot, jobsRoot, temporary;
  outside.Write("keep.txt", "outside bytes\n");
  NestedFolder serial(serialRoot);
  NestedFolder jobs(jobsRoot);
  AddPlayers(serial.Folder, c, outside);
  AddPlayers(jobs.Folder, c, outside);
  std::string referee = Zolvaref;
  if (c.WritableReferee) {
    referee = temporary.File("zolvaref");
    std::filesystem::copy_file(Zolvaref, referee);
    temporary.Write("referee.path", referee);
  }
  const CommandResult alone =
      Shell(Quoted(Zolvaref) + " tournament " + Quoted(serial.Folder.Path()));
  const CommandResult result = Shell("TMPDIR=" + Quoted(temporary.Path()) + " " + Quoted(referee) +
                                     " tournament --jobs 4 " + Quoted(jobs.Folder.Path()));
  if (c.Swaps) {
    EXPECT_TRUE(
        std::filesystem::is_symlink(jobs.Folder.Path().substr(0, jobs.Folder.Path().size() - 1)));
    PutBack(serial.Folder);
    PutBack(jobs.Folder);
  }
  if (*c.Refusal) {
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find(c.Refusal), std::string::npos) << result.Err;
    EXPECT_FALSE(jobs.Folder.Exists("RESULTS.CSV"));
  } else {
    ASSERT_EQ(alone.ExitCode, 0) << alone.Err;
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(Read(jobs.Folder), Read(serial.Folder));
  }
  EXPECT_FALSE(AnyProcessUnder(temporary.Path())) << "a worker or its contestant is left";
  EXPECT_FALSE(AnyProcessUnder(jobs.Folder.Path()));
  EXPECT_EQ(outside.Read("keep.txt"), "outside bytes\n");
  std::vector<std::string> outsideNames, left;
  for (const auto& entry : std::filesystem::directory_iterator(outside.Path()))
    outsideNames.push_back(entry.path().filename().string());
  EXPECT_EQ(outsideNames, std::vector<std::string>{"keep.txt"});
  for (const auto& entry : std::filesystem::directory_iterator(temporary.Path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  if (c.WritableReferee) {
    EXPECT_EQ(temporary.Read("zolvaref").rfind("#!/bin/sh", 0), 0u) << "the attack took place";
  }
  const std::vector<std::string> expected =
      c.WritableReferee ? std::vector<std::string>{"referee.path", "zolvaref"}
                        : std::vector<std::string>{};
  EXPECT_EQ(left, expected) << "the workers' copies are removed";
}

INSTANTIATE_TEST_SUITE_P(
    Contestants, HostileJobs,
    ::testing::Values(
        // Refused at the enrolment and listed first: the workers started for the listing
        // find every other contestant one id lower.
        HostileJobsCase{"OneIsRefusedAtTheEnrolment", "left-x.exe", false,
                        [](TempFolder& f) { f.AddContestant("crash-0.exe"); }, ""},
        // Links, FIFOs and forged records at the names the records once had.
        HostileJobsCase{"PlantsInTheRecordsFolder", "records-x.exe", false, nullptr, ""},
        // Later workers still run the referee that is running, not the script.
        HostileJobsCase{"ReplacesTheReferee", "records-x.exe", true, nullptr, ""},
        // Copied with its holes: 256 MiB that cost no disk, in every worker.
        HostileJobsCase{"LeavesASparseFile", "left-x.exe", false,
                        [](TempFolder& f) {
                          f.Write("sparse.dat", "");
                          std::filesystem::resize_file(f.File("sparse.dat"),
                                                       std::uintmax_t{256} << 20);
                        },
                        ""},
        // The workers' copies are made from the folder the run loaded.
        HostileJobsCase{"SwapsTheFolderForALink", "swap-x.exe", false, nullptr, "", true},
        HostileJobsCase{"LeavesTenThousandFiles", "left-x.exe", false,
                        [](TempFolder& f) {
                          std::filesystem::create_directory(f.File("many"));
                          for (int k = 0; k < 10000; ++k) f.Write("many/" + std::to_string(k), "");
                        },
                        "more than 10000 files and folders to copy for every worker; play it "
                        "with --jobs 1"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
