#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "TempFolder.h"
#include "zolva/ExchangeFiles.h"
#include "zolva/TextFile.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

using testing::TempFolder;

// The same position as Bottom1(), as a program would write it. Left behind as an old answer to a
// question about Bottom1(), it would give text 39 (board unchanged) if it were read; text 37 shows
// that it was deleted before the start.
const std::string Bottom1Answer = "000000\r\n000000\r\n000000\r\n000000\r\n000000\r\n100000\r\n";

// GoogleTest builds a new fixture object for each test, so no test sees the files another one left
// in the folder.
class Runner : public ::testing::Test {
 protected:
  void SetUp() override { FillTextTable(); }

  // No child of the test process may be left, running or as a zombie. Windows keeps no
  // zombies, and what a contestant leaves running there is the job object's tests' matter.
  static void ExpectNoChildren() {
#ifndef _WIN32
    // waitpid sets errno only when it fails, so an old value must be cleared first. With WNOHANG
    // it returns 0 while a child still runs and a process id for a zombie; -1 with ECHILD is the
    // one result that means there are no children.
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
#endif
  }

  TempFolder folder;
};

// Row 5 is the bottom row and column 0 the leftmost, so this is the "100000" line of
// Bottom1Answer.
TBoard Bottom1() {
  TBoard board;
  board.At(5, 0) = 1;
  return board;
}

// What the answer file held after the query: none there, empty, some bytes.
enum class Left { NoFile, Empty, Bytes };

struct MoveFailure {
  const char* Name;
  const char* Program;
  std::function<void(TempFolder&, const std::string& path)> Prepare;
  int TextId;  // 0: no text
  bool TimedOut;
  TQueryOutcome Outcome;
  Left Wrote;
};

TEST_F(Runner, MoveQueryFailures) {
  const auto none = [](TempFolder&, const std::string&) {};
  const MoveFailure cases[] = {
      {"NeverExits", "hangmove.exe", none, 36, true, TQueryOutcome::TimedOut, Left::NoFile},
      {"ExitsWithoutAnswer", "nofile.exe", none, 37, false, TQueryOutcome::NoOutput, Left::NoFile},
      {"StaleAnswerIsDeletedFirst", "nofile.exe",
       [](TempFolder& f, const std::string&) { f.Write("ZOLVA.VAL", Bottom1Answer); }, 37, false,
       TQueryOutcome::NoOutput, Left::NoFile},
      {"Crashes", "crash.exe", none, 37, false, TQueryOutcome::NoOutput, Left::NoFile},
      {"AnswersWithTheSameBoard", "same.exe", none, 39, false, TQueryOutcome::IllegalMove,
       Left::Bytes},
      {"FiveCharacterRow", "short.exe", none, 39, false, TQueryOutcome::IllegalMove, Left::Bytes},
      {"EmptyAnswer", "empty.exe", none, 39, false, TQueryOutcome::IllegalMove, Left::Empty},
      {"FiveLines", "five.exe", none, 39, false, TQueryOutcome::IllegalMove, Left::Bytes},
      {"FormatTheSystemCannotRun", "left.exe",
       [](TempFolder& f, const std::string&) {
         f.Write("left.exe", "just text, no interpreter line\n");
       },
       35, false, TQueryOutcome::NotExecuted, Left::NoFile},
      {"DeletedAfterSetProgram", "left.exe",
       [](TempFolder&, const std::string& p) { std::filesystem::remove(p); }, 35, false,
       TQueryOutcome::NotExecuted, Left::NoFile},
      {"FolderGone", "left.exe",
       [](TempFolder& f, const std::string&) { std::filesystem::remove_all(f.Path()); }, 35, false,
       TQueryOutcome::NotExecuted, Left::NoFile},
  };
  for (const MoveFailure& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder own;
    const std::string path = own.AddContestant(c.Program);
    TZolvaApp runner(path);
    ASSERT_EQ(runner.ProgramPath(), path);
    c.Prepare(own, path);
    EXPECT_FALSE(runner.MakeMove(2, Bottom1()));
    EXPECT_EQ(runner.LastError(), c.TextId ? LangText(c.TextId) : "");
    EXPECT_EQ(runner.TimedOut(), c.TimedOut);
    const TQueryResult& result = runner.LastResult();
    EXPECT_EQ(result.Outcome, c.Outcome);
    EXPECT_EQ(FailureText(result.Outcome), runner.LastError());
    EXPECT_EQ(result.Ms, runner.LastRunMs());
    const Left left = !result.Wrote        ? Left::NoFile
                      : result.Wrote->empty() ? Left::Empty
                                              : Left::Bytes;
    EXPECT_EQ(left, c.Wrote);
    EXPECT_FALSE(runner.Running());
    ExpectNoChildren();
  }
}

