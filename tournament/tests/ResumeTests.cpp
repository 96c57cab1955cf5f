// Resuming an interrupted run: every way of stopping leaves logs from which the rest of
// the run gives the files of an uninterrupted one; logs of anything else are refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "KnownTournament.h"
#include "TempFolder.h"
#include "zolva/ContestantFolder.h"
#include "zolva/GameRecord.h"
#include "zolva/Resume.h"
#include "zolva/Tournament.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

using testing::TempFolder;

void AddKnown(TempFolder& folder) {
  for (const auto& c : testing::KnownContestants) folder.AddContestant(c.FileName, c.Author);
}

// The first `games` lines of a log after its empty first line.
std::string FirstGames(const std::string& log, int games) {
  // Offset 2 skips the CR LF of the empty first line, and each pass moves end just past the next
  // CR LF, so 0 games give "\r\n" alone. The log must hold at least that many ended lines: a
  // failed find returns npos, and npos + 2 wraps round to 1.
  std::size_t end = 2;
  for (int k = 0; k < games; ++k) end = log.find("\r\n", end) + 2;
  return log.substr(0, end);
}

// A cell counts as a piece of either player when it is not 0, so the sum is the number of moves
// played so far.
int Pieces(const TBoard& board) {
  int count = 0;
  for (std::uint8_t cell : board.Cells) count += cell != 0;
  return count;
}

// Loads the folder as a resume does (COMPETITORS.CSV untouched) and plans the resume.
TResumePlan Plan(TRoster& roster, TResultsTable& table, const TempFolder& folder) {
  // The files are read before the load, so the plan is judged on what the interrupted run left
  // behind, whatever the load does.
  const TRunFiles files = ReadRunFiles(folder.Path());
  // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so compile
  // only in functions returning void.
  EXPECT_EQ(LoadContestants(roster, table, folder.Path(), {}, false), TLoadResult::Loaded);
  TSchedule schedule;
  schedule.Build(roster);
  return PlanResume(roster, schedule, files);
}

