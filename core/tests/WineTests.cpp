// Windows contestants on Linux: how each kind of file is started or refused, and Windows
// programs played through Wine, contained like any other contestant.

#include <gtest/gtest.h>
#include <sys/personality.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "WindowsEscapes.h"
#include "zolva/ProgramFormat.h"
#include "zolva/Sandbox.h"
#include "zolva/WineHost.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

using testing::TempFolder;

// Writes the low byte first, as Windows headers store numbers: Little(0x8664, 2) gives the bytes
// 64 86.
std::string Little(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xff);
  return out;
}

// An MZ header whose new-header offset is `offset`, followed at that offset by `header`.
std::string Mz(std::uint32_t offset, const std::string& header) {
  // The DOS header is 64 bytes long, and its last four, at 0x3c, hold the offset of the new
  // header.
  std::string bytes(64, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes.replace(0x3c, 4, Little(offset, 4));
  // Zeros fill the gap so that the header lands exactly at its offset: for 0x80 the 64 bytes grow
  // to 128. An offset inside the first 64 bytes adds nothing, and the header then simply follows
  // them.
  if (offset >= bytes.size()) bytes.resize(offset, '\0');
  return bytes + header;
}

// The signature and a 20-byte file header in which only the machine is set: 4 + 2 + 18 = 24 bytes.
// The length 4 is given because the signature contains zero bytes, at which a plain C string would
// end.
std::string Pe(std::uint16_t machine) {
  return std::string("PE\0\0", 4) + Little(machine, 2) + std::string(18, '\0');
}

// The last field is Has32Bit: this install runs 64-bit programs only, the next one both kinds.
const TWineInstall Wine64{"/usr/bin/wine", "/usr/bin/wineserver", "/usr/bin/wineboot", false};
const TWineInstall WineBoth{"/usr/bin/wine", "/usr/bin/wineserver", "/usr/bin/wineboot", true};
// An empty Wine path is what marks Wine as not installed.
const TWineInstall NoWine{};
const std::string Refused32 = "a 32-bit Windows program: 32-bit Wine is not installed";

// The first bytes of a program file, the format they must be taken for, and the launch planned for
// it under a given install.
struct HeaderCase {
  const char* Name;
  std::string Bytes;
  ProgramFormat Format;
  // A reference, so the install must outlive the case; the table uses the constants above.
  const TWineInstall& Wine;
  bool ThroughWine;     // started as `wine <path>`; else as itself unless refused
  std::string Refusal;  // non-empty: not started at all
};

// The installs are made up, so the table gives the same result whether or not Wine is present. The
// damaged files matter most: an offset past the end, or a PE header cut before its machine number
// is complete, counts as Dos and is refused. The header at 0x20000 shows that the offset is
// followed well beyond the start of the file.
TEST(ProgramFiles, HeaderDecidesHowTheProgramIsStarted) {
  const HeaderCase cases[] = {
      {"Elf",
       "\x7f"
       "ELF\x02\x01\x01" +
           std::string(57, '\0'),
       ProgramFormat::Other, Wine64, false, ""},
      {"Script", "#!/bin/sh\necho hi\n", ProgramFormat::Other, Wine64, false, ""},
      {"Pe32Plus", Mz(0x80, Pe(0x8664)), ProgramFormat::Windows64, Wine64, true, ""},
      {"Pe32PlusWithoutWine", Mz(0x80, Pe(0x8664)), ProgramFormat::Windows64, NoWine, false,
       "Wine is not installed"},
      {"Pe32", Mz(0x80, Pe(0x14c)), ProgramFormat::Windows32, Wine64, false, Refused32},
      {"Pe32With32BitWine", Mz(0x80, Pe(0x14c)), ProgramFormat::Windows32, WineBoth, true, ""},
      {"Pe32WithoutWine", Mz(0x80, Pe(0x14c)), ProgramFormat::Windows32, NoWine, false,
       "Wine is not installed"},
      {"PeForArm64", Mz(0x80, Pe(0xaa64)), ProgramFormat::WindowsOther, WineBoth, false,
       "a Windows program for a processor other than x86"},
      {"DosMz", Mz(0, "") + "\xb4\x4c\xcd\x21", ProgramFormat::Dos, WineBoth, false,
       "a DOS program, or a Windows program cut short: these are not run"},
      {"Ne", Mz(0x80, "NE\x05\x0a"), ProgramFormat::Windows16, WineBoth, false,
       "a 16-bit Windows program: these are not run"},
      {"TruncatedMz", "MZ\x90\0", ProgramFormat::Dos, WineBoth, false,
       "a DOS program, or a Windows program cut short: these are not run"},
      {"MzPointingPastTheEnd", Mz(0x1000, "").substr(0, 64), ProgramFormat::Dos, WineBoth, false,
       "a DOS program, or a Windows program cut short: these are not run"},
      {"PeCutBeforeItsMachine", Mz(0x80, std::string("PE\0\0\x64", 5)), ProgramFormat::Dos,
       WineBoth, false, "a DOS program, or a Windows program cut short: these are not run"},
      {"PeAtALargeOffset", Mz(0x20000, Pe(0x8664)), ProgramFormat::Windows64, Wine64, true, ""},
      {"Empty", "", ProgramFormat::Other, Wine64, false, ""},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    folder.Write("program.exe", c.Bytes);
    const std::string path = folder.File("program.exe");
    EXPECT_EQ(ProgramFormatOf(c.Bytes), c.Format);
    // Reading from the disk must agree with judging the same bytes in memory.
    EXPECT_EQ(ReadProgramFormat(path), c.Format);
    // Takes the expected format, not the detected one, so a wrong detection does not also upset
    // the checks of the plan.
    const TLaunchPlan plan = PlanLaunch(c.Format, path, c.Wine);
    EXPECT_EQ(plan.Refusal, c.Refusal);
    EXPECT_EQ(plan.ThroughWine, c.ThroughWine);
    if (!c.Refusal.empty()) {
      // A refused program gets no command line at all, so there is nothing that could be started.
      EXPECT_TRUE(plan.Argv.empty());
    } else if (c.ThroughWine) {
      EXPECT_EQ(plan.Argv, (std::vector<std::string>{c.Wine.Wine, path}));
    } else {
      EXPECT_EQ(plan.Argv, std::vector<std::string>{path});
    }
  }
}

// The user's own Wine settings against the kit's: the kit's quiet and its menu builder off
// always hold, the user's DLL overrides are kept after the kit's.
struct EnvironmentCase {
  const char* Name;
  const char* OwnDebug;      // nullptr: not set
  const char* OwnOverrides;  // nullptr: not set
  std::string Overrides;     // what a Wine program gets
};

const EnvironmentCase EnvironmentCases[] = {
    {"NothingOfTheUser", nullptr, nullptr, "winemenubuilder.exe=d"},
    {"OwnDebugIsReplaced", "+relay", nullptr, "winemenubuilder.exe=d"},
    {"OwnOverridesComeAfter", nullptr, "mscoree=d", "winemenubuilder.exe=d;mscoree=d"},
    {"Both", "warn+all", "mshtml=", "winemenubuilder.exe=d;mshtml="},
};

void SetOrUnset(const char* name, const char* value) {
  if (value)
    ::setenv(name, value, 1);
  else
    ::unsetenv(name);
}

TEST(WineEnvironment, KitSettingsWithTheUsersOwn) {
  const char* debug = std::getenv("WINEDEBUG");
  const char* overrides = std::getenv("WINEDLLOVERRIDES");
  const std::string savedDebug = debug ? debug : "", savedOverrides = overrides ? overrides : "";
  for (const EnvironmentCase& c : EnvironmentCases) {
    SCOPED_TRACE(c.Name);
    SetOrUnset("WINEDEBUG", c.OwnDebug);
    SetOrUnset("WINEDLLOVERRIDES", c.OwnOverrides);
    std::vector<std::string> wine;
    for (const std::string& entry : TWineHost::Shared().Environment())
      if (entry.rfind("WINE", 0) == 0) wine.push_back(entry);
    EXPECT_EQ(wine, (std::vector<std::string>{"WINEPREFIX=" + KitWinePrefix(), "WINEDEBUG=-all",
                                              "WINEDLLOVERRIDES=" + c.Overrides}));
  }
  SetOrUnset("WINEDEBUG", debug ? savedDebug.c_str() : nullptr);
  SetOrUnset("WINEDLLOVERRIDES", overrides ? savedOverrides.c_str() : nullptr);
}

TEST(ProgramFiles, RefusedWindowsProgramIsNotExecutedAndSaysWhy) {
  FillTextTable();
  if (TWineHost::Shared().Install().Has32Bit) GTEST_SKIP() << "32-bit Wine is installed here";
  TempFolder folder;
  folder.Write("old.exe", Mz(0x80, Pe(0x14c)));
  TZolvaApp runner(folder.File("old.exe"));
  EXPECT_FALSE(runner.MakeMove(1, TBoard{}));
  EXPECT_EQ(runner.LastError(), LangText(35));
  EXPECT_EQ(runner.StartRefusal(),
            TWineHost::Shared().Install().Wine.empty() ? "Wine is not installed" : Refused32);
  // A file the system refuses to start gets the kit's reason for that instead.
  folder.Write("text.exe", "no program at all\n");
  runner.SetProgram(folder.File("text.exe"));
  EXPECT_FALSE(runner.MakeMove(1, TBoard{}));
  EXPECT_EQ(runner.LastError(), LangText(35));
  EXPECT_EQ(runner.StartRefusal(), "not executable: chmod +x text.exe");
}

class WindowsContestant : public ::testing::Test {
 protected:
  // A skip in SetUp also keeps the test body from running, so the tests below can rely on Wine and
  // the fixture being there.
  void SetUp() override {
    FillTextTable();
    if (TWineHost::Shared().Install().Wine.empty()) GTEST_SKIP() << "Wine is not installed";
    if (testing::PeFixturePath().empty()) GTEST_SKIP() << "mingw-w64 did not build the fixture";
  }

  // Nothing of the contestant's may be left below us, however it started it.
  static void ExpectOnlyWineLeft() {
    // Wine's own processes may outlive a query, so the list need not be empty; each process left
    // must be one that the host knows as its own.
    for (pid_t pid : DescendantProcesses())
      EXPECT_TRUE(TWineHost::Shared().IsOwnProcess(pid)) << "process " << pid << " left";
  }

  TempFolder folder;
};

TEST_F(WindowsContestant, AnswersBothQueries) {
  TZolvaApp runner(folder.AddPeContestant("left.exe", "Wendy Windows"));
  ASSERT_TRUE(runner.QueryAuthor()) << runner.StartRefusal();
  EXPECT_EQ(runner.Author(), "Wendy Windows");
  TBoard expected;
  expected.At(5, 0) = 2;
  ASSERT_TRUE(runner.MakeMove(2, TBoard{})) << runner.LastError() << runner.StartRefusal();
  EXPECT_EQ(runner.ResultBoard(), expected);
  ExpectOnlyWineLeft();
}

// Wine's loader sits at a fixed address; a heap the kernel places at random after it can
// take the range Wine keeps for its shared data, and that start fails before the program
// runs. So Wine's processes start with the layout fixed, sandboxed or not.
TEST_F(WindowsContestant, RunsWithItsAddressLayoutFixed) {
  for (const bool sandboxed : {false, true}) {
    SCOPED_TRACE(sandboxed ? "sandboxed" : "unsandboxed");
    if (sandboxed && !SandboxUnavailableReason().empty()) {
      std::cout << "sandboxed not checked: " << SandboxUnavailableReason() << "\n";
      continue;
    }
    TSandboxSettings settings;
    settings.Enabled = sandboxed;
    TZolvaApp runner(folder.AddPeContestant("layout.exe"), ContestantLauncher(settings));
    ASSERT_TRUE(runner.QueryAuthor()) << runner.StartRefusal();
    ASSERT_FALSE(runner.Author().empty());
    EXPECT_NE(std::strtoul(runner.Author().c_str(), nullptr, 16) & ADDR_NO_RANDOMIZE, 0u)
        << runner.Author();
  }
}

TEST_F(WindowsContestant, StartsInItsOwnFolder) {
  // "blind" answers without reading the question, so only the folder can make it right.
  TZolvaApp runner(folder.AddPeContestant("blind.exe"));
  ASSERT_TRUE(runner.MakeMove(1, TBoard{})) << runner.LastError();
}

TEST_F(WindowsContestant, HangIsEndedAtTheTimeLimit) {
  TZolvaApp runner(folder.AddPeContestant("hangmove.exe"));
  // The first query prepares Wine, which the limit does not count.
  ASSERT_TRUE(runner.QueryAuthor());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(runner.MakeMove(1, TBoard{}));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(runner.LastError(), LangText(36));
  EXPECT_TRUE(runner.TimedOut());
  EXPECT_GE(took, std::chrono::milliseconds(3000));
  EXPECT_LE(took, std::chrono::milliseconds(3300));
  ExpectOnlyWineLeft();
}

TEST_F(WindowsContestant, ChildrenLeaveNothingAfterTheQuery) {
  for (const testing::EscapeCase& c : testing::WindowsEscapeCases) {
    SCOPED_TRACE(c.How);
    TempFolder own;
    TZolvaApp runner(own.AddPeContestant(c.Program));
    ASSERT_TRUE(runner.MakeMove(1, TBoard{})) << runner.LastError();
    const std::string answer = own.Read("ZOLVA.VAL");
    ExpectOnlyWineLeft();
    // The child would have written its mark (or a junk answer) 300 ms after its start.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_FALSE(own.Exists("ESCAPED.MARK"));
    EXPECT_EQ(own.Read("ZOLVA.VAL"), answer);
  }
}

}  // namespace
}  // namespace zolva