TEST_F(Runner, ProgramWithoutTheRunBitCannotBeExecuted) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no run bit: any program file may be started";
#endif
  const std::string path = folder.AddContestant("left.exe");
  ::chmod(path.c_str(), 0644);
  TZolvaApp runner(path);
  EXPECT_FALSE(runner.MakeMove(2, Bottom1()));
  EXPECT_EQ(runner.LastError(), LangText(35));
  EXPECT_FALSE(runner.TimedOut());
  ExpectNoChildren();
}

struct MoveSuccess {
  const char* Name;
  const char* Program;
};

TEST_F(Runner, AcceptedAnswerFormats) {
  const MoveSuccess cases[] = {
      {"CrLf", "left.exe"},
      {"LfOnly", "lf.exe"},
      {"TrailingTextAndMoreLines", "extra.exe"},
      {"CtrlZAfterTheBoard", "ctrlz.exe"},
      {"FloodsItsOutput", "spam.exe"},
  };
  for (const MoveSuccess& c : cases) {
    SCOPED_TRACE(c.Name);
    TZolvaApp runner(folder.AddContestant(c.Program));
    TBoard expected = Bottom1();
    expected.At(4, 0) = 2;
    ASSERT_TRUE(runner.MakeMove(2, Bottom1())) << runner.LastError();
    EXPECT_EQ(runner.ResultBoard(), expected);
    EXPECT_EQ(runner.LastError(), "");
  }
}

// The second question is much shorter than the first. Comparing the whole file also shows that
// nothing of the board is left behind "0\r\n".
TEST_F(Runner, QuestionIsWrittenByteForByte) {
  TZolvaApp runner(folder.AddContestant("left.exe"));
  ASSERT_TRUE(runner.MakeMove(2, Bottom1()));
  EXPECT_EQ(folder.Read("ZOLVA.SIS"), MoveQuestion(2, Bottom1()));
  ASSERT_TRUE(runner.QueryAuthor());
  EXPECT_EQ(folder.Read("ZOLVA.SIS"), "0\r\n");
}

TEST_F(Runner, FailureTextFollowsTheLanguage) {
  TZolvaApp runner(folder.AddContestant("same.exe"));
  CurrentLanguage = 3;
  EXPECT_FALSE(runner.MakeMove(1, TBoard{}));
  CurrentLanguage = 0;
  EXPECT_EQ(runner.LastError(), "Програма совершила неправильный ход.");
}

TEST_F(Runner, ChildLeftRunningIsEnded) {
  TZolvaApp runner(folder.AddContestant("child.exe"));
  ASSERT_TRUE(runner.MakeMove(1, TBoard{}));
  // Taken as soon as the query returns. The sleep that follows is twice the child's 300 ms, so a
  // surviving child would have changed the file by then.
  const std::string answer = folder.Read("ZOLVA.VAL");
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  // The child would have written "junk" after 300 ms.
  EXPECT_EQ(folder.Read("ZOLVA.VAL"), answer);
  ExpectNoChildren();
}

// Repeats whole strings, so a character of several bytes stays intact: the two-byte letter taken
// 254 times gives 508 bytes, and the 253 that are kept make 506.
std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

struct AuthorCase {
  const char* Name;
  const char* Program;
  std::string AuthorFile;  // "<program>.author"; empty: the program's own name
  bool Answers;
  std::string Author;
  TQueryOutcome Outcome = TQueryOutcome::Answered;
};