// One way a run can end early. With StopAfter 0 and QuitAt -1 the first run is loaded but not
// started; otherwise one of the two fields picks the moment and the other holds a value that no
// game matches. Damage may be null, which leaves the files as the run left them.
struct Interruption {
  const char* Name;
  int StopAfter;  // games finished when the run stops
  // Counted from 0 while StopAfter counts finished games, so QuitAt 2 breaks off the third game
  // and leaves 2 games to take from the logs.
  int QuitAt;     // or, with StopAfter -1: quit while game 0-based QuitAt waits at 2 pieces
  std::function<void(TempFolder&)> Damage;  // what a kill left on top
  int Resumed;                              // the games the resume takes from the logs
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// messages; without it the struct would be shown as raw bytes.
void PrintTo(const Interruption& c, std::ostream* out) { *out << c.Name; }

class Resume : public ::testing::TestWithParam<Interruption> {
 protected:
  void SetUp() override { FillTextTable(); }
};

// Plays the known tournament up to the chosen interruption, adds the damage, then resumes with
// fresh objects and compares the four files byte for byte with those of an uninterrupted run.
// Nothing but the folder passes from the first run to the second.
TEST_P(Resume, GivesTheFilesOfAnUninterruptedRun) {
  const Interruption& c = GetParam();
  TempFolder folder;
  AddKnown(folder);
  {
    // These objects live in a block of their own, so the first run is destroyed before its files
    // are damaged and read again.
    TRoster roster;
    TResultsTable table;
    TTournament run(roster, table);
    // Here the load keeps its default last argument and leaves a COMPETITORS.CSV in the folder.
    // The cases that never start the run depend on that, since a folder without this file is
    // refused.
    ASSERT_EQ(LoadContestants(roster, table, folder.Path(), {}), TLoadResult::Loaded);
    bool quit = false;
    int game = -1;
    // ShowBoard gets a board but no game number, so this hook remembers which game is being
    // played. The -1 stands until the first row is marked as playing.
    run.Hooks.SetRowImage = [&](int k, int image) {
      if (image == RowImagePlaying) game = k;
    };
    // Game numbers start at 0, so StopAfter 4 sets quit when game 3 finishes. StopAfter -1 is
    // never equal to k + 1, which leaves the quitting to ShowBoard.
    run.Hooks.GameFinished = [&](int k, const TGameResult&) { quit = k + 1 == c.StopAfter; };
    run.Hooks.ShowBoard = [&](const TBoard& board) {
      // Two pieces mean that both players have moved once, so the quit falls inside a game whose
      // moves must not count as a finished record.
      if (game == c.QuitAt && Pieces(board) == 2) quit = true;
      // The hook stands in for the display and has to hand back the board's outcome itself.
      return EvaluateBoard(board).Outcome;
    };
    run.Hooks.Terminated = [&] { return quit; };
    // With 0 and -1 the run is not started at all. In the other cases Run must return false, even
    // for StopAfter 6, where every game is finished but the quit comes before the run is complete.
    if (c.StopAfter != 0 || c.QuitAt >= 0) {
      EXPECT_FALSE(run.Run());
    }
  }
  if (c.Damage) c.Damage(folder);

  TRoster roster;
  TResultsTable table;
  TTournament run(roster, table);
  const TResumePlan plan = Plan(roster, table, folder);
  // The plan holds the games whose records are complete in both logs; a cut or unpaired last line
  // must not add one.
  EXPECT_EQ(static_cast<int>(plan.Done.size()), c.Resumed);
  int restored = -1;
  int played = 0;
  run.Hooks.GamesRestored = [&](int games) { restored = games; };
  // Counts just the games finished during the resume. The restored ones must not come through this
  // hook, or the sum with c.Resumed would pass 6.
  run.Hooks.GameFinished = [&](int, const TGameResult&) { ++played; };
  ASSERT_TRUE(run.Resume(plan));
  EXPECT_EQ(restored, c.Resumed);
  EXPECT_EQ(played, 6 - c.Resumed);
  EXPECT_EQ(folder.Read(GamesLogFileName), testing::KnownGamesLog);
  EXPECT_EQ(folder.Read(MovesLogFileName), testing::KnownMovesLog);
  EXPECT_EQ(folder.Read(ResultsFileName), testing::KnownResults);
  EXPECT_EQ(folder.Read(CompetitorsFileName), testing::KnownCompetitorsAfter);
  // Restored and newly played games must both be available afterwards, so all six indexes are
  // asked for. ASSERT stops before the next line could follow a null pointer.
  for (int k = 0; k < 6; ++k) ASSERT_NE(run.Finished(k), nullptr) << k;
  // Game index 2 is restored from the logs in the cases with 4 or 6 resumed games and played anew
  // in those with 0, 1 or 2, and both ways must give the same columns.
  EXPECT_EQ(run.Finished(2)->Columns, "1421145342000040401151222233");
  // The standings have to include the restored games too; counting just the games played after the
  // resume would give the winner too few wins in the later interruptions.
  EXPECT_EQ(run.Standings.Ranked(roster)[0].Wins, 3);
}

// The line that the schedule expects for game 5, complete with its CR LF. The damage cases append
// it, or part of it, to a GAMES.LOG of four games.
const std::string GamesLine5 =
    "Cy VS Ann - Player 1 lost: The program failed to produce a legal move - it timed out.\r\n";

// The last three cases cover a kill between the two log writes of one game: GAMES.LOG gets its
// line first, so it may be ahead of MOVES.LOG by one line, whole or cut. Each time the four paired
// games are kept and game 5 is played again.
INSTANTIATE_TEST_SUITE_P(
    Interruptions, Resume,
    ::testing::Values(Interruption{"NothingPlayedYet", 0, -1,
                                   [](TempFolder& f) {
                                     // GAMES.LOG has been started afresh with its empty first line
                                     // while MOVES.LOG still holds other text. No game is taken,
                                     // and the old text must be gone from the final file.
                                     f.Write(GamesLogFileName, "\r\n");
                                     f.Write(MovesLogFileName, "an earlier run's\r\n");
                                   },
                                   0},
                      Interruption{"NoLogsYet", 0, -1, nullptr, 0},
                      Interruption{"AfterTheFirstGame", 1, -1, nullptr, 1},
                      Interruption{"AfterGameFour", 4, -1, nullptr, 4},
                      Interruption{"AfterTheLastGameBeforeTheTables", 6, -1,
                                   [](TempFolder& f) {
                                     // Puts the folder back to the moment before the tables: no
                                     // totals yet and an empty results file. All six games come
                                     // from the logs, so the resume plays none and still has to
                                     // write both tables.
                                     f.Write(CompetitorsFileName, testing::KnownCompetitorsBefore);
                                     f.Write(ResultsFileName, "");
                                   },
                                   6},
                      Interruption{"MidGameThree", -1, 2, nullptr, 2},
                      Interruption{"HalfAGamesLogLine", 4, -1,
                                   [](TempFolder& f) {
                                     // The first 20 characters are "Cy VS Ann - Player 1", without
                                     // a CR LF. An unended line is no record, so it is dropped and
                                     // not refused.
                                     f.Write(GamesLogFileName,
                                             f.Read(GamesLogFileName) + GamesLine5.substr(0, 20));
                                   },
                                   4},
                      Interruption{"GamesLogLineWithoutItsMovesLine", 4, -1,
                                   [](TempFolder& f) {
                                     f.Write(GamesLogFileName,
                                             f.Read(GamesLogFileName) + GamesLine5);
                                   },
                                   4},
                      Interruption{
                          "HalfAMovesLogLine", 4, -1,
                          [](TempFolder& f) {
                            f.Write(GamesLogFileName, f.Read(GamesLogFileName) + GamesLine5);
                            // The moves line breaks off inside the first file name, so game 5 has
                            // a whole line in GAMES.LOG but no usable one in MOVES.LOG.
                            f.Write(MovesLogFileName, f.Read(MovesLogFileName) + "5. seq124");
                          },
                          4}),
    [](const ::testing::TestParamInfo<Interruption>& info) { return info.param.Name; });

struct Refusal {
  const char* Name;
  std::function<void(TempFolder&)> Change;  // on a folder interrupted after four games
  // Searched for anywhere in the message, so a case can name just the words that tell its refusal
  // from the others.
  std::string Why;                          // part of the refusal's text
};

void PrintTo(const Refusal& c, std::ostream* out) { *out << c.Name; }

class ResumeRefusal : public ::testing::TestWithParam<Refusal> {};

// Starts from a sound folder with four finished games, applies one change and expects the plan to
// be refused for that reason. The three input files must come out of the attempt unchanged.
TEST_P(ResumeRefusal, SaysWhatDiffersAndWritesNothing) {
  const Refusal& c = GetParam();
  FillTextTable();
  TempFolder folder;
  AddKnown(folder);
  folder.Write(CompetitorsFileName, testing::KnownCompetitorsBefore);
  folder.Write(GamesLogFileName, FirstGames(testing::KnownGamesLog, 4));
  folder.Write(MovesLogFileName, FirstGames(testing::KnownMovesLog, 4));
  c.Change(folder);
  // Taken after the change, so the comparison at the end shows what the refusal did to the files
  // and not what the case did.
  const TRunFiles before = ReadRunFiles(folder.Path());
  TRoster roster;
  TResultsTable table;
  // Caught by hand and not with EXPECT_THROW, because the text of the refusal is checked as well.
  // An exception of another type leaves the test body and fails it.
  try {
    Plan(roster, table, folder);
    ADD_FAILURE() << "not refused";
  } catch (const TResumeRefused& refused) {
    EXPECT_NE(std::string(refused.what()).find(c.Why), std::string::npos) << refused.what();
  }
  const TRunFiles after = ReadRunFiles(folder.Path());
  EXPECT_EQ(after.Competitors, before.Competitors);
  EXPECT_EQ(after.GamesLog, before.GamesLog);
  EXPECT_EQ(after.MovesLog, before.MovesLog);
}

// Contestant 2's file name with a CR LF in it, where a file name can hold one.
#ifdef _WIN32
const std::string SecondWithACrLf = testing::KnownContestants[1].FileName;
#else
// What follows the CR LF looks like the start of a line for contestant 2, so a reader that split
// the file at every CR LF would go wrong here. On Windows the plain name is used, and the case
// then repeats the ordinary finished run.
const std::string SecondWithACrLf = "seq121540044152230351_5442x2-\r\n2,X.exe";
#endif

// Each case makes the other files agree as far as its own check needs, mostly by cutting both logs
// to the same number of games. Otherwise a difference in the counts could be reported instead of
// the fault under test.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ResumeRefusal,
    ::testing::Values(
        Refusal{"AnotherRoster", [](TempFolder& f) { f.AddContestant("left-0.exe", "Zed"); },
                "contestant 1 is now left-0.exe"},
        Refusal{"OneProgramFewer",
                [](TempFolder& f) {
                  std::filesystem::remove(f.File(testing::KnownContestants[2].FileName));
                },
                "the roster has 2 contestants, the run's COMPETITORS.CSV 3"},
        Refusal{"AnotherAuthor",
                [](TempFolder& f) {
                  // The program's answer is taken from the .author file beside it, so the file
                  // names still match and just the author differs.
                  f.Write(std::string(testing::KnownContestants[1].FileName) + ".author", "Rob");
                },
                "now gives the author \"Rob\", the run's was \"Bob, Jr.\""},
        Refusal{"AnotherAuthorOfAFinishedRun",
                [](TempFolder& f) {
                  // The file has its totals, so the run is finished as well, yet the changed
                  // author is the reason that must be given.
                  f.Write(CompetitorsFileName, testing::KnownCompetitorsAfter);
                  f.Write(std::string(testing::KnownContestants[2].FileName) + ".author", "Cyd");
                },
                "now gives the author \"Cyd\", the run's was \"Cy\""},
        Refusal{"AFinishedRun",
                [](TempFolder& f) { f.Write(CompetitorsFileName, testing::KnownCompetitorsAfter); },
                "is finished"},
        Refusal{"AFinishedRunOfAFileNameWithACrLf",
                [](TempFolder& f) {
                  const std::string name = testing::KnownContestants[1].FileName;
                  const std::string crlf = SecondWithACrLf;
                  std::filesystem::rename(f.File(name), f.File(crlf));
                  // The .author file moves along with its program, so the renamed contestant still
                  // gives the author that the file records.
                  std::filesystem::rename(f.File(name + ".author"), f.File(crlf + ".author"));
                  std::string after = testing::KnownCompetitorsAfter;
                  after.replace(after.find(name), name.size(), crlf);
                  f.Write(CompetitorsFileName, after);
                },
                "is finished"},
        Refusal{"TotalsOnSomeLinesOnly",
                [](TempFolder& f) {
                  const std::string after = testing::KnownCompetitorsAfter;
                  const std::string before = testing::KnownCompetitorsBefore;
                  // Joins the first line with its total to the second and third lines without
                  // theirs, which gives totals on 1 of 3 lines. That is neither an unfinished run
                  // nor a finished one.
                  f.Write(CompetitorsFileName, after.substr(0, after.find("\r\n") + 2) +
                                                   before.substr(before.find("\r\n") + 2));
                },
                "COMPETITORS.CSV has totals on 1 of its 3 lines"},
        Refusal{"JunkAfterTheTotals",
                [](TempFolder& f) {
                  f.Write(CompetitorsFileName, testing::KnownCompetitorsAfter + "4,Dee");
                },
                "COMPETITORS.CSV goes on after its last line with \"4,Dee\""},
        Refusal{"JunkAfterTheLines",
                [](TempFolder& f) {
                  // Fifty characters of junk show how the message shortens its quotation: it keeps
                  // the first 40 and adds "..." after the closing quote.
                  f.Write(CompetitorsFileName,
                          testing::KnownCompetitorsBefore + std::string(50, 'x') + "\n");
                },
                "goes on after its last line with \"" + std::string(40, 'x') + "\"..."},
        Refusal{"NoRunHere",
                [](TempFolder& f) { std::filesystem::remove(f.File(CompetitorsFileName)); },
                "no COMPETITORS.CSV"},
        Refusal{"AGamesLogLineOfAnotherGame",
                [](TempFolder& f) {
                  // Both results are well formed, but the schedule has Ann VS Cy as game 2.
                  // MOVES.LOG is cut to two games as well, so that the pairing is what differs.
                  f.Write(GamesLogFileName,
                          "\r\nAnn VS Bob, Jr. - Player 1 won.\r\nBob, Jr. VS Ann - Player 2 "
                          "won.\r\n");
                  f.Write(MovesLogFileName, FirstGames(testing::KnownMovesLog, 2));
                },
                "the GAMES.LOG line of game 2 is not \"Ann VS Cy\""},
        // The last GAMES.LOG line without its MOVES.LOG line is checked against the schedule
        // too, though its game is played again.
        Refusal{"AnUnpairedLastLineOfAnotherGame",
                [](TempFolder& f) {
                  f.Write(GamesLogFileName,
                          f.Read(GamesLogFileName) + "Ann VS Bob, Jr. - Draw.\r\n");
                },
                "the GAMES.LOG line of game 5 is not \"Cy VS Ann\""},
        Refusal{"AnUnpairedLastLineWithAResultNoGameEndsWith",
                [](TempFolder& f) {
                  // The pairing is right for game 5 and just the result is impossible, so an
                  // unpaired last line has its result checked too.
                  f.Write(GamesLogFileName,
                          f.Read(GamesLogFileName) + "Cy VS Ann - Player 3 won.\r\n");
                },
                "no result a game ends with"},
        Refusal{"AResultNoGameEndsWith",
                [](TempFolder& f) {
                  f.Write(GamesLogFileName, "\r\nAnn VS Bob, Jr. - Player 3 won.\r\n");
                  f.Write(MovesLogFileName, FirstGames(testing::KnownMovesLog, 1));
                },
                "no result a game ends with"},
        Refusal{"ALossNoRunnerGives",
                [](TempFolder& f) {
                  f.Write(GamesLogFileName, FirstGames(testing::KnownGamesLog, 1) +
                                                "Ann VS Cy - Player 1 lost: the referee was "
                                                "bribed\r\n");
                  f.Write(MovesLogFileName, FirstGames(testing::KnownMovesLog, 2));
                },
                "the GAMES.LOG line of game 2 has no result a game ends with"},
        Refusal{"ALossReasonWithALineFeedAndAForgedLine",
                [](TempFolder& f) {
                  // A bare line feed does not end a log line. Everything up to the CR LF is
                  // therefore the line of game 2, and the text after the line feed spoils its
                  // result instead of passing as a game of its own.
                  f.Write(GamesLogFileName,
                          FirstGames(testing::KnownGamesLog, 1) +
                              "Ann VS Cy - Player 1 lost: The program didn't produce an output "
                              "file.\nBob, Jr. VS Ann - Player 1 won.\r\n");
                  f.Write(MovesLogFileName, FirstGames(testing::KnownMovesLog, 2));
                },
                "the GAMES.LOG line of game 2 has no result a game ends with"},
        Refusal{"AMovesLogLineOfAnotherGame",
                [](TempFolder& f) {
                  const std::string moves = testing::KnownMovesLog;
                  // Drops the first record, so the lines of games 2 to 6 stand where those of
                  // games 1 to 5 belong. GAMES.LOG is cut to five games to keep the counts equal.
                  f.Write(MovesLogFileName, "\r\n" + moves.substr(moves.find("2. ")));
                  f.Write(GamesLogFileName, FirstGames(testing::KnownGamesLog, 5));
                },
                "the MOVES.LOG line of game 1 is not"},
        Refusal{"MovesThatDoNotEndAsLogged",
                [](TempFolder& f) {
                  // All eight moves fit into their columns, but replaying them does not lead to
                  // the win that GAMES.LOG records for game 1.
                  f.Write(MovesLogFileName,
                          "\r\n1. seq1201333n_41432.exe VS seq121540044152230351_5442x2.exe: "
                          "15240412\r\n");
                  f.Write(GamesLogFileName, FirstGames(testing::KnownGamesLog, 1));
                },
                "do not end as GAMES.LOG says (\"Player 1 won.\")"},
        Refusal{"MovesIntoAFullColumn",
                [](TempFolder& f) {
                  // Six pieces fill column 0 and the seventh has no room. The message counts moves
                  // from 1 and columns from 0.
                  f.Write(MovesLogFileName,
                          "\r\n1. seq1201333n_41432.exe VS seq121540044152230351_5442x2.exe: "
                          "0000000\r\n");
                  f.Write(GamesLogFileName, FirstGames(testing::KnownGamesLog, 1));
                },
                "move 7 drops into the full column 0"},
        Refusal{
            "LogsOfTwoRuns",
            [](TempFolder& f) { f.Write(MovesLogFileName, FirstGames(testing::KnownMovesLog, 2)); },
            "GAMES.LOG holds 4 games but MOVES.LOG 2"},
        Refusal{"MoreGamesThanTheSchedule",
                [](TempFolder& f) {
                  // The extra line also puts GAMES.LOG three games ahead of MOVES.LOG, but the
                  // excess over the schedule is what must be reported.
                  f.Write(GamesLogFileName, testing::KnownGamesLog + "Ann VS Cy - Draw.\r\n");
                },
                "GAMES.LOG holds 7 games, the schedule only 6"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.Name; });

struct CompetitorsCase {
  const char* Name;
  std::string Bytes;
  std::vector<std::string> FileNames;
  std::string Lines;  // "id|author|file name|total;" for each line read
  // The number of bytes up to and including the CR LF of the last line accepted. In the first case
  // that is 15 + 12 = 27; it is 0 when the first line already fails.
  std::size_t Kept;
};

// Authors and file names may both hold commas, and a file name even a CR LF, so a line cannot be
// split by its separators alone. The known file names, taken in roster order, decide where each
// field ends; names without a line are passed over, but ids must run on from 1.
TEST(CompetitorsFile, EachFieldEndsWhereTheRosterSays) {
  const CompetitorsCase cases[] = {
      {"CommaInAFileName",
       "1,Ann,a,x.exe\r\n2,Xe,x.exe\r\n",
       {"a,x.exe", "x.exe"},
       "1|Ann|a,x.exe|-;2|Xe|x.exe|-;",
       27},
      {"CommasInTheAuthor", "1,Ann, Bob,,x.exe\r\n", {"x.exe"}, "1|Ann, Bob,|x.exe|-;", 19},
      {"Totals",
       "1,Ann,a.exe,9\r\n2,B,b.exe,-3\r\n",
       {"a.exe", "b.exe"},
       "1|Ann|a.exe|9;2|B|b.exe|-3;",
       29},
      {"CrLfInAFileName",
       "1,Ann,a\r\n2,B,b.exe\r\n",
       {"a\r\n2,B,b.exe"},
       "1|Ann|a\r\n2,B,b.exe|-;",
       20},
      {"AProgramNotEnrolled", "1,B,b.exe\r\n", {"a.exe", "b.exe"}, "1|B|b.exe|-;", 11},
      {"StopsAtAWrongId",
       "1,Ann,a.exe\r\n3,Cy,c.exe\r\n",
       {"a.exe", "c.exe"},
       "1|Ann|a.exe|-;",
       13},
      {"StopsAtAnUnknownName", "1,Ann,z.exe\r\n", {"a.exe"}, "", 0},
      {"StopsOutOfOrder", "1,B,b.exe\r\n2,A,a.exe\r\n", {"a.exe", "b.exe"}, "1|B|b.exe|-;", 11},
      {"UnendedLine", "1,Ann,a.exe", {"a.exe"}, "", 0},
      {"LargestTotal", "1,A,a.exe,2147483647\r\n", {"a.exe"}, "1|A|a.exe|2147483647;", 22},
      {"TotalPastItsType", "1,A,a.exe,2147483648\r\n", {"a.exe"}, "", 0},
      {"JunkAfterTheTotal", "1,A,a.exe,9x\r\n", {"a.exe"}, "", 0},
  };
  for (const CompetitorsCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // No case expects 99, so a call that failed to set the count would be noticed, also where 0 is
    // expected.
    std::size_t kept = 99;
    std::string lines;
    for (const TCompetitorsLine& line : ReadCompetitors(c.Bytes, c.FileNames, &kept))
      lines += std::to_string(line.Id) + "|" + line.Author + "|" + line.FileName + "|" +
               (line.Total ? std::to_string(*line.Total) : "-") + ";";
    EXPECT_EQ(lines, c.Lines);
    EXPECT_EQ(kept, c.Kept);
  }
}

struct RecordLineCase {
  const char* Name;
  int Number;
  const char* Columns;
  const char* Line;
};

// Checks the line that is written and reads its number back, so writer and reader stay in step.
// Without moves the line ends at the colon, with no space after it.
TEST(GameRecord, MovesLogLine) {
  const RecordLineCase cases[] = {
      {"Moves", 7, "2233441", "7. greedy.exe VS solver.exe: 2233441"},
      {"NoMoveAccepted", 12, "", "12. greedy.exe VS solver.exe:"},
  };
  for (const RecordLineCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(MovesLogLine(c.Number, "greedy.exe", "solver.exe", c.Columns), c.Line);
    EXPECT_EQ(RecordedGameNumber(c.Line), c.Number);
  }
  // A number is accepted just in the form the writer gives it: a leading zero or a missing full
  // stop yields no number.
  EXPECT_EQ(RecordedGameNumber("07. a VS b:"), std::nullopt);
  EXPECT_EQ(RecordedGameNumber("7 a VS b:"), std::nullopt);
}

}  // namespace
}  // namespace zolva
