/*
 * Checks the results grid, its CSV file and the order of the games, without playing any. Rosters
 * puts one program per author in a temporary folder and admits it to a real roster, which
 * BuildTable and the schedule's Build then read. Points hold the scores, cells hold the text, and
 * UpdateTotals turns points into totals in both the roster and the grid. BuildTable must come
 * before the points are set, since it clears points and totals.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "zolva/ResultsTable.h"
#include "zolva/Roster.h"
#include "zolva/Schedule.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

using testing::TempFolder;

// A roster of `authors`, all playing the leftmost column.
class Rosters {
 public:
  Rosters() { FillTextTable(); }
  // Returns the one shared roster, so a second call changes what an earlier reference shows. Files
  // of earlier calls stay in the folder, but only the names added here enter the roster.
  TRoster& Make(const std::vector<std::string>& authors) {
    roster_.Folder = folder_.Path();
    roster_.ClearItems();
    for (std::size_t i = 0; i < authors.size(); ++i) {
      const std::string name = "left-" + std::to_string(i) + ".exe";
      // An author file holding only a line end gives the empty author line.
      folder_.AddContestant(name, authors[i].empty() ? "\r\n" : authors[i]);
      if (!roster_.AddItem(name)) throw std::runtime_error("fixture refused");
    }
    return roster_;
  }
  TempFolder folder_;
  TRoster roster_;
};

// An empty cell leaves nothing between its bars: "1. Ann|X||0" is name, own column, an unscored
// game and total.
std::vector<std::string> GridRows(const TResultsTable& table) {
  std::vector<std::string> rows;
  for (int row = 0; row < table.RowCount(); ++row) {
    std::string line;
    for (int col = 0; col < table.ColCount(); ++col)
      line += (col ? "|" : "") + table.Cell(col, row);
    rows.push_back(line);
  }
  return rows;
}

struct LayoutCase {
  const char* Name;
  std::vector<std::string> Authors;
  std::vector<std::string> Grid;
};

TEST(ResultsTable, StartsAsAnEmptyDesignGrid) {
  TResultsTable table;
  EXPECT_EQ(table.RowCount(), InitialGridSize);
  EXPECT_EQ(table.ColCount(), InitialGridSize);
  EXPECT_EQ(table.Cell(31, 31), "");
}

TEST(ResultsTable, BuildTableLaysTheGridOutForTheRoster) {
  const LayoutCase cases[] = {
      {"One", {"Ann"}, {"|1|Total", "1. Ann|X|0"}},
      {"Two", {"Ann", "Bob"}, {"|1|2|Total", "1. Ann|X||0", "2. Bob||X|0"}},
      {"Three",
       {"Ann", "Bob, Jr.", ""},
       {"|1|2|3|Total", "1. Ann|X|||0", "2. Bob, Jr.||X||0", "3. |||X|0"}},
      {"OneAfterThree", {"Zed"}, {"|1|Total", "1. Zed|X|0"}},
  };
  // One table serves the cases in turn, so OneAfterThree proves that the grid shrinks again.
  Rosters rosters;
  TResultsTable table;
  int layouts = 0;
  table.Events.LayoutChanged = [&] { ++layouts; };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRoster& roster = rosters.Make(c.Authors);
    // Leftovers of an earlier tournament must go.
    table.Points[1][1] = 5;
    table.Points[1][2] = 3;
    roster.Totals[1] = 99;
    table.BuildTable(roster);
    EXPECT_EQ(GridRows(table), c.Grid);
    EXPECT_EQ(table.Points[1][2], 0);
    EXPECT_EQ(roster.Totals[1], 0);
  }
  EXPECT_EQ(layouts, 4);
}

TEST(ResultsTable, UpdateTotalsSumsEachRowAndAnnouncesTheCells) {
  Rosters rosters;
  TRoster& roster = rosters.Make({"Ann", "Bob", "Cy"});
  TResultsTable table;
  table.BuildTable(roster);
  std::vector<std::string> changed;
  table.Events.CellChanged = [&](int col, int row, const std::string& text) {
    changed.push_back(std::to_string(col) + "," + std::to_string(row) + "=" + text);
  };
  // Writing Points directly announces nothing, so the recorded changes are the totals in column 4,
  // one per row even where the sum is 0.
  table.Points[1][2] = 6;
  table.Points[1][3] = 1;
  table.Points[3][1] = 4;
  table.UpdateTotals(roster);
  EXPECT_EQ(roster.Totals[1], 7);
  EXPECT_EQ(roster.Totals[2], 0);
  EXPECT_EQ(roster.Totals[3], 4);
  EXPECT_EQ(changed, (std::vector<std::string>{"4,1=7", "4,2=0", "4,3=4"}));
}

TEST(ResultsTable, SaveResultsWritesTheGridRowByRow) {
  Rosters rosters;
  TRoster& roster = rosters.Make({"Ann", "Bob, Jr."});
  TResultsTable table;
  table.BuildTable(roster);
  // Points and cell text are separate: the point feeds the total, while SetCell supplies what the
  // file shows for the game.
  table.Points[1][2] = 6;
  table.SetCell(2, 1, "6");
  table.SetCell(1, 2, "0");
  table.UpdateTotals(roster);
  // With the working directory elsewhere, the file reaches the roster's folder only if SaveResults
  // uses its folder argument.
  ASSERT_EQ(::chdir("/"), 0);
  table.SaveResults(ResultsFileName, roster.Folder);
  EXPECT_EQ(rosters.folder_.Read(ResultsFileName),
            ",1,2,Total\r\n1. Ann,X,6,6\r\n2. Bob, Jr.,0,X,0\r\n");
}

TEST(ResultsTable, SaveResultsFileErrorsRaise) {
  TResultsTable table;
  EXPECT_THROW(table.SaveResults(ResultsFileName, "/nonexistent-zolva-folder/"), TInOutError);
  TempFolder folder;
  // A directory already holding the name makes the write fail in a folder that exists.
  std::filesystem::create_directory(folder.File(ResultsFileName));
  EXPECT_THROW(table.SaveResults(ResultsFileName, folder.Path()), TInOutError);
}

TEST(ResultsTable, CellsOutsideTheGridAreRefused) {
  TResultsTable table;
  // Indexes run from 0, so InitialGridSize is the first column past the edge.
  EXPECT_THROW(table.Cell(InitialGridSize, 0), std::out_of_range);
  EXPECT_THROW(table.SetCell(0, -1, "x"), std::out_of_range);
}

struct ScheduleCase {
  const char* Name;
  std::vector<std::string> Authors;
  std::vector<std::string> Games;
};

// n contestants give n * (n - 1) games: none for one, two for two, six for three.
TEST(Schedule, EveryOrderedPairOnceFirstMoversInIdOrder) {
  const ScheduleCase cases[] = {
      {"One", {"Ann"}, {}},
      {"Two", {"Ann", "Bob"}, {"1-2 Ann VS Bob", "2-1 Bob VS Ann"}},
      {"Three",
       {"Ann", "Bob", "Cy"},
       {"1-2 Ann VS Bob", "1-3 Ann VS Cy", "2-1 Bob VS Ann", "2-3 Bob VS Cy", "3-1 Cy VS Ann",
        "3-2 Cy VS Bob"}},
  };
  Rosters rosters;
  TSchedule schedule;
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(c.Name);
    schedule.Build(rosters.Make(c.Authors));
    std::vector<std::string> games;
    for (int k = 0; k < schedule.GameCount; ++k)
      games.push_back(std::to_string(schedule.Game(k).First) + "-" +
                      std::to_string(schedule.Game(k).Second) + " " + schedule.Caption(k));
    EXPECT_EQ(games, c.Games);
  }
}

TEST(Schedule, ThirtyContestantsFillIt) {
  Rosters rosters;
  std::vector<std::string> authors;
  for (int i = 1; i <= 30; ++i) authors.push_back("A" + std::to_string(i));
  TSchedule schedule;
  schedule.Build(rosters.Make(authors));
  EXPECT_EQ(schedule.GameCount, MaxGames);
  // Schedule counts from 1 while Game and Caption count from 0, so Schedule[MaxGames] and
  // Caption(MaxGames - 1) are the same game, the last of 30 * 29 = 870.
  EXPECT_EQ(schedule.Schedule[MaxGames].First, 30);
  EXPECT_EQ(schedule.Schedule[MaxGames].Second, 29);
  EXPECT_EQ(schedule.Caption(MaxGames - 1), "A30 VS A29");
}

}  // namespace
}  // namespace zolva
