/*
 * Checks how contestants enter the roster, how the runners get their waiting hooks, and how
 * COMPETITORS.CSV is written and read back. The fixture points a roster at a temporary folder and
 * records its events as text, so the tests can compare their order as well as the resulting state.
 * Enrolling a program starts it to ask for its author, so these tests run real programs and
 * exchange files with them. The last two tests call the author query and the line reader directly,
 * without a roster.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FileRights.h"
#include "TempFolder.h"
#include "zolva/Roster.h"
#include "zolva/Resume.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

using testing::TempFolder;

class Roster : public ::testing::Test {
 protected:
  void SetUp() override {
    FillTextTable();
    // File names given to AddItem and SaveCompetitors are resolved against this folder, so it has
    // to be set before the first of those calls.
    roster.Folder = folder.Path();
    roster.Events.RowAdded = [this](int id, const std::string& name) {
      events.push_back("add " + std::to_string(id) + " " + name);
    };
    roster.Events.AuthorSet = [this](int id, const std::string& author) {
      events.push_back("author " + std::to_string(id) + " " + author);
    };
    roster.Events.RowRemoved = [this](int id) { events.push_back("remove " + std::to_string(id)); };
    roster.Events.Cleared = [this] { events.push_back("clear"); };
  }

  TempFolder folder;
  TRoster roster;
  std::vector<std::string> events;
};

struct Offer {
  const char* Name;
  std::string FileName;
  // An author of "\r\n" is an answer with an empty first line, which counts as answered and gives
  // an empty name.
  std::string Author;  // "" : the fixture names itself
  bool Accepted;
  std::string ExpectedAuthor;
};

TEST_F(Roster, AddItemAcceptsWhoeverAnswersOneOfThreeInfoQueries) {
  const Offer offers[] = {
      {"AnswersAtOnce", "left-a.exe", "Ann", true, "Ann"},
      {"NeverAnswersIsRefused", "noinfo.exe", "Nobody", false, ""},
      {"AnswersOnTheThirdQuery", "third.exe", "Late Lou", true, "Late Lou"},
      {"WouldAnswerOnlyOnTheFourthQueryIsRefused", "try4.exe", "Later Liz", false, ""},
      {"EmptyAuthorLineIsAccepted", "empty-author.exe", "\r\n", true, ""},
      {"AuthorWithCommas", "left-b.exe", "Smith, J., PhD", true, "Smith, J., PhD"},
  };
  int expectedId = 0;
  for (const Offer& offer : offers) {
    SCOPED_TRACE(offer.Name);
    folder.AddContestant(offer.FileName, offer.Author);
    // Drops the events of the earlier offers, so each comparison sees just those of one AddItem.
    events.clear();
    EXPECT_EQ(roster.AddItem(offer.FileName), offer.Accepted);
    if (offer.Accepted) {
      // A refused program leaves no gap: the next accepted one takes its id.
      ++expectedId;
      EXPECT_EQ(roster.Author(expectedId), offer.ExpectedAuthor);
      EXPECT_EQ(roster.FileName(expectedId), offer.FileName);
      // ASSERT, because the next line follows the pointer.
      ASSERT_TRUE(roster.Players[expectedId]);
      EXPECT_EQ(roster.Players[expectedId]->ProgramPath(), folder.File(offer.FileName));
      EXPECT_EQ(events, (std::vector<std::string>{
                            "add " + std::to_string(expectedId) + " " + offer.FileName,
                            "author " + std::to_string(expectedId) + " " + offer.ExpectedAuthor}));
    } else {
      // The slot after the last accepted contestant was used for the attempt and must be empty
      // again.
      EXPECT_FALSE(roster.Players[expectedId + 1]);
      // The row appears before the program is asked, so a refusal shows as an add followed by a
      // remove, with no author event between them.
      EXPECT_EQ(events, (std::vector<std::string>{
                            "add " + std::to_string(expectedId + 1) + " " + offer.FileName,
                            "remove " + std::to_string(expectedId + 1)}));
    }
    EXPECT_EQ(roster.Count(), expectedId);
  }
  // Both counted their queries: three were needed, and no fourth was made.
  EXPECT_EQ(folder.Read("third.exe.count"), "3");
  EXPECT_EQ(folder.Read("try4.exe.count"), "3");
}

TEST_F(Roster, DirectoryNamedLikeAProgramIsRefused) {
  std::filesystem::create_directory(folder.File("x.exe"));
  EXPECT_FALSE(roster.AddItem("x.exe"));
  EXPECT_EQ(roster.Count(), 0);
}

TEST_F(Roster, FullRosterRefusesWithoutAsking) {
  folder.AddContestant("left.exe", "Ann");
  // The same program is enrolled again and again, so a file name need not be unique in the roster.
  for (int i = 0; i < MaxContestants; ++i) ASSERT_TRUE(roster.AddItem("left.exe"));
  events.clear();
  // A program that is started writes this answer file. It is removed after the successful
  // enrolments, so finding it again would mean that the refused call started one.
  std::filesystem::remove(folder.File("ZOLVA.VAL"));
  EXPECT_FALSE(roster.AddItem("left.exe"));
  EXPECT_EQ(roster.Count(), MaxContestants);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(folder.Exists("ZOLVA.VAL")) << "no program may have been started";
}

TEST_F(Roster, ClearItemsDestroysRunnersAndRows) {
  folder.AddContestant("left.exe", "Ann");
  ASSERT_TRUE(roster.AddItem("left.exe"));
  ASSERT_TRUE(roster.AddItem("left.exe"));
  roster.ClearItems();
  EXPECT_EQ(roster.Count(), 0);
  // Goes through the whole array and not just the two used slots: no runner may be left once the
  // count is 0.
  for (const auto& player : roster.Players) EXPECT_FALSE(player);
  EXPECT_EQ(events.back(), "clear");
}

TEST_F(Roster, InfoQueryFileErrorLeavesTheRosterAsItWasAndPropagates) {
  // A user who may override file modes could write to the folder in spite of the chmod calls
  // below, and the error under test would not occur.
  if (!testing::DropFileOverrideRights()) GTEST_SKIP() << "file modes cannot be made to bind";
  folder.AddContestant("left-a.exe", "Ann");
  folder.AddContestant("left-b.exe", "Bob");
  ASSERT_TRUE(roster.AddItem("left-a.exe"));
  // The first query left a question file behind, which a read-only folder still lets us replace.
  ::chmod(folder.File("ZOLVA.SIS").c_str(), 0444);
  ::chmod(folder.Path().c_str(), 0555);
  events.clear();
  // The question file cannot be written, so the query raises an error. The roster must take back
  // the new row and runner before the exception reaches the caller, which the three checks below
  // confirm.
  EXPECT_THROW(roster.AddItem("left-b.exe"), TInOutError);
  EXPECT_EQ(roster.Count(), 1);
  EXPECT_FALSE(roster.Players[2]);
  EXPECT_EQ(events, (std::vector<std::string>{"add 2 left-b.exe", "remove 2"}));
}

TEST_F(Roster, HookSetAfterTheLoadReachesEveryRunner) {
  folder.AddContestant("slow300.exe", "Sid");
  ASSERT_TRUE(roster.AddItem("slow300.exe"));
  int calls = 0;
  // Set after the program was enrolled. A runner that had copied the hook at that time would still
  // hold an empty one, so the calls show that it looks the hook up when it waits.
  roster.ProcessMessages = [&] { ++calls; };
  EXPECT_TRUE(roster.Player(1).MakeMove(1, TBoard{}));
  EXPECT_GE(calls, 2) << "the wait is cut into 100 ms slices";
}

// Player 1 is enrolled before the event wait is set and player 2 after it, so the two wait in
// different ways within one roster.
TEST_F(Roster, EventWaitReachesTheRunnersEnrolledAfterIt) {
  folder.AddContestant("slow300-a.exe", "Ann");
  folder.AddContestant("left-b.exe", "Bob");
  ASSERT_TRUE(roster.AddItem("left-b.exe"));
  int waits = 0, pumps = 0;
  roster.ProcessMessages = [&] { ++pumps; };
  roster.WaitServingEvents = [&](int, std::uint32_t ms, const bool&) {
    ++waits;
    // The hook takes over the waiting itself, so it has to let the time pass; returning at once
    // would turn the wait into a busy loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  };
  ASSERT_TRUE(roster.AddItem("slow300-a.exe"));
  // The author query of player 2 already goes through the hook. Its share is noted here so that
  // the waits of the move can be told apart.
  const int infoWaits = waits;
  EXPECT_GE(infoWaits, 1);
  EXPECT_TRUE(roster.Player(2).MakeMove(1, TBoard{}));
  EXPECT_GT(waits, infoWaits);
  // Checked before player 1 moves, because that move does call ProcessMessages.
  EXPECT_EQ(pumps, 0);
  // The runner enrolled before keeps its slices and the pump between them.
  EXPECT_TRUE(roster.Player(1).MakeMove(1, TBoard{}));
  EXPECT_GE(pumps, 1);
}

struct CompetitorsCase {
  const char* Name;
  bool WithTotals;
  std::string Expected;
};

TEST_F(Roster, SaveCompetitorsWritesOneLinePerContestant) {
  folder.AddContestant("left-a.exe", "Ann");
  folder.AddContestant("left-b.exe", "Smith, J.");
  folder.AddContestant("left-c.exe", "\r\n");
  for (const char* name : {"left-a.exe", "left-b.exe", "left-c.exe"})
    ASSERT_TRUE(roster.AddItem(name));
  roster.Totals[1] = 12;
  // A total of 0 is still written as ",0", so a line with totals always has its last field.
  roster.Totals[2] = 0;
  roster.Totals[3] = 7;
  const CompetitorsCase cases[] = {
      {"WithoutTotals", false, "1,Ann,left-a.exe\r\n2,Smith, J.,left-b.exe\r\n3,,left-c.exe\r\n"},
      {"WithTotals", true,
       "1,Ann,left-a.exe,12\r\n2,Smith, J.,left-b.exe,0\r\n3,,left-c.exe,7\r\n"},
  };
  for (const CompetitorsCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Written into Folder whatever the current directory is.
    ASSERT_EQ(::chdir("/"), 0);
    roster.SaveCompetitors(CompetitorsFileName, c.WithTotals);
    EXPECT_EQ(folder.Read(CompetitorsFileName), c.Expected);
  }
}

// Saving replaces the file even when there is nothing to write, so no lines of an earlier roster
// survive.
TEST_F(Roster, EmptyRosterSavesAnEmptyFile) {
  folder.Write(CompetitorsFileName, "old contents\r\n");
  roster.SaveCompetitors(CompetitorsFileName, true);
  EXPECT_TRUE(folder.Exists(CompetitorsFileName));
  EXPECT_EQ(folder.Read(CompetitorsFileName), "");
}

struct SaveFailure {
  const char* Name;
  std::function<void(TempFolder&, TRoster&)> Break;
};

TEST_F(Roster, SaveCompetitorsFileErrorsRaise) {
  const SaveFailure cases[] = {
      {"FolderGone", [](TempFolder&, TRoster& r) { r.Folder = "/nonexistent-zolva-folder/"; }},
      {"NameTakenByAFolder",
       [](TempFolder& f, TRoster&) {
         std::filesystem::create_directory(f.File(CompetitorsFileName));
       }},
  };
  for (const SaveFailure& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case breaks a folder and a roster of its own, so the damage of one does not reach the
    // next or the fixture.
    TempFolder own;
    TRoster fresh;
    fresh.Folder = own.Path();
    c.Break(own, fresh);
    EXPECT_THROW(fresh.SaveCompetitors(CompetitorsFileName, false), TInOutError);
  }
}

// The three tries: the answered one's number, 0 after three unanswered, and fewer when
// the caller ends the asking.
TEST(AskAuthor, TriesUntilAnsweredOrTold) {
  // This test has no fixture to fill the table for it.
  FillTextTable();
  struct Case {
    const char* Program;
    bool GoOn;
    int Result;
    int Tries;
  };
  for (const Case& c : {Case{"left.exe", true, 1, 1}, Case{"noinfo.exe", true, 0, AuthorQueryTries},
                        Case{"noinfo.exe", false, 0, 1}}) {
    SCOPED_TRACE(std::string(c.Program) + (c.GoOn ? "" : " told to stop"));
    TempFolder folder;
    TZolvaApp runner(folder.AddContestant(c.Program));
    int tries = 0;
    EXPECT_EQ(AskAuthor(runner,
                        [&] {
                          // Counts the calls of the callback. It is called once even for a program
                          // that answers at once, and returning false ends the asking after the
                          // first unanswered try.
                          ++tries;
                          return c.GoOn;
                        }),
              c.Result);
    EXPECT_EQ(tries, c.Tries);
  }
}

// The id and the file name are known beforehand and fix both ends of the line; what lies between
// them is the author. From "12,Bob, Jr.,b.exe" the start "12," and the end ",b.exe" are taken off,
// which leaves "Bob, Jr.". A total may follow the file name, but other text may not.
TEST(ReadCompetitorsLine, IdAndAuthorOfTheFilesLine) {
  struct Case {
    const char* Line;
    int Id;
    const char* File;
    bool Found;
    const char* Author;
  };
  const Case cases[] = {
      {"1,Ann,a.exe", 1, "a.exe", true, "Ann"},
      {"12,Bob, Jr.,b.exe", 12, "b.exe", true, "Bob, Jr."},  // a comma in the author
      {"3,,c.exe", 3, "c.exe", true, ""},
      {"2,Ann,a.exe,7", 2, "a.exe", true, "Ann"},  // with its total
      {"2,Ann,a.exe", 1, "a.exe", false, ""},      // another id
      {"1,Ann,a.exe", 1, "b.exe", false, ""},
      {"1,a.exe", 1, "a.exe", false, ""},  // no author field: one comma only
      {",Ann,a.exe", 1, "a.exe", false, ""},
      {"x1,Ann,a.exe", 1, "a.exe", false, ""},
      {"1,Ann,xa.exe", 1, "a.exe", false, ""},
      {"1,Ann,a.exe junk", 1, "a.exe", false, ""},
      {"", 1, "a.exe", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    const auto read = ReadCompetitorsLine(c.Line, c.Id, c.File);
    // ASSERT makes sure the result agrees with Found, so the cases skipped below are those that
    // expect no line.
    ASSERT_EQ(read.has_value(), c.Found);
    if (!read) continue;
    EXPECT_EQ(read->Id, c.Id);
    EXPECT_EQ(read->Author, c.Author);
  }
}

}  // namespace
}  // namespace zolva
