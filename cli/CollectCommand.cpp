/*
 * Turns the command line of collect into a RunRequest and leaves the work to HeadlessTournament,
 * whose result becomes the exit code. The Collect flag marks the request as one built from
 * records.
 */
#include "Command.h"
#include "HeadlessTournament.h"

namespace zolva::cli {

Command CollectCommand() {
  return {"collect",
          "FOLDER FILE...",
          "Builds FOLDER's GAMES.LOG, MOVES.LOG, RESULTS.CSV and COMPETITORS.CSV from the\n"
          "records that 'zolvaref game --number K --record FILE' wrote, as a run of the\n"
          "whole schedule would have written them. The roster comes from the COMPETITORS.CSV\n"
          "that 'zolvaref schedule FOLDER' wrote (the programs are not asked again and need\n"
          "not be there); a record cut short or of another game, a game recorded twice and\n"
          "games missing are refused (exit 1), naming them, and nothing is written.",
          2,
          100000,
          [](const std::vector<std::string>& args, Streams& io) {
            RunRequest request;
            request.Folder = AbsoluteFolder(args[0]);
            request.Collect = true;
            // The minimum of two arguments, checked by Main before this runs, guarantees that
            // args[0] exists and that at least one record follows it.
            request.Records.assign(args.begin() + 1, args.end());
            HeadlessTournament tournament(io);
            return tournament.Run(request);
          }};
}

}  // namespace zolva::cli
