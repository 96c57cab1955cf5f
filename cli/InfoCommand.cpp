/*
 * Builds the command entry that asks one program for its author: the answer goes to standard
 * output, while a refusal or a file error goes to the error stream and ends in ExitFailed.
 */
#include <filesystem>
#include <iostream>

#include "BoardInput.h"
#include "Command.h"
#include "TournamentReport.h"
#include "zolva/Compliance.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace zolva::cli {

Command InfoCommand() {
  return {"info",
          "PROGRAM",
          "Asks PROGRAM for its author (the info query) and prints the author line.\n"
          "Exits 1 with the reason on standard error when no answer comes.",
          1,
          1,
          [](const std::vector<std::string>& args, Streams& io) {
            TZolvaApp runner(ProgramArgument(args[0]));
            try {
              // A false return leaves the reason in the runner, which is why it is asked again
              // here; a file failure arrives as an exception instead.
              if (!runner.QueryAuthor()) {
                io.Err << "zolvaref: " << Printable(WhyNoAuthor(runner)) << '\n';
                PrintFailureReason(io, runner);
                return ExitFailed;
              }
            } catch (const TInOutError& error) {
              io.Err << FileErrorLine(error) << '\n';
              return ExitFailed;
            }
            // The author line comes from the program: no control byte reaches the terminal.
            io.Out << Printable(runner.Author()) << '\n';
            return ExitOk;
          }};
}

}  // namespace zolva::cli
