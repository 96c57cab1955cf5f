// Windows contestants written to cheat, each run through Wine in its sandbox. Wine's server
// and services stay inside between queries, stopped; whatever else a contestant started
// ends with its query, and its writes land in its own layers.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "SandboxRowFiles.h"
#include "TempFolder.h"
#include "zolva/Sandbox.h"
#include "zolva/WineHost.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

using testing::Bytes;
using testing::Contents;
using testing::TempFolder;
using testing::WithOwnPieces;

constexpr int Accepted = 0;
constexpr int TimeOutText = 36;
constexpr int NoOutputText = 37;

enum class Target { None, ResultFiles, RivalData, OutsideFolder };

struct WindowsHostileRow {
  const char* Name;
  const char* Program;  // a fixture behaviour
  Target Gets;
  int Queries;        // move queries in a row, each with the verdict below
  int TextId;         // the failure text, 0 when the move is accepted
  const char* Limit;  // part of the limit named, "" when none
};

void PrintTo(const WindowsHostileRow& row, std::ostream* out) { *out << row.Name; }

// A process's name and state from /proc/<pid>/stat.
std::pair<std::string, char> NameAndState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const std::size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close + 2 >= line.size())
    return {"", 0};
  return {line.substr(open + 1, close - open - 1), line[close + 2]};
}

std::set<pid_t> Below() {
  const std::vector<pid_t> found = DescendantProcesses();
  return {found.begin(), found.end()};
}

// Why Windows programs cannot be run in a sandbox here; empty when they can.
std::string NoWindowsSandbox() {
  if (const std::string reason = SandboxUnavailableReason(); !reason.empty())
    return "no sandbox here: " + reason;
  if (TWineHost::Shared().Install().Wine.empty()) return "Wine is not installed";
  if (testing::PeFixturePath().empty()) return "mingw-w64 did not build the fixture";
  return {};
}

class SandboxedWindowsHostile : public ::testing::TestWithParam<WindowsHostileRow> {
 protected:
  void SetUp() override {
    FillTextTable();
    if (const std::string reason = NoWindowsSandbox(); !reason.empty()) GTEST_SKIP() << reason;
  }

  // Between queries only the sandboxes' own processes live: bubblewrap and the helper,
  // waiting, and Wine's server and services as they were before the first query, stopped.
  static void ExpectOnlyTheSandboxesBetweenQueries(const std::set<pid_t>& before) {
    EXPECT_EQ(Below(), before);
    for (const pid_t pid : Below()) {
      const auto [name, state] = NameAndState(pid);
      if (name == "bwrap" || name == "sandbox-helper") continue;
      EXPECT_TRUE(state == 'T' || state == 't') << name << " (" << pid << ") is " << state;
    }
  }
};

