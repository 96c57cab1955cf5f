/*
 * Plays whole tournaments in temporary folders and compares the files written, the hook calls and
 * the scores in memory with exact expectations. The fixture's hooks take the place of a window:
 * they record what they are told and offer onShow and afterGame, through which a test acts in the
 * middle of a run. Tests with several cases build a folder, roster and table for each and either
 * copy those hooks or run without them. The last tests drive PlayMatch and TStandings directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "FileRights.h"
#include "KnownTournament.h"
#include "TempFolder.h"
#include "zolva/ContestantFolder.h"
#include "zolva/GameRecord.h"
#include "zolva/Standings.h"
#include "zolva/Tournament.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

using testing::TempFolder;

// Counts the cells that are not 0. The tests use it as a clock within a game: with one piece set
// per move, a board of 4 pieces means that player 1 moves next.
int Pieces(const TBoard& board) {
  int count = 0;
  for (std::uint8_t cell : board.Cells) count += cell != 0;
  return count;
}

// A tournament with headless hooks that record what a window would be asked to do.
class Run : public ::testing::Test {
 protected:
  void SetUp() override {
    FillTextTable();
    auto& h = tournament.Hooks;
    // The returned outcome tells the match how the board stands. `shown` is set before onShow
    // runs, because the callback reads it to see how far the game has come.
    h.ShowBoard = [this](const TBoard& board) {
      shown = Pieces(board);
      ++boards;
      if (onShow) onShow(board);
      return EvaluateBoard(board).Outcome;
    };
    h.SetStatus = [this](const std::string& text) { statuses.push_back(text); };
    h.ScheduleCleared = [this] { rows.clear(); };
    // Rows must arrive in order from 0. ScheduleCleared leaves `images` alone, so the resize for
    // row 0 cuts it down to one entry, and later rows then start at RowImageNone instead of
    // keeping an earlier run's image.
    h.ScheduleRowAdded = [this](int k, const std::string& caption) {
      EXPECT_EQ(k, static_cast<int>(rows.size()));
      rows.push_back(caption);
      images.resize(rows.size(), RowImageNone);
    };
    h.SetRowImage = [this](int k, int image) {
      images.at(k) = image;
      if (image == RowImagePlaying) game = k;
    };
    h.ScrollToItem = [this](int k) { scrolled.push_back(k); };
    h.ProcessMessages = [] {};
    h.Terminated = [this] { return quit; };
    h.GameFinished = [this](int k, const TGameResult& result) {
      finished.push_back(std::to_string(k) + " " + result.Text);
      if (afterGame) afterGame(k);
    };
    h.SetLoadEnabled = [this](bool enabled) { loadEnabled.push_back(enabled); };
    h.ShowResultsWindow = [this] { ++resultsShown; };
  }

  void Load(const std::vector<std::pair<std::string, std::string>>& contestants) {
    for (const auto& [name, author] : contestants) folder.AddContestant(name, author);
    ASSERT_EQ(LoadContestants(roster, table, folder.Path(), {}), TLoadResult::Loaded);
  }
  void LoadKnown() {
    for (const auto& c : testing::KnownContestants) folder.AddContestant(c.FileName, c.Author);
    ASSERT_EQ(LoadContestants(roster, table, folder.Path(), {}), TLoadResult::Loaded);
  }

  TempFolder folder;
  TRoster roster;
  TResultsTable table;
  // Members are built in order of declaration, so roster and table have to stand above the
  // tournament constructed from them.
  TTournament tournament{roster, table};

  std::function<void(const TBoard&)> onShow;
  std::function<void(int)> afterGame;
  bool quit = false;
  int shown = 0;
  int boards = 0;
  int game = -1;
  int resultsShown = 0;
  std::vector<std::string> statuses, rows, finished;
  std::vector<int> images, scrolled;
  std::vector<bool> loadEnabled;
};

TEST_F(Run, KnownTournamentWritesTheKnownFiles) {
  LoadKnown();
  EXPECT_EQ(folder.Read(CompetitorsFileName), testing::KnownCompetitorsBefore);
  ASSERT_TRUE(tournament.Run());
  EXPECT_EQ(folder.Read(GamesLogFileName), testing::KnownGamesLog);
  EXPECT_EQ(folder.Read(MovesLogFileName), testing::KnownMovesLog);
  EXPECT_EQ(folder.Read(ResultsFileName), testing::KnownResults);
  EXPECT_EQ(folder.Read(CompetitorsFileName), testing::KnownCompetitorsAfter);

  // Rank, id, points, wins, draws, losses, moves timed.
  std::vector<std::string> standings;
  // A win is worth 3 points and a draw 1: id 1 has 3 * 3 = 9, id 3 has 2 * 3 + 1 = 7 and id 2 has
  // 1.
  for (const TStanding& s : tournament.Standings.Ranked(roster)) {
    standings.push_back(std::to_string(s.Rank) + " " + std::to_string(s.Id) + " " +
                        std::to_string(s.Points) + " " + std::to_string(s.Wins) + " " +
                        std::to_string(s.Draws) + " " + std::to_string(s.Losses) + " " +
                        std::to_string(s.TimedMoves));
    EXPECT_LE(s.AverageMs, s.LongestMs);
    // Only Cy's time-out is slow by design; a loaded machine may slow any other move.
    if (s.Id == 3) {
      EXPECT_GE(s.SlowMoves, 1);
    }
  }
  // Every query is timed, failed ones too. Ann: 5 + 8 (the last unanswered) + 14 + 5;
  // Bob: 4 + 14 + 18 + 5 (the last illegal); Cy: 7 + 18 + 6 (the last timed out) + 5.
  EXPECT_EQ(standings,
            (std::vector<std::string>{"1 1 9 3 0 1 32", "2 3 7 2 1 1 36", "3 2 1 0 1 3 41"}));
  // Index 1 is the second place, not an id: Cy, whose timed-out query lasted at least the whole
  // limit.
  EXPECT_GE(tournament.Standings.Ranked(roster)[1].LongestMs, ContestantTimeLimitMs);

  EXPECT_EQ(rows, (std::vector<std::string>{"Ann VS Bob, Jr.", "Ann VS Cy", "Bob, Jr. VS Ann",
                                            "Bob, Jr. VS Cy", "Cy VS Ann", "Cy VS Bob, Jr."}));
  // A finished row's image equals the outcome: 1 when the first named won, 2 when the second did,
  // 3 for a draw.
  EXPECT_EQ(images, (std::vector<int>{1, 2, 2, 3, 2, 1}));
  EXPECT_EQ(scrolled, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  std::vector<std::string> expectedStatuses = {"Creating tournament schedule..."};
  for (const std::string& row : rows) expectedStatuses.push_back("Playing: " + row);
  expectedStatuses.push_back("Finished");
  EXPECT_EQ(statuses, expectedStatuses);
  EXPECT_EQ(loadEnabled, (std::vector<bool>{false, true}));
  EXPECT_EQ(resultsShown, 1);
  // Points[a][b] is what a scored against b over both games: Bob and Cy drew game 3 for 1 point
  // each, then Cy won game 5, so Cy has 1 + 3 = 4.
  EXPECT_EQ(table.Points[2][3], 1);
  EXPECT_EQ(table.Points[3][2], 4);
  EXPECT_EQ(roster.Totals[1], 9);
  EXPECT_FALSE(tournament.Running());
}

struct SmallCase {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Contestants;
  std::string Log, Results, Competitors;
};

// These runs leave Hooks unset, so they also show that a tournament needs no window. A contestant
// who cannot make a first move loses from either side, which gives the opponent 3 + 3 = 6.
TEST_F(Run, SmallTournaments) {
  const SmallCase cases[] = {
      {"OneContestantHasNoGames",
       {{"left-a.exe", "Ann"}},
       "\r\n",
       ",1,Total\r\n1. Ann,X,0\r\n",
       "1,Ann,left-a.exe,0\r\n"},
      {"TwoContestantsPlayTwice",
       {{"left-a.exe", "Ann"}, {"left-b.exe", "Bob"}},
       "\r\nAnn VS Bob - Player 1 won.\r\nBob VS Ann - Player 1 won.\r\n",
       ",1,2,Total\r\n1. Ann,X,3,3\r\n2. Bob,3,X,3\r\n",
       "1,Ann,left-a.exe,3\r\n2,Bob,left-b.exe,3\r\n"},
      {"FirstMoveFailsAndTheBoardStaysEmpty",
       {{"nofile.exe", "Nils"}, {"seq1111-b.exe", "Bea"}},
       "\r\nNils VS Bea - Player 1 lost: The program didn't produce an output file.\r\n"
       "Bea VS Nils - Player 2 lost: The program didn't produce an output file.\r\n",
       ",1,2,Total\r\n1. Nils,X,0,0\r\n2. Bea,6,X,6\r\n",
       "1,Nils,nofile.exe,0\r\n2,Bea,seq1111-b.exe,6\r\n"},
  };
  for (const SmallCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder own;
    TRoster r;
    TResultsTable t;
    TTournament run(r, t);
    for (const auto& [name, author] : c.Contestants) own.AddContestant(name, author);
    ASSERT_EQ(LoadContestants(r, t, own.Path(), {}), TLoadResult::Loaded);
    EXPECT_TRUE(run.Run());
    // Each ordered pair meets once, so 1 contestant gives 0 games and 2 give 2.
    EXPECT_EQ(run.Schedule.GameCount,
              static_cast<int>(c.Contestants.size() * (c.Contestants.size() - 1)));
    EXPECT_EQ(own.Read(GamesLogFileName), c.Log);
    EXPECT_EQ(own.Read(ResultsFileName), c.Results);
    EXPECT_EQ(own.Read(CompetitorsFileName), c.Competitors);
  }
}

TEST_F(Run, SecondTournamentStartsAfresh) {
  Load({{"left-a.exe", "Ann"}, {"left-b.exe", "Bob"}});
  ASSERT_TRUE(tournament.Run());
  const std::string log = folder.Read(GamesLogFileName);
  const std::string results = folder.Read(ResultsFileName);
  // This line would survive if the second run appended to the log, so equality below proves that
  // the file is started anew.
  folder.Write(GamesLogFileName, "lines of an earlier run\r\n");
  ASSERT_TRUE(tournament.Run());
  EXPECT_EQ(folder.Read(GamesLogFileName), log);
  EXPECT_EQ(folder.Read(ResultsFileName), results) << "totals start from 0 again";
  EXPECT_EQ(roster.Totals[1], 3);
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_EQ(loadEnabled, (std::vector<bool>{false, true, false, true}));
}

// Game counts from 0. Points12 is what contestant 1 has scored against contestant 2 when the run
// stops, and Points21 the reverse.
struct QuitCase {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Contestants;
  int Game;    // the game during which the quit request comes
  int Pieces;  // while the move onto a board of this many pieces is waited for
  std::string Log;
  std::vector<int> Images;
  std::int32_t Points12, Points21;
};

TEST_F(Run, QuitRequestStopsTheRun) {
  // A move that succeeds after the quit request drops the game without a log line or points, even
  // a winning one: with 18 pieces shown, the 19th is player 1's and would win. A failed move still
  // settles its game: Sam has to answer a board of 1 piece, fails, and Ann gets 3 points before
  // the run stops.
  const QuitCase cases[] = {
      {"AcceptedMoveAbandonsTheGame",
       {{"left-a.exe", "Ann"}, {"left-b.exe", "Bob"}},
       1,
       4,
       "\r\nAnn VS Bob - Player 1 won.\r\n",
       {1, RowImagePlaying},
       3,
       0},
      {"WinningMoveAbandonsTheGame",
       {{"left-a.exe", "Ann"}, {"left-b.exe", "Bob"}},
       0,
       18,
       "\r\n",
       {RowImagePlaying, RowImageNone},
       0,
       0},
      {"FailedMoveIsStillLoggedAndScored",
       {{"left-a.exe", "Ann"}, {"same.exe", "Sam"}},
       0,
       1,
       "\r\nAnn VS Sam - Player 2 lost: The program produced output, not acceptable as a legal "
       "move.\r\n",
       {1, RowImageNone},
       3,
       0},
  };
  for (const QuitCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder own;
    TRoster r;
    TResultsTable t;
    TTournament run(r, t);
    // The copied hooks still capture the fixture and record into its members, although this run
    // has its own roster and table. Recordings of the previous case are therefore cleared by hand
    // below.
    run.Hooks = tournament.Hooks;
    for (const auto& [name, author] : c.Contestants) own.AddContestant(name, author);
    ASSERT_EQ(LoadContestants(r, t, own.Path(), {}), TLoadResult::Loaded);
    own.Write(ResultsFileName, "of the previous run\r\n");
    quit = false;
    // With `game` at -1, the count left in `shown` by the previous case cannot trigger the quit
    // before a row is marked as playing.
    game = -1;
    statuses.clear();
    loadEnabled.clear();
    // The quit request is taken from the queue inside the runner's wait.
    r.ProcessMessages = [&] {
      if (game == c.Game && shown == c.Pieces) quit = true;
    };
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(own.Read(GamesLogFileName), c.Log);
    EXPECT_EQ(images, c.Images);
    EXPECT_EQ(t.Points[1][2], c.Points12);
    EXPECT_EQ(t.Points[2][1], c.Points21);
    EXPECT_EQ(own.Read(ResultsFileName), "of the previous run\r\n");
    // Contestant 2 has no points in any of these cases, so a file with totals would contain a line
    // ending in ",0".
    EXPECT_EQ(own.Read(CompetitorsFileName).find(",0\r\n"), std::string::npos)
        << "written without totals";
    EXPECT_EQ(statuses.back(), "Finished");
    EXPECT_EQ(loadEnabled, (std::vector<bool>{false, true}));
  }
}

// NeedsBindingModes marks a case that works through a file mode, which does not stop a process
// whose rights override it.
struct LogTrouble {
  const char* Name;
  bool NeedsBindingModes;
  std::function<void(TempFolder&)> Break;
};

TEST_F(Run, GamesLogTroubleStopsTheRunWithoutScoringTheGame) {
  const LogTrouble cases[] = {
      {"Removed", false, [](TempFolder& f) { std::filesystem::remove(f.File(GamesLogFileName)); }},
      {"ReadOnly", true, [](TempFolder& f) { ::chmod(f.File(GamesLogFileName).c_str(), 0444); }},
      {"ReplacedByAFolder", false,
       [](TempFolder& f) {
         std::filesystem::remove(f.File(GamesLogFileName));
         std::filesystem::create_directory(f.File(GamesLogFileName));
       }},
      {"FolderGone", false, [](TempFolder& f) { std::filesystem::remove_all(f.Path()); }},
  };
  for (const LogTrouble& c : cases) {
    SCOPED_TRACE(c.Name);
    // The rights are dropped just for the case that needs it. Where modes still do not bind,
    // Windows skips the case with a note, while other platforms report a failure.
    if (c.NeedsBindingModes && !testing::DropFileOverrideRights()) {
#ifdef _WIN32
      // Under Wine the attribute is the host's file mode, which root overrides.
      std::cout << c.Name << " not checked: the read-only attribute does not bind here\n";
      continue;
#endif
      ADD_FAILURE() << "file modes cannot be made to bind; case not checked";
      continue;
    }
#ifdef _WIN32
    if (std::string(c.Name) == "FolderGone") {
      std::cout << "FolderGone not checked: Windows does not remove the current directory\n";
      continue;
    }
#endif
    TempFolder own;
    TRoster r;
    TResultsTable t;
    TTournament run(r, t);
    run.Hooks = tournament.Hooks;
    own.AddContestant("left-a.exe", "Ann");
    own.AddContestant("left-b.exe", "Bob");
    ASSERT_EQ(LoadContestants(r, t, own.Path(), {}), TLoadResult::Loaded);
    const std::string competitors = own.Read(CompetitorsFileName);
    statuses.clear();
    loadEnabled.clear();
    // Game 0's line is already in the log when its GameFinished hook runs, so the damage first
    // hits the line of game 1.
    afterGame = [&](int k) {
      if (k == 0) c.Break(own);
    };
    EXPECT_THROW(run.Run(), TInOutError);
    // Bob would have got 3 points for game 1 as well. His 0 shows that a game's line must be
    // written before its points count.
    EXPECT_EQ(t.Points[1][2], 3);
    EXPECT_EQ(t.Points[2][1], 0) << "the game whose line failed is not scored";
    EXPECT_EQ(t.Cell(3, 2), "0") << "nor shown in the grid";
    EXPECT_EQ(r.Totals[2], 0);
    EXPECT_EQ(images, (std::vector<int>{1, RowImagePlaying}));
    EXPECT_FALSE(own.Exists(ResultsFileName));
    if (own.Exists(CompetitorsFileName)) {
      EXPECT_EQ(own.Read(CompetitorsFileName), competitors);
    }
    EXPECT_EQ(statuses.back(), "Finished");
    EXPECT_EQ(loadEnabled, (std::vector<bool>{false, true}));
    EXPECT_FALSE(run.Running());
    // The callback refers to this pass's folder, so it is dropped before that folder goes out of
    // scope.
    afterGame = nullptr;
  }
}

// A folder under the file's name makes opening the file for writing fail. The log is created
// before the first game and the results are written after the last, hence 0 or 2 finished games.
struct EndTrouble {
  const char* Name;
  const char* Blocked;  // a folder takes this file's name
  bool GamesPlayed;
};

TEST_F(Run, FileErrorsAtTheStartOrTheEndStopTheRun) {
  const EndTrouble cases[] = {
      {"LogCannotBeCreated", GamesLogFileName, false},
      {"ResultsCannotBeWritten", ResultsFileName, true},
  };
  for (const EndTrouble& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder own;
    TRoster r;
    TResultsTable t;
    TTournament run(r, t);
    run.Hooks = tournament.Hooks;
    own.AddContestant("left-a.exe", "Ann");
    own.AddContestant("left-b.exe", "Bob");
    ASSERT_EQ(LoadContestants(r, t, own.Path(), {}), TLoadResult::Loaded);
    const std::string competitors = own.Read(CompetitorsFileName);
    std::filesystem::create_directory(own.File(c.Blocked));
    statuses.clear();
    finished.clear();
    EXPECT_THROW(run.Run(), TInOutError);
    EXPECT_EQ(finished.size(), c.GamesPlayed ? 2u : 0u);
    // The results are written before the competitors' totals, so a failure there leaves this file
    // as loading left it.
    EXPECT_EQ(own.Read(CompetitorsFileName), competitors) << "no totals written after a failure";
    EXPECT_EQ(statuses.back(), "Finished");
  }
}

TEST_F(Run, SecondStartDuringARunIsRefused) {
  Load({{"left-a.exe", "Ann"}, {"left-b.exe", "Bob"}});
  // Starts as true so that the test fails if the nested call never happens. The call comes from
  // inside a hook of the outer run and must return false without disturbing its log or
  // SetLoadEnabled calls.
  bool nested = true;
  onShow = [&](const TBoard&) {
    if (shown == 3) nested = tournament.Run();
  };
  ASSERT_TRUE(tournament.Run());
  EXPECT_FALSE(nested);
  EXPECT_EQ(folder.Read(GamesLogFileName),
            "\r\nAnn VS Bob - Player 1 won.\r\nBob VS Ann - Player 1 won.\r\n");
  EXPECT_EQ(loadEnabled, (std::vector<bool>{false, true}));
}

TEST(Match, AbortedWaitIsNoResult) {
  FillTextTable();
  TempFolder folder;
  TZolvaApp slow(folder.AddContestant("slow2000.exe"));
  TZolvaApp left(folder.AddContestant("left.exe"));
  // The abort comes out of slow's own wait for a move; the match then has no value, rather than a
  // loss for slow.
  slow.ProcessMessages = [&] { slow.Abort(); };
  EXPECT_FALSE(PlayMatch(slow, left, {}).has_value());
}

TEST(Match, WithoutHooksTheBoardIsEvaluatedHere) {
  FillTextTable();
  TempFolder folder;
  TZolvaApp first(folder.AddContestant("seq0000-a.exe"));
  TZolvaApp second(folder.AddContestant("seq1111-b.exe"));
  // With empty hooks nobody else reports an outcome, so PlayMatch has to evaluate the board itself
  // after a move.
  const auto result = PlayMatch(first, second, {});
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->Result, 1);
  EXPECT_EQ(result->Text, "Player 1 won.");
  EXPECT_EQ(first.ResultBoard().At(2, 0), 1) << "four in column 0 ended the game at once";
}

struct TimesCase {
  const char* Name;
  std::vector<std::uint32_t> MoveMs;  // of one game (1, 2): player 1 first
  std::string First, Second;          // moves timed, average, longest, over 2000 ms
};

TEST(Standings, MoveTimesPerContestant) {
  // Player 1 owns the moves at indices 0, 2 and so on. From 10, 20, 30, 41 player 1 averages 40 /
  // 2 = 20 and player 2 averages 61 / 2 = 30.5, rounded up to 31. Slow means above 2000 ms: 2000
  // and 1999 count none, 2001 and 3000 count two.
  const TimesCase cases[] = {
      {"NoMoves", {}, "0 0 0 0", "0 0 0 0"},
      {"AlternateSides", {10, 20, 30, 41}, "2 20 30 0", "2 31 41 0"},
      {"TwoThousandIsNotSlowButOneMoreIs",
       {2000, 2001, 1999, 3000},
       "2 2000 2000 0",
       "2 2501 3000 2"},
      {"AverageRoundsToTheNearest", {1, 0, 2}, "2 2 2 0", "1 0 0 0"},
  };
  FillTextTable();
  TempFolder folder;
  TRoster roster;
  roster.Folder = folder.Path();
  for (const char* name : {"left-a.exe", "left-b.exe"}) {
    folder.AddContestant(name);
    ASSERT_TRUE(roster.AddItem(name));
  }
  for (const TimesCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStandings standings;
    standings.Reset(2);
    standings.RecordTimes({1, 2}, c.MoveMs);
    // Indexed by id, which starts at 1, so slot 0 stays empty and the ranking order does not
    // matter.
    std::vector<std::string> rows(3);
    for (const TStanding& s : standings.Ranked(roster))
      rows[s.Id] = std::to_string(s.TimedMoves) + " " + std::to_string(s.AverageMs) + " " +
                   std::to_string(s.LongestMs) + " " + std::to_string(s.SlowMoves);
    EXPECT_EQ(rows[1], c.First);
    EXPECT_EQ(rows[2], c.Second);
  }
}

struct StandingsCase {
  const char* Name;
  std::vector<std::pair<TPairing, TOutcome>> Games;
  std::vector<std::string> Expected;  // rank id points wins draws losses
};

TEST(Standings, RankByPointsWithTiesSharingARank) {
  FillTextTable();
  TempFolder folder;
  TRoster roster;
  roster.Folder = folder.Path();
  for (const char* name : {"left-a.exe", "left-b.exe", "left-c.exe"}) {
    folder.AddContestant(name);
    ASSERT_TRUE(roster.AddItem(name));
  }
  // In the second case contestant 2 wins three games for 9 points, while 1 and 3 have one draw
  // each: both share rank 2 and are listed by id.
  const StandingsCase cases[] = {
      {"NoGames", {}, {"1 1 0 0 0 0", "1 2 0 0 0 0", "1 3 0 0 0 0"}},
      {"WinsDrawsLosses",
       {{{1, 2}, 2}, {{1, 3}, 3}, {{2, 1}, 1}, {{3, 2}, 2}},
       {"1 2 9 3 0 0", "2 1 1 0 1 2", "2 3 1 0 1 1"}},
  };
  for (const StandingsCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStandings standings;
    standings.Reset(roster.Count());
    // Record is given no roster, so the test itself keeps the totals that Ranked works from. The
    // roster is shared by the cases and must be zeroed, whereas the standings are new each time.
    roster.Totals.fill(0);
    for (const auto& [game, result] : c.Games) {
      standings.Record(game, result);
      if (result == OutcomeDraw) {
        roster.Totals[game.First] += 1;
        roster.Totals[game.Second] += 1;
      } else {
        roster.Totals[result == 1 ? game.First : game.Second] += 3;
      }
    }
    std::vector<std::string> rows;
    for (const TStanding& s : standings.Ranked(roster))
      rows.push_back(std::to_string(s.Rank) + " " + std::to_string(s.Id) + " " +
                     std::to_string(s.Points) + " " + std::to_string(s.Wins) + " " +
                     std::to_string(s.Draws) + " " + std::to_string(s.Losses));
    EXPECT_EQ(rows, c.Expected);
  }
}

}  // namespace
}  // namespace zolva