TEST_F(Runner, InfoQuery) {
  const AuthorCase cases[] = {
      {"Answers", "left.exe", "Ann Example", true, "Ann Example"},
      {"FirstOfSeveralLines", "left.exe", "Ann\r\nBob", true, "Ann"},
      {"AuthorOf253CharactersIsKept", "left.exe", std::string(253, 'a'), true,
       std::string(253, 'a')},
      {"AuthorOf254CharactersIsCut", "left.exe", std::string(254, 'a'), true,
       std::string(253, 'a')},
      // Characters, not bytes: 254 Cyrillic letters keep 253 whole ones.
      {"CutCountsCharacters", "left.exe", Repeat("\xd0\x96", 254), true, Repeat("\xd0\x96", 253)},
      {"NoAnswerFile", "noinfo.exe", "", false, "earlier", TQueryOutcome::NoOutput},
      {"NeverExits", "hang.exe", "", false, "earlier", TQueryOutcome::TimedOut},
  };
  for (const AuthorCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The runner first learns an author from another program; SetProgram keeps it.
    TempFolder earlier, own;
    TZolvaApp runner(earlier.AddContestant("left.exe", "earlier"));
    ASSERT_TRUE(runner.QueryAuthor());
    runner.SetProgram(own.AddContestant(c.Program, c.AuthorFile));
    EXPECT_EQ(runner.QueryAuthor(), c.Answers);
    EXPECT_EQ(runner.Author(), c.Author);
    EXPECT_EQ(runner.LastResult().Outcome, c.Outcome);
    ExpectNoChildren();
  }
}

TEST_F(Runner, InfoQueryEmptyAnswerGivesEmptyAuthor) {
#ifdef _WIN32
  GTEST_SKIP() << "the program is a #! script, which Windows does not run";
#endif
  folder.Write("empty.exe", "#!/bin/sh\n: > ZOLVA.VAL\n");
  const std::string path = folder.File("empty.exe");
  ::chmod(path.c_str(), 0755);
  TempFolder earlier;
  TZolvaApp runner(earlier.AddContestant("left.exe", "earlier"));
  ASSERT_TRUE(runner.QueryAuthor());
  runner.SetProgram(path);
  EXPECT_TRUE(runner.QueryAuthor());
  EXPECT_EQ(runner.Author(), "");
}

TEST_F(Runner, InfoQueryWithoutFolderReturnsFalse) {
  TZolvaApp runner(folder.AddContestant("left.exe"));
  // Removed after the path was accepted, so the query itself meets the missing folder.
  std::filesystem::remove_all(folder.Path());
  EXPECT_FALSE(runner.QueryAuthor());
}

// The exchange files are the program's folder's, whatever the current folder is, and a
// query leaves the current folder where it was: a check and a game can share a process.
TEST_F(Runner, QueriesLeaveTheCurrentFolderAlone) {
  TempFolder elsewhere;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere.Path());
  const std::filesystem::path there = std::filesystem::current_path();
  TZolvaApp runner(folder.AddContestant("left.exe", "Ann"));
  EXPECT_TRUE(runner.QueryAuthor());
  EXPECT_EQ(runner.Author(), "Ann");
  EXPECT_TRUE(runner.MakeMove(1, TBoard{}));
  EXPECT_EQ(std::filesystem::current_path(), there);
  EXPECT_TRUE(folder.Exists(QuestionFileName));
  EXPECT_FALSE(elsewhere.Exists(QuestionFileName));
  EXPECT_FALSE(elsewhere.Exists(AnswerFileName));
  std::filesystem::current_path(before);
}

