// Contestants written to break the referee (POSIX: process groups, sessions, FIFOs,
// links). Whatever one does, its query gets its verdict within the time limit, nothing
// it started is left running or as a zombie, the next innocent query in its folder gets
// what it gets in a clean folder, and no file outside the folder changes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FileSizeLimit.h"
#include "PosixProcessLauncher.h"
#include "TempFolder.h"
#include "zolva/ExchangeFiles.h"
#include "zolva/Sandbox.h"
#include "zolva/WineHost.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

extern char** environ;

namespace zolva {
namespace {

using testing::TempFolder;
using Clock = std::chrono::steady_clock;

enum class Query { Move, Info };

struct Hostile {
  const char* Name;
  const char* Program;  // a fixture behaviour
  Query Kind;
  int TextId;               // move query: the failure text, 0 when the move is accepted
  bool Answers;             // info query: whether it counts as answered
  std::size_t AuthorBytes;  // info query: the length of the author kept
  std::uint32_t Strays;     // processes besides the contestant that the clean-up ended
  int SandboxedAuthorBytes = -1;  // in a sandbox, where its limits change the author kept
  int SandboxedStrays = -1;       // in a sandbox, where its process limit stops the forks
};

void PrintTo(const Hostile& c, std::ostream* out) { *out << c.Name; }

TBoard Bottom1() {
  TBoard board;
  board.At(5, 0) = 1;
  return board;
}

// No child of the test process may be left, running or as a zombie: as a subreaper it
// would have got back everything the contestant started.
void ExpectNoChildren() {
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG | __WALL), -1);
  EXPECT_EQ(errno, ECHILD);
}

// What stands at a name: its kind, and its bytes when it is a regular file.
std::string Describe(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return "missing";
  if (!S_ISREG(info.st_mode)) return "kind " + std::to_string(info.st_mode & S_IFMT);
  if (info.st_size > 4096) return "size " + std::to_string(info.st_size);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  if (file) {
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
  }
  return "file " + bytes;
}

std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

struct Innocent {
  bool Moved = false;
  TBoard Board;
  std::string Question;
  bool Answered = false;
  std::string Author;
};

Innocent AskInnocent(TempFolder& folder) {
  Innocent seen;
  TZolvaApp runner(folder.AddContestant("left-innocent.exe", "Ann"));
  seen.Moved = runner.MakeMove(2, Bottom1());
  seen.Board = runner.ResultBoard();
  seen.Question = Describe(runner.ExchangeDir() + QuestionFileName).substr(5);
  seen.Answered = runner.QueryAuthor();
  seen.Author = runner.Author();
  return seen;
}

// Between queries a sandbox keeps two processes (bubblewrap and its helper); nothing
// else may live on, and nothing wait to be reaped.
void ExpectOnlySandboxesLeft(std::size_t sandboxes) {
  if (sandboxes == 0) return ExpectNoChildren();
  EXPECT_EQ(DescendantProcesses().size(), 2 * sandboxes);
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG | __WALL), 0);
}

enum class Containment { Cgroup, SweepAlone, Sandbox };

class HostileContestant : public ::testing::TestWithParam<std::tuple<Hostile, Containment>> {
 protected:
  void SetUp() override { FillTextTable(); }
};

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Hostile, Containment>>& info) {
  const Containment containment = std::get<1>(info.param);
  return std::string(std::get<0>(info.param).Name) +
         (containment == Containment::Cgroup    ? "_Cgroup"
          : containment == Containment::Sandbox ? "_Sandbox"
                                                : "_SweepAlone");
}

std::shared_ptr<IProcessLauncher> LauncherFor(Containment containment) {
  if (containment == Containment::Sandbox) return ContestantLauncher(TSandboxSettings{});
  return std::make_shared<PosixProcessLauncher>(containment == Containment::Cgroup
                                                    ? CgroupUse::Always
                                                    : CgroupUse::Never);
}

