// What only Windows has: drive letters and backslashes in program paths, file names in
// any case, and children that try to leave the contestant's job.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "TempFolder.h"
#include "WindowsEscapes.h"
#include "zolva/Sandbox.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

using testing::TempFolder;

struct SplitCase {
  const char* Path;
  const char* Dir;
  const char* Name;
};

TEST(WindowsProgramPath, SplitsAtBackslashSlashAndColon) {
  const SplitCase cases[] = {
      {"C:\\Cup\\Entries\\left.exe", "C:\\Cup\\Entries\\", "left.exe"},
      {"C:/Cup/left.exe", "C:/Cup/", "left.exe"},
      {"C:\\Cup/mixed\\left.exe", "C:\\Cup/mixed\\", "left.exe"},
      {"C:left.exe", "C:", "left.exe"},
      {"\\\\server\\share\\left.exe", "\\\\server\\share\\", "left.exe"},
      {"left.exe", "", "left.exe"},
      {"C:\\Cup\\", "C:\\Cup\\", ""},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.Path);
    const TProgramPathParts parts = SplitProgramPath(c.Path);
    EXPECT_EQ(parts.Dir, c.Dir);
    EXPECT_EQ(parts.Name, c.Name);
  }
}

class WindowsRunner : public ::testing::Test {
 protected:
  void SetUp() override { FillTextTable(); }
  TempFolder folder;
};

TEST_F(WindowsRunner, ProgramPathWithForwardSlashesPlays) {
  std::string path = folder.AddContestant("left.exe");
  for (char& c : path)
    if (c == '\\') c = '/';
  TZolvaApp runner(path);
  EXPECT_EQ(runner.ProgramName(), "left.exe");
  EXPECT_TRUE(runner.MakeMove(1, TBoard{})) << runner.LastError();
}

TEST_F(WindowsRunner, NamesInAnyCaseAreTheSameFile) {
  folder.AddContestant("lower.exe");
  // The program is named in capitals, and answers in "zolva.val".
  const std::string path = folder.Path() + "LOWER.EXE";
  TZolvaApp runner(path);
  ASSERT_EQ(runner.ProgramPath(), path);
  EXPECT_EQ(runner.ProgramName(), "LOWER.EXE");
  TBoard expected;
  expected.At(5, 0) = 1;
  ASSERT_TRUE(runner.MakeMove(1, TBoard{})) << runner.LastError();
  EXPECT_EQ(runner.ResultBoard(), expected);
}

TEST_F(WindowsRunner, ChildrenLeaveNothingAfterTheQuery) {
  for (const testing::EscapeCase& c : testing::WindowsEscapeCases) {
    SCOPED_TRACE(c.How);
    TempFolder own;
    TZolvaApp runner(own.AddContestant(c.Program));
    ASSERT_TRUE(runner.MakeMove(1, TBoard{})) << runner.LastError();
    const std::string answer = own.Read("ZOLVA.VAL");
    // The child would have written its mark (or a junk answer) 300 ms after its start.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_FALSE(own.Exists("ESCAPED.MARK"));
    EXPECT_EQ(own.Read("ZOLVA.VAL"), answer);
  }
}

// The job's memory limit: a program that grabs 4 GiB is stopped and the limit named, one
// that stays below it plays.
TEST_F(WindowsRunner, JobHoldsTheMemoryLimit) {
  // Measured under Wine 8: a process in the job is told of no memory limit on it.
  if (GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version"))
    GTEST_SKIP() << "Wine keeps no memory limit of a job";
  struct Case {
    const char* Program;
    bool Plays;
  };
  TSandboxSettings settings;
  settings.MemoryBytes = 256ull << 20;
  for (const Case& c : {Case{"hog.exe", false}, Case{"left.exe", true}}) {
    SCOPED_TRACE(c.Program);
    TZolvaApp runner(folder.AddContestant(c.Program), ContestantLauncher(settings));
    EXPECT_EQ(runner.MakeMove(1, TBoard{}), c.Plays) << runner.LastError();
    EXPECT_EQ(runner.LastError(), c.Plays ? "" : LangText(37));
    EXPECT_EQ(runner.LastLimit(), c.Plays ? "" : "the memory limit (256 MiB)");
  }
}

}  // namespace
}  // namespace zolva