TEST(FolderReachable, AsAChangeIntoItWouldBe) {
  TempFolder folder;
  folder.Write("file", "x");
  struct Case {
    std::string Path;
    int Error;
  };
  const Case cases[] = {{folder.Path(), 0},
                        {folder.File("missing"), ENOENT},
                        {folder.File("file"), ENOTDIR},
                        {"", ENOENT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(FolderReachable(c.Path).Error, c.Error);
  }
}

TEST_F(Runner, NoProgram) {
  TZolvaApp runner;
  EXPECT_FALSE(runner.MakeMove(1, TBoard{}));
  EXPECT_EQ(runner.LastError(), "");
  EXPECT_EQ(runner.LastResult().Outcome, TQueryOutcome::NoProgram);
  // Asked for words, a program that is not there cannot be executed.
  EXPECT_EQ(FailureText(runner.LastResult().Outcome), LangText(35));
  EXPECT_FALSE(runner.QueryAuthor());
}

TEST_F(Runner, SetProgram) {
  const std::string path = folder.AddContestant("left.exe");
  TZolvaApp runner(path);
  EXPECT_EQ(runner.ProgramDir(), folder.Path());
  EXPECT_EQ(runner.ProgramName(), "left.exe");
  std::filesystem::create_directory(folder.File("dir.exe"));
  for (const std::string& missing :
       {folder.File("missing.exe"), folder.File("dir.exe"), std::string()}) {
    SCOPED_TRACE(missing);
    runner.SetProgram(path);
    runner.SetProgram(missing);
    EXPECT_EQ(runner.ProgramPath(), "");
    EXPECT_EQ(runner.ProgramDir(), "");
    EXPECT_EQ(runner.ProgramName(), "");
  }
}

TEST_F(Runner, AbortFromThePumpEndsTheWait) {
  TZolvaApp runner(folder.AddContestant("hangmove.exe"));
  int pumps = 0;
  runner.ProcessMessages = [&] {
    if (++pumps == 2) {
      EXPECT_TRUE(runner.Abort());
    }
  };
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(runner.MakeMove(1, TBoard{}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
  EXPECT_EQ(pumps, 2);
  EXPECT_TRUE(runner.Aborted());
  EXPECT_TRUE(runner.TimedOut());
  EXPECT_EQ(runner.LastError(), "");
  EXPECT_EQ(runner.LastResult().Outcome, TQueryOutcome::Aborted);
  ExpectNoChildren();
}

TEST_F(Runner, AbortAfterTheProgramEndedLetsTheQuerySucceed) {
#ifdef _WIN32
  GTEST_SKIP() << "a program start under Wine takes longer than the first slice";
#endif
  TZolvaApp runner(folder.AddContestant("left.exe"));
  // The fixture answers within the first slice; the abort comes after that wait.
  runner.ProcessMessages = [&] { runner.Abort(); };
  EXPECT_TRUE(runner.MakeMove(1, TBoard{}));
  EXPECT_TRUE(runner.Aborted());
  EXPECT_FALSE(runner.TimedOut());
}

TEST_F(Runner, AbortWhileIdleChangesNothing) {
  TZolvaApp runner(folder.AddContestant("left.exe"));
  EXPECT_FALSE(runner.Abort());
  EXPECT_TRUE(runner.MakeMove(1, TBoard{}));
  EXPECT_FALSE(runner.Aborted());
}

TEST_F(Runner, ProgramThatEndedWhileTheWaitWasHeldUpIsNoTimeOut) {
  TZolvaApp runner(folder.AddContestant("slow150.exe"));
  bool held = false;
  // A modal box opened after the first slice keeps the wait from going on for 3.2 s.
  runner.ProcessMessages = [&] {
    if (held) return;
    held = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
  };
  EXPECT_TRUE(runner.MakeMove(1, TBoard{})) << runner.LastError();
  EXPECT_FALSE(runner.TimedOut());
  ExpectNoChildren();
}

TEST_F(Runner, LastRunTimeCoversTheWholeRun) {
  struct TimeCase {
    const char* Name;
    const char* Program;
    std::uint32_t AtLeast;
    std::uint32_t Below;
  };
  // Lower bounds are what the program sleeps; upper ones only guard against nonsense.
  const TimeCase cases[] = {
      {"Quick", "left.exe", 0, 1500},
      {"Sleeps400", "slow400.exe", 400, 2500},
      {"TimesOut", "hangmove.exe", 3000, 4500},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TZolvaApp runner(folder.AddContestant(c.Program));
    runner.MakeMove(1, TBoard{});
    EXPECT_GE(runner.LastRunMs(), c.AtLeast);
    EXPECT_LT(runner.LastRunMs(), c.Below);
  }
  // A start that fails after a query that took time: none of that time is left.
  TempFolder other;
  TZolvaApp missing(other.AddContestant("slow400.exe"));
  missing.MakeMove(1, TBoard{});
  ASSERT_GT(missing.LastRunMs(), 0u);
  EXPECT_FALSE(missing.RunProgram(folder.File("none.exe"), "", false, 3000, folder.Path()));
  EXPECT_EQ(missing.LastRunMs(), 0u);
}

// The system's launcher, passed through; the tests' launchers change one thing of it.
class ForwardingLauncher : public IProcessLauncher {
 public:
  // EndDescriptor is not forwarded, so launchers built on this one offer no descriptor even where
  // the system's launcher has one.
  Handle Start(const std::string& file, const std::string& parameters, bool show,
               const std::string& folder) override {
    return system_->Start(file, parameters, show, folder);
  }
  WaitResult Wait(Handle process, std::uint32_t milliseconds) override {
    return system_->Wait(process, milliseconds);
  }
  void Terminate(Handle process, std::uint32_t exitCode) override {
    system_->Terminate(process, exitCode);
  }
  void Close(Handle process) override { system_->Close(process); }

 private:
  // Held for the launcher's whole life, so a handle goes back to the object that gave it out.
  std::shared_ptr<IProcessLauncher> system_ = SystemProcessLauncher();
};

// A start that first prepares something slow, as Wine's first start does.
class SlowStartLauncher final : public ForwardingLauncher {
 public:
  Handle Start(const std::string& file, const std::string& parameters, bool show,
               const std::string& folder) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return ForwardingLauncher::Start(file, parameters, show, folder);
  }
};

// The time is the program's, on the clock of the limit: the kit's own preparation before the
// start is not in it.
TEST_F(Runner, LastRunTimeLeavesOutTheLaunchersPreparation) {
  TZolvaApp runner(std::make_shared<SlowStartLauncher>());
  runner.SetProgram(folder.AddContestant("left.exe"));
  ASSERT_TRUE(runner.MakeMove(1, TBoard{})) << runner.LastError();
  EXPECT_LT(runner.LastRunMs(), 600u);
}

// The program runs until the fifth pump lets it go, so the pump must have run between the
// slices of its wait however slow the machine is; and the pumps are as many as the slices
// of about 100 ms that the wait took, not a busy loop.
TEST_F(Runner, PumpRunsBetweenSlicesOfALongWait) {
  const std::string program = folder.AddContestant("gate.exe");
  TZolvaApp runner(program);
  constexpr int PumpsBeforeTheGo = 5;
  int pumps = 0;
  runner.ProcessMessages = [&] {
    if (++pumps == PumpsBeforeTheGo) folder.Write("gate.exe.go", "go");
  };
  EXPECT_TRUE(runner.MakeMove(1, TBoard{})) << runner.LastError();
  EXPECT_GE(pumps, PumpsBeforeTheGo);
  // Every slice but the last lasted the whole slice.
  EXPECT_LE(pumps, static_cast<int>(runner.LastRunMs() / WaitSliceMs) + 2) << runner.LastRunMs();
}

struct TimeLimitCase {
  const char* Name;
  const char* Program;
  int TextId;  // 0: the move is accepted
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const TimeLimitCase& c, std::ostream* out) { *out << c.Name; }

class TimeLimit : public ::testing::TestWithParam<TimeLimitCase> {
 protected:
  void SetUp() override { FillTextTable(); }
};

// The 3000 ms limit from both sides, each far enough from it that slow machines agree.
TEST_P(TimeLimit, MoveQuery) {
  const TimeLimitCase& c = GetParam();
  TempFolder folder;
  TZolvaApp runner(folder.AddContestant(c.Program));
  EXPECT_EQ(runner.MakeMove(1, TBoard{}), c.TextId == 0) << runner.LastError();
  EXPECT_EQ(runner.LastError(), c.TextId ? LangText(c.TextId) : "");
  EXPECT_EQ(runner.TimedOut(), c.TextId != 0);
}

#ifdef _WIN32
// Under Wine, starting a program takes a good part of a second on a loaded machine.
constexpr TimeLimitCase AnswerInTime{"AnswerAfter2000ms", "slow2000.exe", 0};
#else
constexpr TimeLimitCase AnswerInTime{"AnswerAfter2500ms", "slow2500.exe", 0};
#endif

INSTANTIATE_TEST_SUITE_P(BothSides, TimeLimit,
                         ::testing::Values(AnswerInTime,
                                           TimeLimitCase{"AnswerAfter3500ms", "slow3500.exe", 36}),
                         [](const auto& info) { return std::string(info.param.Name); });

#ifndef _WIN32
// The windows' event wait polls a pidfd: POSIX only.

// Hands out the system's processes but no descriptor to wait on, as on a platform without one.
class NoDescriptorLauncher final : public ForwardingLauncher {};

// One query with WaitServingEvents set, and how it must end.
struct EventWaitCase {
  const char* Name;
  const char* Program;
  bool WithDescriptor;
  // Counts calls of WaitServingEvents from 1, so 0 never matches.
  int AbortOnCall;  // 0: never
  int HoldFirstMs;  // a modal box opened in the first wait; 0: none
  bool Succeeds;
  int TextId;  // 0: no text
  bool TimedOut;
};

const EventWaitCase EventWaitCases[] = {
    {"InstantAnswer", "left.exe", true, 0, 0, true, 0, false},
    {"InstantAnswerWithoutDescriptor", "left.exe", false, 0, 0, true, 0, false},
    {"AnswerJustWithinTheLimit", "slow2800.exe", true, 0, 0, true, 0, false},
    {"NeverExits", "hangmove.exe", true, 0, 0, false, 36, true},
    {"NeverExitsWithoutDescriptor", "hangmove.exe", false, 0, 0, false, 36, true},
    {"AbortEndsTheWait", "hangmove.exe", true, 2, 0, false, 0, true},
    {"EndedWhileAModalBoxHeldTheWaitUp", "slow150.exe", true, 0, 3200, true, 0, false},
};

void PrintTo(const EventWaitCase& c, std::ostream* out) { *out << c.Name; }

// Runner is already a Test, so only the parameter interface is added; TestWithParam would bring in
// a second Test base.
class EventWait : public Runner, public ::testing::WithParamInterface<EventWaitCase> {};

// The event wait of a window, without the windows: the descriptor polled, or a sleep
// when there is none, for at most the time given and not at all once stopped.
TEST_P(EventWait, ReplacesTheSlices) {
  const EventWaitCase& c = GetParam();
  {
    std::shared_ptr<IProcessLauncher> launcher =
        c.WithDescriptor ? SystemProcessLauncher() : std::make_shared<NoDescriptorLauncher>();
    TZolvaApp runner(folder.AddContestant(c.Program), launcher);
    int calls = 0, pumps = 0, descriptorsMissing = 0;
    std::uint32_t longest = 0, shortest = ~0u;
    runner.ProcessMessages = [&] { ++pumps; };
    runner.WaitServingEvents = [&](int descriptor, std::uint32_t ms, const bool& stop) {
      ++calls;
      descriptorsMissing += descriptor < 0;
      longest = std::max(longest, ms);
      shortest = std::min(shortest, ms);
      if (calls == c.AbortOnCall) {
        EXPECT_TRUE(runner.Abort());
      }
      if (calls == 1 && c.HoldFirstMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(c.HoldFirstMs));
      if (stop) return;
      if (descriptor < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
      }
      pollfd ended{descriptor, POLLIN, 0};
      ::poll(&ended, 1, static_cast<int>(ms));
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runner.MakeMove(1, TBoard{}), c.Succeeds) << runner.LastError();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(runner.LastError(), c.TextId ? LangText(c.TextId) : "");
    EXPECT_EQ(runner.TimedOut(), c.TimedOut);
    EXPECT_EQ(runner.Aborted(), c.AbortOnCall != 0);
    if (c.AbortOnCall) {
      EXPECT_EQ(calls, c.AbortOnCall);
    }
    EXPECT_EQ(pumps, 0);
    EXPECT_EQ(descriptorsMissing, c.WithDescriptor ? 0 : calls);
    const std::uint32_t slice = c.WithDescriptor ? WaitSliceMs : PollSliceMs;
    EXPECT_EQ(longest, slice);
    EXPECT_EQ(shortest, slice);
    if (c.TimedOut && !c.AbortOnCall) {
      EXPECT_GE(took, std::chrono::milliseconds(ContestantTimeLimitMs));
    }
    ExpectNoChildren();
  }
}

INSTANTIATE_TEST_SUITE_P(Runner, EventWait, ::testing::ValuesIn(EventWaitCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Runner, SystemLauncherGivesADescriptorThatSignalsTheEnd) {
  const std::shared_ptr<IProcessLauncher> launcher = SystemProcessLauncher();
  const IProcessLauncher::Handle process =
      launcher->Start(folder.AddContestant("slow200.exe"), "", false, folder.Path());
  ASSERT_NE(process, IProcessLauncher::NoProcess);
  const int descriptor = launcher->EndDescriptor(process);
  ASSERT_GE(descriptor, 0);
  pollfd ended{descriptor, POLLIN, 0};
  EXPECT_EQ(::poll(&ended, 1, 0), 0);  // still running
  // The program ends after about 200 ms; 5000 is only a ceiling for slow machines.
  EXPECT_EQ(::poll(&ended, 1, 5000), 1);
  // A wait of 0 ms must already report the end once the descriptor has signalled it.
  EXPECT_EQ(launcher->Wait(process, 0), IProcessLauncher::WaitResult::Ended);
  launcher->Close(process);
  EXPECT_EQ(launcher->EndDescriptor(process), -1);
  ExpectNoChildren();
}

#endif

}  // namespace
}  // namespace zolva

namespace zolva {
namespace {

struct ReasonCase {
  const char* Name;
  const char* Program;
  std::string Reason;  // FailureReason after a move query
};

// The kit's words beside a failure text: only where it knows more than the text says.
TEST(RunnerReasons, FailureReasonSaysHowAProgramEndedWithoutAnAnswer) {
  FillTextTable();
  const ReasonCase cases[] = {
      {"Legal", "left.exe", ""},
      {"ExitsWithoutAnswer", "nofile.exe", "exited with status 0, nothing written"},
#ifndef _WIN32
      {"Aborts", "crash.exe", "killed by SIGABRT, nothing written"},
#endif
      {"IllegalAnswer", "same.exe", ""},
  };
  for (const ReasonCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    TZolvaApp runner(folder.AddContestant(c.Program));
    runner.MakeMove(1, TBoard{});
    EXPECT_EQ(runner.FailureReason(), c.Reason);
  }
}

#ifndef _WIN32
TEST(RunnerReasons, FailureReasonOfAProgramThatDidNotStart) {
  FillTextTable();
  TempFolder folder;
  folder.Write("bob.exe", "#!/bin/sh\n");
  TZolvaApp runner(folder.File("bob.exe"));
  EXPECT_FALSE(runner.MakeMove(1, TBoard{}));
  EXPECT_EQ(runner.LastError(), LangText(35));
  EXPECT_EQ(runner.FailureReason(), "not executable: chmod +x bob.exe");
  // A later query that works leaves no reason behind.
  ::chmod(folder.File("bob.exe").c_str(), 0755);
  EXPECT_FALSE(runner.QueryAuthor());
  EXPECT_EQ(runner.FailureReason(), "exited with status 0, nothing written");
  runner.SetProgram(folder.AddContestant("left.exe", "Ann"));
  EXPECT_TRUE(runner.QueryAuthor());
  EXPECT_EQ(runner.FailureReason(), "");
}
#endif

}  // namespace
}  // namespace zolva
