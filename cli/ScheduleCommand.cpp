#include <iostream>

#include "Command.h"
#include "HeadlessTournament.h"
#include "TournamentReport.h"
#include "zolva/ContestantFolder.h"
#include "zolva/Schedule.h"

namespace zolva::cli {
namespace {

int PrintSchedule(const std::vector<std::string>& args, Streams& io) {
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
  for (int k = 0; k < schedule.GameCount; ++k) {
    const TPairing& game = schedule.Game(k);
    // The names go to other programs' command lines as they are; a control byte would
    // break the one line per game.
    io.Out << k + 1 << '\t' << Printable(roster.FileName(game.First)) << '\t'
           << Printable(roster.FileName(game.Second)) << '\n';
  }
  return ExitOk;
}

}  // namespace

Command ScheduleCommand() {
  return {"schedule",
          "FOLDER",
          "Enrols the programs in FOLDER as a tournament start does (writing\n"
          "COMPETITORS.CSV) and prints the schedule, one line per game: its number, the first\n"
          "and the second program's file name, separated by tabs. Each line can be played\n"
          "anywhere with 'zolvaref game --number K --record FILE' and the records merged\n"
          "with 'zolvaref collect'.",
          1,
          1,
          PrintSchedule};
}

}  // namespace zolva::cli
