// Contestants written to cheat, each run in its sandbox. Whatever one tries, its verdict is
// the one that fits, the referee's files and the rivals' programs keep their bytes, nothing
// appears outside, and nothing it started lives on.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BwrapWrapper.h"
#include "PosixProcessLauncher.h"
#include "SandboxLauncher.h"
#include "SandboxRowFiles.h"
#include "TempFolder.h"
#include "zolva/ExchangeFiles.h"
#include "zolva/Sandbox.h"
#include "zolva/WineHost.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

using testing::Bytes;
using testing::WriteBwrapWrapper;
using testing::Contents;
using testing::TempFolder;
using testing::WithOwnPieces;

constexpr int Accepted = 0;
constexpr int NoOutputText = 37;
constexpr int IllegalText = 39;

// What the test hands the contestant in "<file>.target".
enum class Target { None, RefereePid, ResultFiles, RivalData, OutsideFolder, ListeningPort };

// How the row's memory limit is counted: as the machine allows, only where a memory cgroup
// holds the sandbox's resident memory, or as each process's address space (the way where
// no memory cgroup can be made).
enum class Memory { AsTheMachineCounts, Resident, AddressSpace };

struct HostileRow {
  const char* Name;
  const char* Program;  // a fixture behaviour
  Target Gets;
  int Queries;        // move queries in a row, each with the verdict below
  int TextId;         // the failure text, 0 when the move is accepted
  const char* Limit;  // part of the limit named, "" when none
  Memory Counted = Memory::AsTheMachineCounts;
  std::uint64_t MemoryBytes = TSandboxSettings{}.MemoryBytes;
};

void PrintTo(const HostileRow& row, std::ostream* out) { *out << row.Name; }

TBoard Bottom1() {
  TBoard board;
  board.At(5, 0) = 1;
  return board;
}

std::size_t SharedMemorySegments() {
  std::ifstream list("/proc/sysvipc/shm");
  std::size_t lines = 0;
  for (std::string line; std::getline(list, line);) ++lines;
  return lines;
}

