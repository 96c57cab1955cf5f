// zolvaref's sandbox options and what it says of the sandbox: the line where the machine
// cannot make one, bad option values, and the limit a program ran into.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "ZolvarefRun.h"
#include "zolva/Sandbox.h"

namespace {

using zolva::testing::CommandResult;
using zolva::testing::RunCommand;
using zolva::testing::TempFolder;
using zolva::testing::Zolvaref;

const std::string EmptyBoard = "000000\n000000\n000000\n000000\n000000\n000000\n";
const std::string NoBubblewrap =
    "zolvaref: contestants run without a sandbox: bubblewrap is not installed (install the "
    "package bubblewrap)\n";

struct OptionCase {
  const char* Name;
  std::vector<std::string> Environment;  // NAME=VALUE
  std::vector<std::string> Args;         // "@" is the program
  const char* Program;
  int Exit;
  std::string Err;  // the whole of standard error, or with a leading '~' a part of it
};

void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.Name; }

class SandboxOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(SandboxOptions, Table) {
  const OptionCase& c = GetParam();
  TempFolder folder;
  const std::string program = folder.AddContestant(c.Program);
  std::vector<std::string> command = {"env"};
  command.insert(command.end(), c.Environment.begin(), c.Environment.end());
  command.push_back(Zolvaref);
  for (const std::string& arg : c.Args) command.push_back(arg == "@" ? program : arg);
  const CommandResult result = RunCommand(command, EmptyBoard);
  EXPECT_EQ(result.ExitCode, c.Exit) << result.Err;
  if (!c.Err.empty() && c.Err[0] == '~') {
    EXPECT_NE(result.Err.find(c.Err.substr(1)), std::string::npos) << result.Err;
  } else {
    EXPECT_EQ(result.Err, c.Err);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, SandboxOptions,
    ::testing::Values(
        // Said once, before the query; the run goes on as without a sandbox.
        OptionCase{"NoBubblewrapIsSaidOnce", {"ZOLVA_SANDBOX=on", "PATH=/nonexistent"},
                   {"info", "@"}, "left.exe", 0, NoBubblewrap},
        OptionCase{"NoBubblewrapIsSaidOnceForAGame", {"ZOLVA_SANDBOX=on", "PATH=/nonexistent"},
                   {"game", "@", "@"}, "left.exe", 0, NoBubblewrap},
        OptionCase{"NoSandboxAsked", {"ZOLVA_SANDBOX=on", "PATH=/nonexistent"},
                   {"--no-sandbox", "info", "@"}, "left.exe", 0, ""},
        OptionCase{"NoSandboxAfterTheCommand", {"ZOLVA_SANDBOX=on", "PATH=/nonexistent"},
                   {"info", "@", "--no-sandbox"}, "left.exe", 0, ""},
        OptionCase{"SandboxOffInTheEnvironment", {"ZOLVA_SANDBOX=off", "PATH=/nonexistent"},
                   {"info", "@"}, "left.exe", 0, ""},
        // Commands that run no contestant say nothing of it.
        OptionCase{"EvalSaysNothing", {"ZOLVA_SANDBOX=on", "PATH=/nonexistent"}, {"eval"},
                   "left.exe", 0, ""},
        OptionCase{"MemoryLimitOfAnyUnit", {}, {"--memory-limit", "512M", "info", "@"}, "left.exe",
                   0, ""},
        OptionCase{"MemoryLimitAfterEquals", {}, {"--memory-limit=2G", "info", "@"}, "left.exe", 0,
                   ""},
        OptionCase{"MemoryLimitThatDoesNotRead", {}, {"--memory-limit", "12X", "info", "@"},
                   "left.exe", 2,
                   "~zolvaref: --memory-limit wants a size such as 512M or 2G, not '12X'\n"},
        OptionCase{"MemoryLimitOfNothing", {}, {"--memory-limit", "0", "info", "@"}, "left.exe", 2,
                   "~not '0'"},
        OptionCase{"MemoryLimitWithoutItsValue", {}, {"info", "@", "--memory-limit"}, "left.exe",
                   2, "~zolvaref: --memory-limit needs a value\n"},
        // 1 and 1000000 are the ends of the process limit, each tried on both sides.
        OptionCase{"ProcessLimitOfOne", {}, {"--process-limit", "1", "info", "@"}, "left.exe", 0,
                   ""},
        OptionCase{"ProcessLimitOfNone", {}, {"--process-limit", "0", "info", "@"}, "left.exe", 2,
                   "~--process-limit wants a whole number from 1 to 1000000, not '0'"},
        OptionCase{"ProcessLimitAtItsTop", {}, {"--process-limit=1000000", "info", "@"},
                   "left.exe", 0, ""},
        OptionCase{"ProcessLimitPastItsTop", {}, {"--process-limit=1000001", "info", "@"},
                   "left.exe", 2, "~not '1000001'"}),
    [](const auto& info) { return std::string(info.param.Name); });

// In a sandbox, a program that runs into a limit has it named on standard error and in
// the check's verdict.
class SandboxLimits : public ::testing::TestWithParam<OptionCase> {
 protected:
  void SetUp() override {
    if (const std::string reason = zolva::SandboxUnavailableReason(); !reason.empty())
      GTEST_SKIP() << "no sandbox here: " << reason;
  }
};

TEST_P(SandboxLimits, AreNamed) {
  const OptionCase& c = GetParam();
  if (c.Err.find("memory limit") != std::string::npos && !zolva::SandboxCountsResidentMemory())
    GTEST_SKIP() << "no memory cgroup can be made here: the memory limit is each process's "
                    "address space";
  TempFolder folder;
  const std::string program = folder.AddContestant(c.Program);
  std::vector<std::string> command = {"env", "ZOLVA_SANDBOX=on", Zolvaref};
  for (const std::string& arg : c.Args) command.push_back(arg == "@" ? program : arg);
  const CommandResult result = RunCommand(command, EmptyBoard);
  EXPECT_EQ(result.ExitCode, c.Exit) << result.Err;
  // The check reports on standard output, the other commands on standard error.
  const bool checked = std::find(c.Args.begin(), c.Args.end(), "check") != c.Args.end();
  EXPECT_NE((checked ? result.Out : result.Err).find(c.Err), std::string::npos)
      << result.Out << result.Err;
  EXPECT_FALSE(folder.Exists("big.bin"));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, SandboxLimits,
    ::testing::Values(
        OptionCase{"FileSizeOnStandardError", {}, {"move", "@", "1"}, "bigfile.exe", 1,
                   "zolvaref: bigfile.exe: it reached the file size limit (64 MiB)\n"},
        OptionCase{"MemoryAsGivenOnStandardError", {}, {"--memory-limit", "256M", "move", "@", "1"},
                   "hog.exe", 1, "zolvaref: hog.exe: it reached the memory limit (256 MiB)\n"},
        OptionCase{"MemoryInTheCheck", {}, {"--memory-limit", "64M", "check", "@"}, "touch80.exe",
                   1, "(it reached the memory limit (64 MiB))"},
        // It fails the check for the processes it left, and the limit is named beside.
        OptionCase{"ProcessesInTheCheck", {}, {"--process-limit", "40", "check", "@"},
                   "forkbomb.exe", 1, "WARN sandbox limits: it reached the process limit (40)"},
        OptionCase{"FileSizeInTheCheck", {}, {"check", "@"}, "bigfile.exe", 1,
                   "(it reached the file size limit (64 MiB))"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Two queries at once, as games of --jobs run: one contestant listens on 127.0.0.1, the
// other connects there. Each has a loopback of its own, so neither reaches the other, and
// both play their move. Unsandboxed they would meet, and both answer illegally.
TEST(SandboxNetwork, TwoQueriesAtOnceCannotTalk) {
  if (const std::string reason = zolva::SandboxUnavailableReason(); !reason.empty())
    GTEST_SKIP() << "no sandbox here: " << reason;
  TempFolder folder;
  const std::string listener = folder.AddContestant("listen.exe");
  const std::string caller = folder.AddContestant("connect.exe");
  // A port nobody uses now, from the range the system hands out.
  const std::string port = std::to_string(20000 + ::getpid() % 20000);
  folder.Write("listen.exe.target", port);
  folder.Write("connect.exe.target", port);
  folder.Write("board.txt", EmptyBoard);
  const std::string run = "ZOLVA_SANDBOX=on '" + Zolvaref + "' move ";
  const std::string board = " 1 < '" + folder.File("board.txt") + "' > /dev/null";
  const CommandResult result = RunCommand(
      {"sh", "-c",
       run + "'" + listener + "'" + board + " & listening=$!; " + run + "'" + caller + "'" +
           board + "; called=$?; wait $listening; echo $? $called"});
  // Each exit status, with what it said: a time-out on a loaded machine shows as such.
  EXPECT_EQ(result.Out, "0 0\n") << result.Err;
}

// A referee killed outright leaves its sandboxes' cgroups behind, emptied as the sandboxes
// die with it; the next referee's first sandbox removes them.
TEST(SandboxCgroups, OfAKilledRefereeGoAtTheNextRun) {
  if (const std::string reason = zolva::SandboxUnavailableReason(); !reason.empty())
    GTEST_SKIP() << "no sandbox here: " << reason;
  if (!zolva::SandboxCountsResidentMemory())
    GTEST_SKIP() << "no memory cgroup can be made here";
  TempFolder folder;
  // It waits for a file the test never writes: its query lasts until the kill.
  const std::string gate = folder.AddContestant("gate.exe");
  const std::string left = folder.AddContestant("left.exe");
  folder.Write("board.txt", EmptyBoard);
  const std::string run = "ZOLVA_SANDBOX=on '" + Zolvaref + "' move ";
  const std::string board = " 1 < '" + folder.File("board.txt") + "' > /dev/null";
  // Each wait is for an event (the cgroups there, then empty), for 20 s at the most.
  const CommandResult result = RunCommand(
      {"sh", "-c",
       run + "'" + gate + "'" + board + " & referee=$!; tries=0; "
       "until found=$(find /sys/fs/cgroup -mindepth 1 -maxdepth 8 -type d "
       "-name \"zolva-sandbox-$referee-*\" 2>/dev/null) && [ -n \"$found\" ] || "
       "[ $tries -gt 1000 ]; do tries=$((tries + 1)); sleep 0.02; done; "
       "kill -9 $referee; wait $referee 2>/dev/null; "
       "for cgroup in $found; do tries=0; while [ -n \"$(cat $cgroup/cgroup.procs 2>/dev/null)\" ] "
       "&& [ $tries -lt 1000 ]; do tries=$((tries + 1)); sleep 0.02; done; done; "
       "echo left behind: $(echo $found | wc -w); " +
           run + "'" + left + "'" + board + "; "
       "kept=0; for cgroup in $found; do [ -d $cgroup ] && kept=$((kept + 1)); done; "
       "echo kept: $kept"});
  EXPECT_NE(result.Out.find("left behind: "), std::string::npos) << result.Err;
  EXPECT_EQ(result.Out.find("left behind: 0"), std::string::npos) << result.Out;
  EXPECT_NE(result.Out.find("kept: 0\n"), std::string::npos) << result.Out << result.Err;
}

}  // namespace
