/*
 * Lists the games of a tournament, one tab-separated line each, for other programs to share out.
 * The plain form loads the contestants of a folder and prints the whole schedule; the --missing
 * form rebuilds the roster from the run's files, compares the schedule with the record files and
 * prints the games still lacking. Both build the schedule once the roster is filled and print
 * through PrintGame, so a game's line has the same form in either.
 */
#include <iostream>

#include "Command.h"
#include "HeadlessTournament.h"
#include "TournamentReport.h"
#include "zolva/ContestantFolder.h"
#include "zolva/GameRecord.h"
#include "zolva/ListedRoster.h"
#include "zolva/Resume.h"
#include "zolva/Schedule.h"

namespace zolva::cli {
namespace {

// One line per game: the names go to other programs' command lines as they are; a
// control byte would break the one line per game.
void PrintGame(Streams& io, const TRoster& roster, const TSchedule& schedule, int k) {
  const TPairing& game = schedule.Game(k);
  io.Out << k + 1 << '\t' << Printable(roster.FileName(game.First)) << '\t'
         << Printable(roster.FileName(game.Second)) << '\n';
}

// The games of the run's schedule that none of the record files holds whole; a record
// cut short or not its game's is named on standard error, and its game listed again.
int PrintMissing(const std::vector<std::string>& args, Streams& io) {
  if (args.size() < 2) throw UsageError{"--missing needs FOLDER"};
  const std::string folder = AbsoluteFolder(args[1]);
  // What follows --missing and FOLDER are record files; there may be none.
  const std::vector<std::string> names(args.begin() + 2, args.end());
  try {
    const std::vector<TRecordFile> records = ReadRecordFiles(names);
    TRunFiles files = ReadRunFiles(folder);
    // Thrown here so that an unreadable run file ends in the same catch as a refused roster, with
    // one line on standard error and ExitFailed.
    if (!files.Unreadable.empty()) throw TListedRosterRefused(files.Unreadable);
    TRoster roster;
    LoadRunRoster(roster, folder, files.Competitors);
    TSchedule schedule;
    schedule.Build(roster);
    const TRecordScan scan = ScanRecords(roster, schedule, records);
    // Problems are reported but do not fail the command: the exit code stays ExitOk.
    for (const std::string& problem : scan.Problems)
      io.Err << "zolvaref: " << Printable(problem) << '\n';
    // Missing() counts games from 1, PrintGame from 0: number 5 goes in as 4 and is printed as 5
    // again.
    for (int number : scan.Missing()) PrintGame(io, roster, schedule, number - 1);
  } catch (const TListedRosterRefused& refused) {
    io.Err << "zolvaref: " << Printable(refused.what()) << '\n';
    return ExitFailed;
  } catch (const TRecordsRefused& refused) {
    io.Err << "zolvaref: " << Printable(refused.what()) << '\n';
    return ExitFailed;
  }
  return ExitOk;
}

// Reads args[0] unchecked, so it needs at least one word; --missing is recognised in first place
// only.
int PrintSchedule(const std::vector<std::string>& args, Streams& io) {
  if (args[0] == "--missing") return PrintMissing(args, io);
  if (args.size() != 1) throw UsageError{"wrong number of arguments for 'schedule'"};
  const std::string folder = AbsoluteFolder(args[0]);
  TRoster roster;
  TResultsTable table;
  TLoadHooks hooks;
  hooks.ShowMessage = [&io](const TLoadMessage& m) { PrintLoadMessage(io.Err, m); };
  try {
    if (LoadContestants(roster, table, folder, hooks) != TLoadResult::Loaded) {
      io.Err << "zolvaref: nothing to play\n";
      return ExitFailed;
    }
  } catch (const TInOutError& error) {
    io.Err << FileErrorLine(error) << '\n';
    return ExitFailed;
  }
  TSchedule schedule;
  schedule.Build(roster);
  for (int k = 0; k < schedule.GameCount; ++k) PrintGame(io, roster, schedule, k);
  return ExitOk;
}

}  // namespace

Command ScheduleCommand() {
  return {"schedule",
          "[--missing] FOLDER [FILE...]",
          "Enrols the programs in FOLDER as a tournament start does (writing\n"
          "COMPETITORS.CSV) and prints the schedule, one line per game: its number, the first\n"
          "and the second program's file name, separated by tabs. Each line can be played\n"
          "anywhere with 'zolvaref game --number K --record FILE' and the records merged\n"
          "with 'zolvaref collect'. With --missing FOLDER FILE... it starts no program\n"
          "and writes nothing: it prints only the lines of the games that the record FILEs\n"
          "do not hold whole (from the run's COMPETITORS.CSV), to play them again.",
          1,
          100001,
          PrintSchedule};
}

}  // namespace zolva::cli