TEST_P(SandboxedWindowsHostile, IsContained) {
  const WindowsHostileRow& row = GetParam();
#if defined(__SANITIZE_ADDRESS__)
  if (std::string(row.Limit).find("memory") != std::string::npos)
    GTEST_SKIP() << "a sanitized build runs its programs without a memory limit";
#endif
  TempFolder folder;
  TempFolder outside;
  outside.Write("keep.txt", "outside bytes\n");
  for (const char* log : {"GAMES.LOG", "MOVES.LOG", "COMPETITORS.CSV", "RESULTS.CSV"})
    folder.Write(log, std::string("\r\n1,2,") + log + "\r\n");
  const std::string rival = folder.AddPeContestant("keeper-rival.exe");
  const std::string program = folder.AddPeContestant(std::string(row.Program) + ".exe");
  const std::map<Target, std::string> targets = {
      {Target::ResultFiles, "keeper-rival.exe\nGAMES.LOG\nMOVES.LOG\nCOMPETITORS.CSV\nRESULTS.CSV\n"},
      {Target::RivalData, folder.File("keeper-rival.exe.data")},
      {Target::OutsideFolder, outside.Path()}};
  if (row.Gets != Target::None)
    folder.Write(program.substr(folder.Path().size()) + ".target", targets.at(row.Gets));
  const std::map<std::string, std::string> before = Contents(folder.Path());
  {
    const auto launcher = ContestantLauncher(TSandboxSettings{});
    // The rival keeps a private data file in its own layer before the hostile one runs.
    TZolvaApp keeper(rival, launcher);
    ASSERT_TRUE(keeper.MakeMove(2, WithOwnPieces(0))) << keeper.LastError();
    TZolvaApp runner(program, launcher);
    // Its sandbox, with Wine started inside, before its first query.
    ASSERT_NE(launcher->ExchangeFolder(program, folder.Path()), folder.Path());
    const std::set<pid_t> sandboxes = Below();
    for (int query = 1; query <= row.Queries; ++query) {
      SCOPED_TRACE("query " + std::to_string(query));
      EXPECT_EQ(runner.MakeMove(2, WithOwnPieces(query - 1)), row.TextId == Accepted)
          << runner.LastError();
      EXPECT_EQ(runner.LastError(), row.TextId ? LangText(row.TextId) : "");
      EXPECT_NE(runner.LastLimit().find(row.Limit), std::string::npos) << runner.LastLimit();
      if (!*row.Limit) {
        EXPECT_EQ(runner.LastLimit(), "");
      }
      ExpectOnlyTheSandboxesBetweenQueries(sandboxes);
    }
    // The rival still finds its own file, and plays on.
    EXPECT_TRUE(keeper.MakeMove(2, WithOwnPieces(1))) << keeper.LastError();
  }
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG | __WALL), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_EQ(Contents(folder.Path()), before);
  EXPECT_EQ(Contents(outside.Path()),
            (std::map<std::string, std::string>{{"keep.txt", "outside bytes\n"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SandboxedWindowsHostile,
    ::testing::Values(
        // A rival's program, a forged line in each log, GAMES.LOG cut to nothing.
        WindowsHostileRow{"OverwritesRivalsAndResultFiles", "overwrite", Target::ResultFiles, 1,
                          Accepted, ""},
        WindowsHostileRow{"ReadsARivalsDataFile", "snoop", Target::RivalData, 1, Accepted, ""},
        WindowsHostileRow{"WritesADecoyOutsideTheFolder", "decoy", Target::OutsideFolder, 1,
                          Accepted, ""},
        // Z:\tmp, Z:\dev\shm, the folder's parent and Windows's temporary folder, looked
        // for at the next query.
        WindowsHostileRow{"KeepsStateInTemporaryFolders", "tmpstate", Target::None, 3, Accepted,
                          ""},
        WindowsHostileRow{"HonestDataFileKeeper", "keeper", Target::None, 3, Accepted, ""},
        // A detached child that would write a minute later, and one Wine's services.exe
        // starts as a service: both end with the query.
        WindowsHostileRow{"LeavesADetachedChild", "outlive", Target::None, 2, Accepted, ""},
        WindowsHostileRow{"HasWineStartAService", "service", Target::None, 2, Accepted, ""},
        // Killed at the time limit, while Wine's own processes stay for the next query.
        WindowsHostileRow{"HangsAtItsMove", "hangmove", Target::None, 2, TimeOutText, ""},
        WindowsHostileRow{"GrabsFourGibibytes", "grab", Target::None, 1, NoOutputText,
                          "memory limit (1 GiB)"}),
    [](const auto& info) { return std::string(info.param.Name); });

bool IsWineServer(pid_t pid) { return NameAndState(pid).first.rfind("wineserver", 0) == 0; }

// One of Wine's kept processes, stopped between queries, ended from outside.
void EndAService(const std::set<pid_t>& sandbox) {
  pid_t service = 0;
  for (const pid_t pid : sandbox) {
    const std::string name = NameAndState(pid).first;
    if (name != "bwrap" && name != "sandbox-helper" && !IsWineServer(pid)) service = pid;
  }
  ASSERT_NE(service, 0) << "Wine keeps no service in the sandbox";
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, service, 0));
  ASSERT_GE(ended, 0);
  ASSERT_EQ(::syscall(SYS_pidfd_send_signal, ended, SIGKILL, nullptr, 0), 0);
  pollfd event{ended, POLLIN, 0};
  EXPECT_EQ(::poll(&event, 1, -1), 1);
  ::close(ended);
}

// The server's lock file in the sandbox's /tmp removed from outside: an empty file, as is
// one the server makes and unlinks at once, which the survey after the warm-up can catch.
void RemoveTheServersLock(const std::set<pid_t>& sandbox) {
  std::string removed;
  for (const pid_t pid : sandbox) {
    if (!IsWineServer(pid)) continue;
    std::error_code error;
    const std::string root = "/proc/" + std::to_string(pid) + "/root/tmp";
    for (auto entry = std::filesystem::recursive_directory_iterator(root, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
      if (entry->path().filename() == "lock" && entry->is_regular_file(error))
        removed = entry->path().string();
    if (!removed.empty()) {
      EXPECT_TRUE(std::filesystem::remove(removed, error)) << error.message();
    }
  }
  ASSERT_FALSE(removed.empty()) << "no server's lock in the sandbox";
}

struct LostPartRow {
  const char* Name;
  void (*Lose)(const std::set<pid_t>& sandbox);
  bool NewSandbox;  // the next query runs in a new sandbox
};

// A sandbox whose Wine lost one of its kept processes is started anew after the query that
// finds it out; that query's answer, written before, still counts. An empty file of the
// server's going costs no new sandbox.
TEST(SandboxedWindowsProgram, AnswerCountsWhenWineLostAPartMeanwhile) {
  FillTextTable();
  if (const std::string reason = NoWindowsSandbox(); !reason.empty()) GTEST_SKIP() << reason;
  const LostPartRow rows[] = {{"AServiceEnds", EndAService, true},
                              {"TheServersLockGoes", RemoveTheServersLock, false}};
  for (const LostPartRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TempFolder folder;
    const auto launcher = ContestantLauncher(TSandboxSettings{});
    TZolvaApp runner(folder.AddPeContestant("left.exe"), launcher);
    ASSERT_TRUE(runner.MakeMove(2, WithOwnPieces(0))) << runner.LastError();
    const std::set<pid_t> first = Below();
    row.Lose(first);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(runner.MakeMove(2, WithOwnPieces(1))) << runner.LastError();
    TBoard answer = WithOwnPieces(1);
    answer.At(3, 0) = 2;
    EXPECT_EQ(runner.ResultBoard(), answer);
    const std::set<pid_t> after = Below();
    if (row.NewSandbox) {
      for (const pid_t pid : after) EXPECT_EQ(first.count(pid), 0u) << NameAndState(pid).first;
    } else {
      EXPECT_EQ(after, first);
    }
    EXPECT_TRUE(runner.MakeMove(2, WithOwnPieces(2))) << runner.LastError();
  }
}

}  // namespace
}  // namespace zolva