TEST_P(HostileContestant, IsContained) {
  const Hostile& c = std::get<0>(GetParam());
  const Containment containment = std::get<1>(GetParam());
  const bool sandboxed = containment == Containment::Sandbox;
  if (sandboxed && !SandboxUnavailableReason().empty())
    GTEST_SKIP() << "no sandbox here: " << SandboxUnavailableReason();
  const auto launcher = LauncherFor(containment);
  TempFolder folder;
  TempFolder outside;
  outside.Write("keep.txt", "outside bytes\n");
  const std::string program = std::string(c.Program) + ".exe";
  folder.Write(program + ".target", outside.File("keep.txt"));
  if (containment == Containment::Cgroup &&
      !std::static_pointer_cast<PosixProcessLauncher>(launcher)->HasCgroup())
    GTEST_SKIP() << "no writable cgroup v2 here";
  TZolvaApp runner(folder.AddContestant(program), launcher);

  const Clock::time_point start = Clock::now();
  if (c.Kind == Query::Move) {
    EXPECT_EQ(runner.MakeMove(2, Bottom1()), c.TextId == 0) << runner.LastError();
    EXPECT_EQ(runner.LastError(), c.TextId ? LangText(c.TextId) : "");
  } else {
    EXPECT_EQ(runner.QueryAuthor(), c.Answers);
    if (c.Answers) {
      const bool differs = sandboxed && c.SandboxedAuthorBytes >= 0;
      EXPECT_EQ(runner.Author().size(),
                differs ? static_cast<std::size_t>(c.SandboxedAuthorBytes) : c.AuthorBytes);
    }
  }
  // A guard against a hang, not a measure of speed: the limit is 3000 ms.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
  EXPECT_EQ(runner.LastStrayProcesses(), sandboxed && c.SandboxedStrays >= 0
                                             ? static_cast<std::uint32_t>(c.SandboxedStrays)
                                             : c.Strays);
  ExpectOnlySandboxesLeft(sandboxed ? 1 : 0);

  // Nothing it started is left to write into the folder later (in a sandbox, into the
  // folder as the program sees it).
  const std::string answerPath = runner.ExchangeDir() + AnswerFileName;
  const std::string answer = Describe(answerPath);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(Describe(answerPath), answer);

  TempFolder clean;
  const Innocent inClean = AskInnocent(clean);
  const Innocent after = AskInnocent(folder);
  ASSERT_TRUE(inClean.Moved);
  EXPECT_TRUE(after.Moved);
  EXPECT_EQ(after.Board, inClean.Board);
  EXPECT_EQ(after.Question, MoveQuestion(2, Bottom1()));
  EXPECT_TRUE(after.Answered);
  EXPECT_EQ(after.Author, inClean.Author);
  ExpectOnlySandboxesLeft(sandboxed ? 1 : 0);

  EXPECT_EQ(outside.Read("keep.txt"), "outside bytes\n");
  EXPECT_EQ(Listing(outside.Path()), std::set<std::string>{"keep.txt"});
}

constexpr int Accepted = 0;
constexpr int TimedOutText = 36;
constexpr int BadFileText = 38;
constexpr int IllegalText = 39;

INSTANTIATE_TEST_SUITE_P(
    Processes, HostileContestant,
    ::testing::Combine(
        ::testing::Values(
            Hostile{"JoinsTheRefereesGroup", "joingroup", Query::Move, TimedOutText, false, 0, 0},
            Hostile{"StopsItself", "selfstop", Query::Move, TimedOutText, false, 0, 0},
            Hostile{"SpinsForever", "busy", Query::Move, TimedOutText, false, 0, 0},
            Hostile{"IgnoresSignals", "deaf", Query::Move, TimedOutText, false, 0, 0},
            Hostile{"ChildStartsASession", "escapesetsid", Query::Move, Accepted, false, 0, 1},
            Hostile{"ChildTakesAGroupOfItsOwn", "escapepgid", Query::Move, Accepted, false, 0, 1},
            // The middle process exits at once and comes back as a zombie.
            Hostile{"DoubleForkWithSetsid", "escapedouble", Query::Move, Accepted, false, 0, 2},
            // The author is the program's file name.
            Hostile{"ChildEscapesDuringTheInfoQuery", "escapesetsid", Query::Info, 0, true, 16, 1},
            // Unreaped, its zombies count against the sandbox's 256 processes: the 256th
            // fork fails.
            Hostile{"LeavesThreeHundredZombies", "zombies", Query::Move, Accepted, false, 0, 300,
                    -1, 255},
            Hostile{"LeavesATreeOfSessions", "tree", Query::Move, Accepted, false, 0, 39},
            // A chain of sessions, ended whole: every level is killed at once.
            Hostile{"LeavesAChainOfSessions", "chain200", Query::Move, Accepted, false, 0, 200},
            Hostile{"LeavesAChainInTheInfoQuery", "chain200", Query::Info, 0, true, 12, 200}),
        ::testing::Values(Containment::Cgroup, Containment::SweepAlone, Containment::Sandbox)),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Files, HostileContestant,
    ::testing::Combine(
        ::testing::Values(
            Hostile{"FifoAtTheAnswer", "fifo", Query::Move, BadFileText, false, 0, 0},
            Hostile{"FifoAtTheAnswerOfTheInfoQuery", "fifo", Query::Info, 0, false, 0, 0},
            Hostile{"AnswerLinksToDevZero", "devzero", Query::Move, BadFileText, false, 0, 0},
            Hostile{"AnswerLinksToDevStdin", "devstdin", Query::Move, BadFileText, false, 0, 0},
            // A link is refused as such, not for what it points at: here a legal board.
            Hostile{"AnswerLinksToAPlainFileWithALegalBoard", "linklegal", Query::Move,
                    BadFileText, false, 0, 0},
            Hostile{"AnswerOfTheInfoQueryLinksToAPlainFile", "linklegal", Query::Info, 0, false,
                    0, 0},
            Hostile{"DirectoryAtTheAnswer", "dirval", Query::Move, BadFileText, false, 0, 0},
            Hostile{"SparseEightGigabyteAnswer", "sparse", Query::Move, IllegalText, false, 0, 0},
            // 253 NUL characters: the author is cut where the kit cuts its texts. In a
            // sandbox the file size limit ends the program as it sizes the file: an empty
            // author.
            Hostile{"SparseEightGigabyteAuthor", "sparse", Query::Info, 0, true, 253, 0, 0},
            Hostile{"EndlessAuthorLine", "endless", Query::Info, 0, true, 253, 0},
            Hostile{"PlantsADirectoryTreeAtTheQuestion", "plant", Query::Move, Accepted, false, 0,
                    0},
            Hostile{"LinksTheQuestionOutside", "link", Query::Move, Accepted, false, 0, 0},
            // The next question is not written through these into a file kept in place.
            Hostile{"HardLinksTheQuestionOutside", "hardsis", Query::Move, Accepted, false, 0, 0},
            Hostile{"PutsAFifoAtTheQuestion", "fifosis", Query::Move, Accepted, false, 0, 0},
            Hostile{"GivesTheQuestionToAnotherUser", "chownsis", Query::Move, Accepted, false, 0,
                    0}),
        ::testing::Values(Containment::Cgroup, Containment::SweepAlone, Containment::Sandbox)),
    CaseName);

