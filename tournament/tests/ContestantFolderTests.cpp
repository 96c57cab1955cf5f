/*
 * Checks how a folder of programs becomes a roster, a results table and a competitors file. The
 * listing tests compare returned names and paths; the load tests fill a temporary folder, call
 * LoadContestants and compare its result or error, the roster and the competitors file.
 * LoadRecorder turns the load's hook calls into strings, so a test can compare their order as one
 * vector. The Load fixture calls FillTextTable before each test, ahead of the loads whose messages
 * are compared word for word.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileRights.h"
#include "TempFolder.h"
#include "zolva/ContestantFolder.h"
#include "zolva/ResultsTable.h"
#include "zolva/Roster.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

using testing::TempFolder;

// The suffix matches in either case and a directory counts like a file, so dir.exe is listed.
// "exe" has no dot and "a.exe.bak" ends in something else, so both drop out.
TEST(ContestantEntries, EveryKindOfEntryEndingInExeInByteOrder) {
  TempFolder folder;
  for (const char* name : {"b.exe", "B.EXE", "a.Exe", ".hidden.exe", "\xc3\xa9t\xc3\xa9.exe",
                           "notes.txt", "exe", "a.exe.bak", "x.exe.author", ".exe"})
    folder.Write(name, "");
  std::filesystem::create_directory(folder.File("dir.exe"));
  std::filesystem::create_directory(folder.File("plain-dir"));
  // std::string compares bytes as unsigned: '.' (0x2E) comes before 'B' (0x42), 'B' before 'a'
  // (0x61), and 0xC3 after every ASCII letter.
  std::vector<std::string> expected = {".exe",    ".hidden.exe",          "B.EXE", "a.Exe", "b.exe",
                                       "dir.exe", "\xc3\xa9t\xc3\xa9.exe"};
#ifdef _WIN32
  // Both spellings are one file there, which keeps the name it was created with.
  std::erase(expected, "B.EXE");
#endif
  EXPECT_EQ(ListContestantEntries(folder.Path()), expected);
}

TEST(ContestantEntries, MissingFolderListsNothing) {
  EXPECT_TRUE(ListContestantEntries("/nonexistent-zolva-folder/").empty());
}

TEST(ContestantEntries, TrailingSeparatorAddedOnce) {
#ifdef _WIN32
  EXPECT_EQ(WithTrailingSeparator("C:\\a\\b"), "C:\\a\\b\\");
  EXPECT_EQ(WithTrailingSeparator("C:\\a\\b\\"), "C:\\a\\b\\");
  EXPECT_EQ(WithTrailingSeparator("C:/a/b/"), "C:/a/b/");
  return;
#endif
  EXPECT_EQ(WithTrailingSeparator("/a/b"), "/a/b/");
  EXPECT_EQ(WithTrailingSeparator("/a/b/"), "/a/b/");
  EXPECT_EQ(WithTrailingSeparator("/"), "/");
}

// Records what the load asks of its window, in order.
struct LoadRecorder {
  std::vector<std::string> Calls;
  // The lambdas capture this, so the recorder must stay in place and outlive the hooks it hands
  // out.
  TLoadHooks Hooks() {
    TLoadHooks hooks;
    hooks.SetStatus = [this](const std::string& text) { Calls.push_back("status " + text); };
    hooks.ShowRoster = [this] { Calls.push_back("show roster"); };
    hooks.HideRoster = [this] { Calls.push_back("hide roster"); };
    hooks.HideResults = [this] { Calls.push_back("hide results"); };
    hooks.ShowMessage = [this](const TLoadMessage& m) {
      // Indexed by the number of the Box value, so these names must follow the order of that enum;
      // a value above 2 would read past the array.
      static const char* boxes[] = {"too many", "refused", "no one"};
      Calls.push_back(std::string("box ") + boxes[static_cast<int>(m.Box)] + " [" + m.Caption +
                      "] " + m.Text);
    };
    return hooks;
  }
};

const std::string Refused(const std::string& name) {
  return "box refused [Note] Program " + name +
         " didn't provide author's name and will not be qualified for the tournament";
}

// Pads to two digits so that byte order equals number order: 7 gives left-07.exe, which sorts
// before left-10.exe. Above 99 the subtraction wraps round and the string constructor throws.
std::string Numbered(int i) {
  std::string digits = std::to_string(i);
  return "left-" + std::string(2 - digits.size(), '0') + digits + ".exe";
}

struct LoadCase {
  const char* Name;
  std::function<void(TempFolder&)> Fill;
  TLoadResult Result;
  int Count;
  std::vector<std::string> Calls;
  const char* Competitors;  // nullptr: not written
};

class Load : public ::testing::Test {
 protected:
  void SetUp() override { FillTextTable(); }
};

TEST_F(Load, FollowsTheFolderStepByStep) {
  const std::string start = "status Initializing contestants...";
  const std::string ready = "status Click \"Start Tournament\" to begin...";
  const LoadCase cases[] = {
      {"RefusedProgramBetweenTwo",
       [](TempFolder& f) {
         f.AddContestant("left-a.exe", "Ann");
         f.AddContestant("noinfo.exe");
         // The refused entry before it uses up no id, so this one gets 2. Its author's comma is
         // written to the file unquoted.
         f.AddContestant("third.exe", "Tom, T.");
         // A directory passes the listing and is then refused like a program without an author.
         std::filesystem::create_directory(f.File("x.exe"));
       },
       TLoadResult::Loaded,
       2,
       {start, "show roster", Refused("noinfo.exe"), Refused("x.exe"), ready},
       "1,Ann,left-a.exe\r\n2,Tom, T.,third.exe\r\n"},
      {"EmptyFolder",
       [](TempFolder&) {},
       TLoadResult::Empty,
       0,
       {start, "show roster", "box no one [Noone to compete!] No programs to compete found!",
        "hide roster", "hide results"},
       ""},
      {"OnlyRefusedEntries",
       [](TempFolder& f) { std::filesystem::create_directory(f.File("x.exe")); },
       TLoadResult::Empty,
       0,
       {start, "show roster", Refused("x.exe"),
        "box no one [Noone to compete!] No programs to compete found!", "hide roster",
        "hide results"},
       ""},
      {"ThirtyAllAnswer",
       [](TempFolder& f) {
         for (int i = 1; i <= 30; ++i) f.AddContestant(Numbered(i), "A" + std::to_string(i));
       },
       TLoadResult::Loaded,
       30,
       {start, "show roster", ready},
       nullptr},
      {"ThirtyOneWithTheRefusedFirst",
       [](TempFolder& f) {
         // Thirty-one entries still load, because the limit counts accepted contestants and not
         // names in the folder.
         f.Write("a-refused.exe", "");  // not even a program
         for (int i = 1; i <= 30; ++i) f.AddContestant(Numbered(i), "A" + std::to_string(i));
       },
       TLoadResult::Loaded,
       30,
       {start, "show roster", Refused("a-refused.exe"), ready},
       nullptr},
      {"ThirtyOneWithTheRefusedLast",
       [](TempFolder& f) {
         for (int i = 1; i <= 30; ++i) f.AddContestant(Numbered(i), "A" + std::to_string(i));
         // Here the thirty places are taken before this entry is reached, so the load gives up
         // without refusing it first: the expected calls hold no refusal box.
         f.AddContestant("noinfo.exe");
       },
       TLoadResult::TooMany,
       0,
       {start, "show roster",
        "box too many [Error] Cannot have more than 30 participants in tournament!", "hide roster"},
       nullptr},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    c.Fill(folder);
    TRoster roster;
    TResultsTable table;
    LoadRecorder recorder;
    // The folder as a picker gives it, without its separator.
    std::string path = folder.Path();
    // Removing the separator makes the load put it back, which the check of roster.Folder below
    // confirms.
    path.pop_back();
    EXPECT_EQ(LoadContestants(roster, table, path, recorder.Hooks()), c.Result);
    EXPECT_EQ(roster.Folder, folder.Path());
    EXPECT_EQ(roster.Count(), c.Count);
    EXPECT_EQ(recorder.Calls, c.Calls);
    if (c.Competitors) {
      EXPECT_EQ(folder.Read(CompetitorsFileName), c.Competitors);
    }
    if (c.Result == TLoadResult::TooMany) {
      EXPECT_FALSE(folder.Exists(CompetitorsFileName));
    }
    // The table has one row more than there are contestants, for the header. With two loaded, the
    // last row's first cell is "2. Tom, T.".
    if (c.Result == TLoadResult::Loaded) {
      EXPECT_EQ(table.RowCount(), c.Count + 1);
      EXPECT_EQ(table.Cell(0, c.Count), std::to_string(c.Count) + ". " + roster.Author(c.Count));
    }
  }
}

TEST_F(Load, ThirtyLoadedInNameOrder) {
  TempFolder folder;
  for (int i = 30; i >= 1; --i) folder.AddContestant(Numbered(i), "A" + std::to_string(i));
  TRoster roster;
  TResultsTable table;
  ASSERT_EQ(LoadContestants(roster, table, folder.Path(), {}), TLoadResult::Loaded);
  std::string expected;
  for (int i = 1; i <= 30; ++i)
    expected += std::to_string(i) + ",A" + std::to_string(i) + "," + Numbered(i) + "\r\n";
  EXPECT_EQ(folder.Read(CompetitorsFileName), expected);
}

TEST_F(Load, NewLoadReplacesTheRosterAndShrinksTheTable) {
  TempFolder big, small;
  for (const char* name : {"left-a.exe", "left-b.exe", "left-c.exe"}) big.AddContestant(name, name);
  small.AddContestant("left-z.exe", "Zed");
  TRoster roster;
  TResultsTable table;
  ASSERT_EQ(LoadContestants(roster, table, big.Path(), {}), TLoadResult::Loaded);
  ASSERT_EQ(LoadContestants(roster, table, small.Path(), {}), TLoadResult::Loaded);
  EXPECT_EQ(roster.Count(), 1);
  // The slots past the new count must be emptied too, or players of the bigger folder would linger
  // there.
  EXPECT_FALSE(roster.Players[2]);
  EXPECT_EQ(table.ResultsText(), ",1,Total\r\n1. Zed,X,0\r\n");
}

TEST_F(Load, ReadOnlyFolderEndsTheLoadWithAFileError) {
  // When the suite runs as root, the rights stay dropped for tests that run later in the same
  // process.
  if (!testing::DropFileOverrideRights()) GTEST_SKIP() << "file modes cannot be made to bind";
  TempFolder folder;
  // The contestant must go in before the mode changes, since 0555 forbids new files in the folder.
  folder.AddContestant("left-a.exe", "Ann");
  ::chmod(folder.Path().c_str(), 0555);
  TRoster roster;
  TResultsTable table;
  LoadRecorder recorder;
  EXPECT_THROW(LoadContestants(roster, table, folder.Path(), recorder.Hooks()), TInOutError);
  EXPECT_EQ(roster.Count(), 0);
  EXPECT_FALSE(folder.Exists(CompetitorsFileName));
  // No refusal box appears: the folder's failure is not held against the contestant.
  EXPECT_EQ(recorder.Calls,
            (std::vector<std::string>{"status Initializing contestants...", "show roster"}));
}

TEST_F(Load, SaveFailureKeepsTheLoadedRoster) {
  TempFolder folder;
  folder.AddContestant("left-a.exe", "Ann");
  // A directory under the file's own name lets the contestant answer and makes only the save fail,
  // so unlike in a read-only folder the roster is already filled.
  std::filesystem::create_directory(folder.File(CompetitorsFileName));
  TRoster roster;
  TResultsTable table;
  LoadRecorder recorder;
  EXPECT_THROW(LoadContestants(roster, table, folder.Path(), recorder.Hooks()), TInOutError);
  EXPECT_EQ(roster.Count(), 1);
  EXPECT_EQ(table.RowCount(), InitialGridSize) << "the table is built only after the save";
  EXPECT_EQ(recorder.Calls,
            (std::vector<std::string>{"status Initializing contestants...", "show roster"}));
}

}  // namespace
}  // namespace zolva
