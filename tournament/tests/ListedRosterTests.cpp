/*
 * Checks LoadListedRoster on roster text handed over as a string, so no COMPETITORS.CSV is written
 * here. Each case gets a fresh folder holding just the files it names, and a new roster. The
 * contestants are then read back by id and compared as "author|file", or the call has to throw
 * with a message that holds the expected part.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "zolva/ListedRoster.h"

namespace zolva {
namespace {

using testing::TempFolder;

struct ListedCase {
  const char* Name;
  std::string Competitors;
  std::vector<std::string> Entries;  // files in the folder
  std::vector<std::string> Rows;     // "author|file" per contestant; empty: refused
  std::string Why;                   // a part of the refusal
};

// A run's COMPETITORS.CSV read back without the programs, commas and totals included.
TEST(ListedRoster, ReadsTheRunsRosterOrSaysWhatDoesNotFit) {
  // The lines differ only in their id, so the two cases that use it sit on either side of the
  // limit of 30, and a repeated file name is accepted.
  const auto many = [](int count) {
    std::string lines;
    for (int id = 1; id <= count; ++id) lines += std::to_string(id) + ",A,p.exe\r\n";
    return lines;
  };
  const ListedCase cases[] = {
      {"Plain", "1,Ann,a.exe\r\n2,Bob,b.EXE\r\n", {}, {"Ann|a.exe", "Bob|b.EXE"}, ""},
      {"WithTotals", "1,Ann,a.exe,9\r\n2,Bob,b.exe,0\r\n", {}, {"Ann|a.exe", "Bob|b.exe"}, ""},
      {"ACommaInTheAuthor", "1,Bob, Jr.,b.exe,4\r\n", {}, {"Bob, Jr.|b.exe"}, ""},
      {"ACommaInTheFileNameThatIsThere", "1,Ann,x,y.exe\r\n", {"x,y.exe"}, {"Ann|x,y.exe"}, ""},
      {"ACommaInTheFileNameThatIsNot", "1,Ann,x,y.exe\r\n", {}, {"Ann,x|y.exe"}, ""},
      {"AnAuthorEndingInExe", "1,I like .exe,a.exe\r\n", {}, {"I like .exe|a.exe"}, ""},
      {"Thirty", many(30), {}, std::vector<std::string>(30, "A|p.exe"), ""},
      {"ThirtyOne", many(31), {}, {}, "31 contestants, more than 30"},
      {"Empty", "", {}, {}, "lists no contestant"},
      {"OutOfOrder", "2,Ann,a.exe\r\n", {}, {}, "line 1 of COMPETITORS.CSV is not"},
      {"NoProgramFile", "1,Ann,a.txt\r\n", {}, {}, "line 1 of COMPETITORS.CSV is not"},
      {"CutShort", "1,Ann,a.exe\r\n2,Bo", {}, {}, "ends in an incomplete line"},
  };
  for (const ListedCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    // Empty files will do, since the names decide: with x,y.exe there, "1,Ann,x,y.exe" splits
    // after Ann, without it after x.
    for (const std::string& entry : c.Entries) folder.Write(entry, "");
    const std::string& competitors = c.Competitors;
    TRoster roster;
    if (c.Rows.empty()) {
      try {
        LoadListedRoster(roster, folder.Path(), competitors);
        ADD_FAILURE() << "not refused";
      } catch (const TListedRosterRefused& refused) {
        // The exception's type alone would not tell one refusal from another, so the text is
        // checked too.
        EXPECT_NE(std::string(refused.what()).find(c.Why), std::string::npos) << refused.what();
      }
      continue;
    }
    LoadListedRoster(roster, folder.Path(), competitors);
    std::vector<std::string> rows;
    for (int id = 1; id <= roster.Count(); ++id)
      rows.push_back(roster.Author(id) + "|" + roster.FileName(id));
    EXPECT_EQ(rows, c.Rows);
    EXPECT_EQ(roster.Folder, folder.Path());
  }
}

}  // namespace
}  // namespace zolva