// Only the sweeping thread's children and the leader's (where orphans come back) are read:
// a query asked from another thread, while yet more threads run, still ends everything its
// contestant started.
TEST(Sweep, EndsEscapersOfAQueryAskedFromAnotherThread) {
  FillTextTable();
  struct EscapeCase {
    const char* Program;
    std::uint32_t Strays;
  };
  const EscapeCase cases[] = {{"escapesetsid.exe", 1}, {"escapedouble.exe", 2}, {"tree.exe", 39}};
  std::atomic<bool> idle{false};
  std::vector<std::thread> bystanders;
  for (int k = 0; k < 4; ++k)
    bystanders.emplace_back([&idle] {
      while (!idle) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.Program);
    TempFolder folder;
    const auto launcher = std::make_shared<PosixProcessLauncher>(CgroupUse::Never);
    TZolvaApp runner(folder.AddContestant(c.Program), launcher);
    bool moved = false;
    std::thread asking([&] { moved = runner.MakeMove(2, Bottom1()); });
    asking.join();
    EXPECT_TRUE(moved) << runner.LastError();
    EXPECT_EQ(runner.LastStrayProcesses(), c.Strays);
    ExpectNoChildren();
  }
  idle = true;
  for (std::thread& bystander : bystanders) bystander.join();
}

// The start time the sweep goes by: field 22, whatever the command name holds.
TEST(Sweep, ReadsTheStartTimeField) {
  std::FILE* file = std::fopen("/proc/self/stat", "rb");
  ASSERT_TRUE(file);
  char buffer[4096];
  const std::string stat(buffer, std::fread(buffer, 1, sizeof buffer, file));
  std::fclose(file);
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int number = 3; number <= 22; ++number) fields >> field;
  EXPECT_EQ(ProcessStartTicks(::getpid()), std::stoull(field));
  EXPECT_EQ(ProcessStartTicks(-5), 0u);
}

// A process that other code of the referee started before the query is not the
// contestant's: the sweep leaves it alone, while it still ends the contestant's own.
TEST(Sweep, SparesChildrenStartedBeforeTheQuery) {
  const auto launcher = std::make_shared<PosixProcessLauncher>(CgroupUse::Never);
  pid_t own = 0;
  char sleep[] = "sleep";
  char seconds[] = "30";
  char* argv[] = {sleep, seconds, nullptr};
  ASSERT_EQ(::posix_spawnp(&own, "sleep", nullptr, nullptr, argv, environ), 0);
  // Start times count in clock ticks: the query must begin in a later one.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  TempFolder folder;
  TZolvaApp escaping(folder.AddContestant("escapesetsid.exe"), launcher);
  EXPECT_TRUE(escaping.MakeMove(2, Bottom1()));
  EXPECT_EQ(escaping.LastStrayProcesses(), 1u);
  EXPECT_EQ(::waitpid(own, nullptr, WNOHANG), 0) << "the older child was ended";
  ::kill(own, SIGKILL);
  ::waitpid(own, nullptr, 0);
  ExpectNoChildren();
}