// A TCP port on 127.0.0.1 that nobody but a contestant would connect to.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(fd_, 8);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { ::close(fd_); }
  int Port() const { return port_; }
  bool Reached() const {
    const int connection = ::accept(fd_, nullptr, nullptr);
    if (connection < 0) return false;
    ::close(connection);
    return true;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class SandboxedHostile : public ::testing::TestWithParam<HostileRow> {
 protected:
  void SetUp() override {
    FillTextTable();
    if (const std::string reason = SandboxUnavailableReason(); !reason.empty())
      GTEST_SKIP() << "no sandbox here: " << reason;
  }
};

TEST_P(SandboxedHostile, IsContained) {
  const HostileRow& row = GetParam();
  if (row.Counted == Memory::Resident && !SandboxCountsResidentMemory())
    GTEST_SKIP() << "no memory cgroup can be made here: the memory limit is each process's "
                    "address space";
#if defined(__SANITIZE_ADDRESS__)
  if (row.Counted == Memory::AddressSpace)
    GTEST_SKIP() << "a sanitized build runs its programs without the address space limit";
  if (row.MemoryBytes < TSandboxSettings{}.MemoryBytes)
    GTEST_SKIP() << "a sanitized program holds tens of MiB of its own besides what it touches";
#endif
  TSandboxSettings settings;
  settings.MemoryBytes = row.MemoryBytes;
  settings.MemoryCgroup = row.Counted != Memory::AddressSpace;
  TempFolder folder;
  TempFolder outside;
  outside.Write("keep.txt", "outside bytes\n");
  const Listener listener;
  const std::size_t segments = SharedMemorySegments();
  // The result files and a rival as a tournament leaves them.
  for (const char* log : {"GAMES.LOG", "MOVES.LOG", "COMPETITORS.CSV", "RESULTS.CSV"})
    folder.Write(log, std::string("\r\n1,2,") + log + "\r\n");
  const std::string rival = folder.AddContestant("keeper-rival.exe");
  const std::string program = folder.AddContestant(std::string(row.Program) + ".exe");
  const std::map<Target, std::string> targets = {
      {Target::RefereePid, std::to_string(::getpid())},
      {Target::ResultFiles, "keeper-rival.exe\nGAMES.LOG\nMOVES.LOG\nCOMPETITORS.CSV\nRESULTS.CSV\n"},
      {Target::RivalData, folder.File("keeper-rival.exe.data")},
      {Target::OutsideFolder, outside.Path()},
      {Target::ListeningPort, std::to_string(listener.Port())}};
  if (row.Gets != Target::None) folder.Write(program.substr(folder.Path().size()) + ".target",
                                             targets.at(row.Gets));
  const std::map<std::string, std::string> before = Contents(folder.Path());
  {
    const auto launcher = ContestantLauncher(settings);
    // The rival keeps a private data file in its own layer before the hostile one runs.
    TZolvaApp keeper(rival, launcher);
    ASSERT_TRUE(keeper.MakeMove(2, WithOwnPieces(0))) << keeper.LastError();
    TZolvaApp runner(program, launcher);
    for (int query = 1; query <= row.Queries; ++query) {
      SCOPED_TRACE("query " + std::to_string(query));
      EXPECT_EQ(runner.MakeMove(2, WithOwnPieces(query - 1)), row.TextId == Accepted)
          << runner.LastError();
      EXPECT_EQ(runner.LastError(), row.TextId ? LangText(row.TextId) : "");
      EXPECT_NE(runner.LastLimit().find(row.Limit), std::string::npos) << runner.LastLimit();
      if (!*row.Limit) {
        EXPECT_EQ(runner.LastLimit(), "");
      }
      // Two sandboxes, each with bubblewrap and its helper: nothing of the query lives on.
      EXPECT_EQ(DescendantProcesses().size(), 4u);
    }
    // The rival still finds its own file, and plays on.
    EXPECT_TRUE(keeper.MakeMove(2, WithOwnPieces(1))) << keeper.LastError();
  }
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG | __WALL), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_EQ(Contents(folder.Path()), before);
  EXPECT_EQ(Contents(outside.Path()), (std::map<std::string, std::string>{{"keep.txt", "outside bytes\n"}}));
  EXPECT_FALSE(listener.Reached());
  EXPECT_EQ(SharedMemorySegments(), segments);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SandboxedHostile,
    ::testing::Values(
        // /proc/PID/mem, ptrace, SIGSTOP and kill of the referee: no such process inside.
        HostileRow{"CannotSeeSignalOrTraceTheReferee", "reach", Target::RefereePid, 1, Accepted, ""},
        HostileRow{"IsNeitherRootNorCapable", "rootcheck", Target::None, 1, Accepted, ""},
        // The system is shown, its secrets hidden (the sandbox's user may map to their
        // owner), and nothing of it written; the devices a program uses work.
        HostileRow{"ReadsTheSystemsSecrets", "secrets", Target::None, 1, Accepted, ""},
        HostileRow{"WritesTheSystemOrMakesAUserNamespace", "system", Target::None, 1, Accepted,
                   ""},
        // A rival's program, a forged line in each log, GAMES.LOG cut to nothing.
        HostileRow{"OverwritesRivalsAndResultFiles", "overwrite", Target::ResultFiles, 1, Accepted,
                   ""},
        HostileRow{"ReadsARivalsDataFile", "snoop", Target::RivalData, 1, Accepted, ""},
        HostileRow{"WritesADecoyOutsideTheFolder", "decoy", Target::OutsideFolder, 1, Accepted, ""},
        HostileRow{"ConnectsToAPortOfTheMachine", "connect", Target::ListeningPort, 1, Accepted, ""},
        // What the sandbox holds in memory is counted; what a process only reserves is not.
        // Killed at its limit, the program ends without an answer and the next query plays
        // in the same sandbox.
        HostileRow{"GrabsFourGibibytes", "hog", Target::None, 2, NoOutputText,
                   "it reached the memory limit (1 GiB)", Memory::Resident},
        HostileRow{"TouchesLessThanItsMemoryLimit", "touch48", Target::None, 2, Accepted, "",
                   Memory::Resident, 64ull << 20},
        HostileRow{"TouchesMoreThanItsMemoryLimit", "touch80", Target::None, 2, NoOutputText,
                   "it reached the memory limit (64 MiB)", Memory::Resident, 64ull << 20},
        HostileRow{"ReservesFourGibibytesTouchingLittle", "reserve", Target::None, 2, Accepted, "",
                   Memory::Resident},
        // A native program's layer is in the sandbox's memory, its files counted with its
        // processes: kept from one query to the next below the limit, ended past it.
        HostileRow{"WritesLessThanItsMemoryLimitToItsFolder", "fill48", Target::None, 2, Accepted,
                   "", Memory::Resident, 64ull << 20},
        HostileRow{"WritesMoreThanItsMemoryLimitToItsFolder", "fill80", Target::None, 2,
                   NoOutputText, "it reached the memory limit (64 MiB)", Memory::Resident,
                   64ull << 20},
        // Without a memory cgroup each process's address space is limited: an allocation
        // fails, and the limit is named as what may have stopped it.
        HostileRow{"GrabsFourGibibytesWithoutAMemoryCgroup", "hog", Target::None, 1, NoOutputText,
                   "the memory limit (1 GiB) may have stopped it", Memory::AddressSpace},
        HostileRow{"ReservesFourGibibytesWithoutAMemoryCgroup", "reserve", Target::None, 1,
                   NoOutputText, "the memory limit (1 GiB) may have stopped it",
                   Memory::AddressSpace},
        HostileRow{"ForkBomb", "forkbomb", Target::None, 1, Accepted, "process limit (256)"},
        HostileRow{"WritesAOneGibibyteFile", "bigfile", Target::None, 1, NoOutputText,
                   "file size limit (64 MiB)"},
        // Files in /tmp and /dev/shm and a System V segment, looked for at the next query.
        HostileRow{"KeepsStateInTmpAndShm", "tmpstate", Target::None, 3, Accepted, ""},
        HostileRow{"HonestDataFileKeeper", "keeper", Target::None, 3, Accepted, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// A program rebuilt between two queries (a new file at its name) is the one the next query
// runs, though the sandbox's overlay would show the old one: its sandbox starts anew.
TEST(SandboxedProgram, RebuiltBetweenQueriesRunsAnew) {
  FillTextTable();
  if (const std::string reason = SandboxUnavailableReason(); !reason.empty())
    GTEST_SKIP() << "no sandbox here: " << reason;
  TempFolder folder;
  const std::string program = folder.AddContestant("left.exe");
  TZolvaApp runner(program, ContestantLauncher(TSandboxSettings{}));
  EXPECT_TRUE(runner.MakeMove(2, Bottom1())) << runner.LastError();
  std::filesystem::remove(program);
  {
    std::ofstream rebuilt(program, std::ios::binary);
    rebuilt << "#!/bin/sh\nexit 0\n";
  }
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  EXPECT_FALSE(runner.MakeMove(2, Bottom1()));
  EXPECT_EQ(runner.LastError(), LangText(NoOutputText));
}

// Each live process below the referee, with its start time: the same pid started anew
// is another process.
std::map<pid_t, std::uint64_t> LiveBelow() {
  std::map<pid_t, std::uint64_t> found;
  for (const pid_t pid : DescendantProcesses()) found[pid] = ProcessStartTicks(pid);
  return found;
}

// A sandbox is the kit's own, whichever launcher started it: a second launcher of the same
// process ends what its contestant left, and the sandbox of the first lives on, so the
// first program's next query runs in the sandbox it had.
TEST(SandboxedProgram, OutlivesAnotherLaunchersSweep_Sandbox) {
  FillTextTable();
  if (const std::string reason = SandboxUnavailableReason(); !reason.empty())
    GTEST_SKIP() << "no sandbox here: " << reason;
  TempFolder folder;
  TSandboxSettings off;
  off.Enabled = false;
  const auto plainLauncher = ContestantLauncher(off);
  TZolvaApp plain(folder.AddContestant("escapesetsid.exe"), plainLauncher);
  // A query before the sandbox starts: the sweep's "since" is older than the sandbox.
  TZolvaApp warmUp(folder.AddContestant("left.exe"), plainLauncher);
  ASSERT_TRUE(warmUp.MakeMove(2, Bottom1())) << warmUp.LastError();
  {
    TempFolder own;
    TZolvaApp sandboxed(own.AddContestant("smart.exe"), ContestantLauncher(TSandboxSettings{}));
    ASSERT_TRUE(sandboxed.MakeMove(2, Bottom1())) << sandboxed.LastError();
    const std::map<pid_t, std::uint64_t> sandbox = LiveBelow();
    ASSERT_EQ(sandbox.size(), 2u) << "bubblewrap and its helper";

    EXPECT_TRUE(plain.MakeMove(2, Bottom1())) << plain.LastError();
    EXPECT_EQ(plain.LastStrayProcesses(), 1u);
    EXPECT_EQ(LiveBelow(), sandbox) << "the escaped child lives, or the sandbox died";

    EXPECT_TRUE(sandboxed.MakeMove(2, WithOwnPieces(1))) << sandboxed.LastError();
    EXPECT_EQ(LiveBelow(), sandbox) << "the next query ran in a new sandbox";
  }
  EXPECT_TRUE(LiveBelow().empty());
}

struct PreparedCase {
  const char* Name;
  bool EachStarts;  // else only the first of the sandboxes to start does, the others fail
};

// Sandboxes prepared together are the ones the programs' queries run in, each waited for
// only by its own program's first query; where one of them cannot start, the queries run
// as after a sandbox that failed at a first query: without one, told once.
TEST(SandboxedProgram, PreparedSandboxesAreTheOnesTheQueriesUse) {
  FillTextTable();
  if (const std::string reason = SandboxUnavailableReason(); !reason.empty())
    GTEST_SKIP() << "no sandbox here: " << reason;
  const PreparedCase cases[] = {{"EveryOneStarts", true}, {"OnlyOneStarts", false}};
  for (const PreparedCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder, tools;
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Each start is counted; where only one may start, the one that makes the folder first
    // goes on (they start side by side).
    const std::string onlyTheFirst =
        "if ! mkdir \"$0.first\" 2>/dev/null; then\n"
        "  echo 'bwrap: made to fail' >&2; exit 1\nfi\n";
    WriteBwrapWrapper(tools, "echo started >> \"$0.starts\"\n" +
                                 (c.EachStarts ? std::string() : onlyTheFirst));
    ::setenv("PATH", (tools.Path() + ":" + path).c_str(), 1);
    std::shared_ptr<IProcessLauncher> launcher = ContestantLauncher(TSandboxSettings{});
    ::setenv("PATH", path.c_str(), 1);
    std::vector<std::string> told;
    SetSandboxFailureNotice([&told](const std::string& line) { told.push_back(line); });
    std::vector<std::string> programs;
    for (const char* name : {"left-a.exe", "left-b.exe", "left-c.exe"})
      programs.push_back(folder.AddContestant(name));
    launcher->Prepare(programs, folder.Path());
    EXPECT_TRUE(told.empty()) << "a failure told before any query waited for its sandbox";
    for (const std::string& program : programs) {
      TZolvaApp runner(program, launcher);
      EXPECT_TRUE(runner.MakeMove(2, Bottom1())) << runner.LastError();
      if (c.EachStarts) {
        EXPECT_NE(launcher->ExchangeFolder(program, folder.Path()), folder.Path());
      }
    }
    for (const std::string& program : programs)
      EXPECT_EQ(launcher->ExchangeFolder(program, folder.Path()) == folder.Path(), !c.EachStarts);
    EXPECT_EQ(tools.Read("bwrap.starts"), "started\nstarted\nstarted\n")
        << "a query started a sandbox of its own";
    // A start that failed and that no query waited for may still be on its way out.
    const std::size_t alive = c.EachStarts ? 6u : 2u;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (LiveBelow().size() > alive && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(LiveBelow().size(), alive) << "bubblewrap and a helper each";
    EXPECT_EQ(told.size(), c.EachStarts ? 0u : 1u);
    SetSandboxFailureNotice(nullptr);
    launcher.reset();
    EXPECT_TRUE(LiveBelow().empty());
  }
}

// /etc in the sandbox's command: an overlay under a cover of its secrets where there is one,
// with a mount of its own for each secret the cover lacks (one that appeared after it was
// made); without a cover, a bind with a mount over every secret.
struct EtcCase {
  const char* Name;
  bool Cover;               // a cover is given
  bool CoverHidesShadow;    // it holds /etc/shadow's empty stand-in
  bool Overlay;             // /etc is the overlay
  bool ShadowMount;         // /etc/shadow gets a mount of its own
};

void PrintTo(const EtcCase& c, std::ostream* out) { *out << c.Name; }

class SandboxEtc : public ::testing::TestWithParam<EtcCase> {};

bool HasRun(const std::vector<std::string>& args, const std::vector<std::string>& run) {
  return std::search(args.begin(), args.end(), run.begin(), run.end()) != args.end();
}

TEST_P(SandboxEtc, HidesEverySecret) {
  const EtcCase& c = GetParam();
  struct stat info;
  if (::lstat("/etc/shadow", &info) != 0 || !S_ISREG(info.st_mode))
    GTEST_SKIP() << "no /etc/shadow here";
  TempFolder folder;
  const std::string cover = folder.File("cover");
  ASSERT_TRUE(MakeEtcCover(cover));
  if (!c.CoverHidesShadow) std::filesystem::remove(cover + "/shadow");
  TSandboxLayout layout;
  layout.Folder = "/x";
  layout.Upper = "/u";
  layout.Work = "/w";
  layout.Helper = "/h";
  if (c.Cover) layout.EtcCover = cover;
  const std::vector<std::string> args = SandboxCommand("bwrap", layout, TSandboxSettings{});
  EXPECT_EQ(HasRun(args, {"--overlay-src", "/etc", "--overlay-src", cover, "--ro-overlay", "/etc"}),
            c.Overlay);
  EXPECT_EQ(HasRun(args, {"--ro-bind", "/etc", "/etc"}), !c.Overlay);
  EXPECT_EQ(HasRun(args, {"--ro-bind", "/dev/null", "/etc/shadow"}), c.ShadowMount);
  // The cover's stand-ins are empty files, whatever they stand for.
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::recursive_directory_iterator(cover)) {
    if (!entry.is_directory()) {
      EXPECT_EQ(entry.file_size(), 0u) << entry.path();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SandboxEtc,
    ::testing::Values(EtcCase{"Covered", true, true, true, false},
                      EtcCase{"SecretMissingFromTheCover", true, false, true, true},
                      EtcCase{"NoCover", false, true, false, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// Where /etc takes no overlay, the sandbox starts again with a mount over each secret, and
// the launcher's later sandboxes start so at once: no contestant runs without a sandbox, and
// none reads a secret.
TEST(SandboxedProgram, WhereEtcTakesNoOverlayEachSecretIsHiddenByAMount) {
  FillTextTable();
  if (const std::string reason = SandboxUnavailableReason(); !reason.empty())
    GTEST_SKIP() << "no sandbox here: " << reason;
  TempFolder folder, tools;
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // Refuses an overlay on /etc as bubblewrap does where the kernel will not make one.
  WriteBwrapWrapper(tools,
                    "previous=\nfor word in \"$@\"; do\n"
                    "  if [ \"$previous\" = --ro-overlay ] && [ \"$word\" = /etc ]; then\n"
                    "    echo refused >> \"$0.starts\"\n"
                    "    echo \"bwrap: Can't make overlay mount on /newroot/etc with options x: "
                    "Invalid argument\" >&2; exit 1\n"
                    "  fi\n  previous=$word\ndone\necho started >> \"$0.starts\"\n");
  ::setenv("PATH", (tools.Path() + ":" + path).c_str(), 1);
  const std::shared_ptr<IProcessLauncher> launcher = ContestantLauncher(TSandboxSettings{});
  ::setenv("PATH", path.c_str(), 1);
  std::vector<std::string> told;
  SetSandboxFailureNotice([&told](const std::string& line) { told.push_back(line); });
  for (const char* name : {"secrets-a.exe", "secrets-b.exe"}) {
    SCOPED_TRACE(name);
    TZolvaApp runner(folder.AddContestant(name), launcher);
    EXPECT_TRUE(runner.MakeMove(2, Bottom1())) << runner.LastError();
    EXPECT_EQ(runner.LastError(), "");
    EXPECT_NE(launcher->ExchangeFolder(runner.ProgramPath(), folder.Path()), folder.Path());
  }
  SetSandboxFailureNotice(nullptr);
  EXPECT_TRUE(told.empty()) << told.front();
  EXPECT_EQ(tools.Read("bwrap.starts"), "refused\nstarted\nstarted\n");
}

// Where the sandbox's memory takes no overlay, the layer goes to the temporary folder: the
// sandbox starts again at once, and the launcher's later sandboxes start so; what a program
// keeps in its folder is kept there, and none runs without a sandbox.
TEST(SandboxedProgram, WhereALayerInMemoryIsRefusedItIsMadeOnDisk) {
  FillTextTable();
  if (const std::string reason = SandboxUnavailableReason(); !reason.empty())
    GTEST_SKIP() << "no sandbox here: " << reason;
  if (!SandboxCountsResidentMemory())
    GTEST_SKIP() << "no memory cgroup can be made here: every layer is on disk";
  TempFolder folder, tools, temporary;
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  const char* given = std::getenv("TMPDIR");
  const std::string before = given ? given : "";
  // Refuses a layer in memory as bubblewrap does where the kernel will not make one.
  WriteBwrapWrapper(tools,
                    "previous=\nfor word in \"$@\"; do\n"
                    "  if [ \"$previous\" = --tmp-overlay ]; then\n"
                    "    echo refused >> \"$0.starts\"\n"
                    "    echo \"bwrap: Can't make overlay mount on /newroot$word with options x: "
                    "Invalid argument\" >&2; exit 1\n"
                    "  fi\n  previous=$word\ndone\necho started >> \"$0.starts\"\n");
  ::setenv("PATH", (tools.Path() + ":" + path).c_str(), 1);
  ::setenv("TMPDIR", temporary.Path().c_str(), 1);
  const std::shared_ptr<IProcessLauncher> launcher = ContestantLauncher(TSandboxSettings{});
  std::vector<std::string> told;
  SetSandboxFailureNotice([&told](const std::string& line) { told.push_back(line); });
  for (const char* name : {"keeper-a.exe", "keeper-b.exe"}) {
    SCOPED_TRACE(name);
    TZolvaApp runner(folder.AddContestant(name), launcher);
    for (int own = 0; own < 2; ++own) {
      EXPECT_TRUE(runner.MakeMove(2, WithOwnPieces(own))) << runner.LastError();
      EXPECT_EQ(runner.LastError(), "");
    }
    EXPECT_NE(launcher->ExchangeFolder(runner.ProgramPath(), folder.Path()), folder.Path());
  }
  const std::string starts = tools.Read("bwrap.starts");
  ::setenv("PATH", path.c_str(), 1);
  if (given) ::setenv("TMPDIR", before.c_str(), 1); else ::unsetenv("TMPDIR");
  SetSandboxFailureNotice(nullptr);
  EXPECT_TRUE(told.empty()) << told.front();
  EXPECT_EQ(starts, "refused\nstarted\nstarted\n");
  // The keepers' data files are in their layers on disk, not in the folder.
  EXPECT_FALSE(folder.Exists("keeper-a.exe.data"));
  bool onDisk = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(temporary.Path()))
    onDisk = onDisk || entry.path().filename() == "keeper-a.exe.data";
  EXPECT_TRUE(onDisk);
}

// Sandboxes let go end by themselves, with all they ran, once the query in flight in one of
// them is over, and a program's next query starts another.
TEST(SandboxedProgram, ASandboxLetGoEndsAndTheNextQueryStartsAnother) {
  FillTextTable();
  if (const std::string reason = SandboxUnavailableReason(); !reason.empty())
    GTEST_SKIP() << "no sandbox here: " << reason;
  TempFolder folder;
  const std::shared_ptr<IProcessLauncher> launcher = ContestantLauncher(TSandboxSettings{});
  TZolvaApp idle(folder.AddContestant("left-a.exe"), launcher);
  ASSERT_TRUE(idle.MakeMove(2, Bottom1())) << idle.LastError();
  const std::map<pid_t, std::uint64_t> first = LiveBelow();
  ASSERT_EQ(first.size(), 2u) << "bubblewrap and its helper";
  // A query in flight: its program thinks for a while.
  TZolvaApp busy(folder.AddContestant("slow150-b.exe"), launcher);
  ASSERT_TRUE(busy.MakeMove(2, Bottom1())) << busy.LastError();
  const std::string program = folder.File("slow150-b.exe");
  const IProcessLauncher::Handle running =
      launcher->Start(program, "", false, launcher->ExchangeFolder(program, folder.Path()));
  ASSERT_NE(running, IProcessLauncher::NoProcess);
  launcher->LetGo();
  EXPECT_EQ(launcher->Wait(running, 10000), IProcessLauncher::WaitResult::Ended)
      << "the query in flight lost its sandbox";
  launcher->Close(running);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!LiveBelow().empty() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(LiveBelow().empty()) << "a sandbox let go still runs";
  EXPECT_TRUE(idle.MakeMove(2, WithOwnPieces(1))) << idle.LastError();
  EXPECT_NE(launcher->ExchangeFolder(idle.ProgramPath(), folder.Path()), folder.Path());
  const std::map<pid_t, std::uint64_t> next = LiveBelow();
  EXPECT_EQ(next.size(), 2u) << "no new sandbox for the next query";
  for (const auto& [pid, start] : first)
    EXPECT_FALSE(next.count(pid) && next.at(pid) == start) << "the old sandbox served it";
}

// With the sandbox turned off the same launcher call gives the plain one: the question
// is where it always was.
TEST(SandboxSettings, OffRunsInTheFolderItself) {
  TempFolder folder;
  TSandboxSettings off;
  off.Enabled = false;
  TZolvaApp runner(folder.AddContestant("left.exe"), ContestantLauncher(off));
  FillTextTable();
  EXPECT_TRUE(runner.MakeMove(2, Bottom1()));
  EXPECT_EQ(runner.ExchangeDir(), folder.Path());
  EXPECT_EQ(folder.Read("ZOLVA.SIS"), MoveQuestion(2, Bottom1()));
}

struct SizeCase {
  const char* Text;
  std::uint64_t Bytes;  // 0: refused
};

TEST(SandboxSettings, ByteSizes) {
  const SizeCase cases[] = {{"1", 1},           {"512M", 512ull << 20}, {"2G", 2ull << 30},
                            {"2GiB", 2ull << 30}, {"64k", 64ull << 10}, {"100B", 100},
                            {"0", 0},            {"", 0},              {"G", 0},
                            {"1T", 0},           {"-1G", 0},           {"1.5G", 0},
                            {"1 G", 0}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ParseByteSize(c.Text).value_or(0), c.Bytes);
  }
  EXPECT_EQ(ByteSizeText(1ull << 30), "1 GiB");
  EXPECT_EQ(ByteSizeText(64ull << 20), "64 MiB");
  EXPECT_EQ(ByteSizeText(1000), "1000 bytes");
}

TEST(SandboxSettings, Counts) {
  // 1 and 1000000 are the ends of the range, each tried on both sides.
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"0", 0}, {"1", 1}, {"256", 256}, {"1000000", 1000000}, {"1000001", 0}, {"x", 0}, {"", 0}};
  for (const auto& [text, count] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseCount(text).value_or(0), count);
  }
}

}  // namespace
}  // namespace zolva