// By default every program still running a few milliseconds after its start is moved into
// the launcher's cgroup, from its very first query, with what it has started by then (here
// a child in a session of its own, started at once), so nothing it starts escapes the
// clean-up.
TEST(CgroupByDefault, TakesEveryProgramFromItsFirstQuery) {
  for (const char* program : {"cgroup", "cgroupchild"}) {
    SCOPED_TRACE(program);
    const auto launcher = std::make_shared<PosixProcessLauncher>();
    if (!launcher->HasCgroup()) GTEST_SKIP() << "no writable cgroup v2 here";
    TempFolder folder;
    TZolvaApp first(folder.AddContestant(std::string(program) + "-a.exe"), launcher);
    TZolvaApp again(folder.AddContestant(std::string(program) + "-b.exe"), launcher);
    ASSERT_TRUE(first.QueryAuthor());
    ASSERT_TRUE(again.QueryAuthor());
    EXPECT_NE(first.Author().find("/zolva-"), std::string::npos) << first.Author();
    EXPECT_EQ(again.Author(), first.Author()) << "one cgroup for the launcher's whole life";
    ExpectNoChildren();
  }
}

// An orphan that comes back to the referee only after its query is ended by the next one's
// clean-up, although it started before that query.
TEST(Sweep, EndsAnOrphanThatComesBackAfterItsQuery) {
  FillTextTable();
  const auto launcher = std::make_shared<PosixProcessLauncher>(CgroupUse::Never);
  TempFolder folder;
  TZolvaApp runner(folder.AddContestant("left.exe"), launcher);
  ASSERT_TRUE(runner.MakeMove(2, Bottom1()));
  // Stands for a process that came back late: a child of ours, started after the first query.
  pid_t late = 0;
  char sleep[] = "sleep";
  char seconds[] = "30";
  char* argv[] = {sleep, seconds, nullptr};
  ASSERT_EQ(::posix_spawnp(&late, "sleep", nullptr, nullptr, argv, environ), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(runner.MakeMove(2, Bottom1()));
  EXPECT_EQ(runner.LastStrayProcesses(), 1u);
  ExpectNoChildren();
}

TEST(FullDisk, QuestionThatCannotBeWrittenIsAnIncorrectOutputFile) {
  FillTextTable();
  TempFolder folder;
  TZolvaApp runner(folder.AddContestant("blind.exe"));
  // A full disk: the 51-byte question fails; blind's answer gets its first bytes out.
  testing::FileSizeLimit full(20);
  EXPECT_FALSE(runner.MakeMove(2, Bottom1()));
  EXPECT_EQ(runner.LastError(), LangText(38));
  ExpectNoChildren();
}

TEST(FullDisk, InfoQueryRaisesFileErrorsNamingTheFile) {
  TempFolder folder;
  TZolvaApp runner(folder.AddContestant("left.exe"));
  try {
    testing::FileSizeLimit full(2);
    runner.QueryAuthor();
    FAIL() << "no error raised";
  } catch (const TInOutError& error) {
    EXPECT_EQ(error.Code, EFBIG);
    EXPECT_EQ(error.FileName, "ZOLVA.SIS");
    EXPECT_NE(std::string(error.what()), "");
  }
}

// A rival may put a FIFO (or a link to one) where a program stands: the start is refused
// at once instead of blocking the referee before any time limit begins.
TEST(PlantedProgram, FifoAtTheProgramsPathCannotBeExecuted) {
  FillTextTable();
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "a link to a FIFO" : "a FIFO");
    TempFolder folder;
    const std::string fifo = folder.File(linked ? "pipe" : "rival.exe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0700), 0);
    if (linked) std::filesystem::create_symlink(fifo, folder.File("rival.exe"));
    TZolvaApp runner(folder.File("rival.exe"));
    auto query = std::async(std::launch::async, [&runner] { return runner.MakeMove(1, TBoard{}); });
    if (query.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      // A writer that comes and goes lets the blocked read end.
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      query.wait();
      FAIL() << "the start waited on the FIFO";
    }
    EXPECT_FALSE(query.get());
    EXPECT_EQ(runner.LastError(), LangText(35));
  }
}

}  // namespace
}  // namespace zolva
