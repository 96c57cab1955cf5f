#include <iostream>

#include "BoardInput.h"
#include "Command.h"
#include "zolva/ExchangeFiles.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace zolva::cli {

Command MoveCommand() {
  return {"move",
          "PROGRAM PLAYER",
          "Asks PROGRAM for the move of PLAYER (1 or 2) on the board read from standard\n"
          "input, checks it, and prints the board after the move. Exits 1 with the failure\n"
          "text on standard error when the move is refused.",
          2,
          2,
          [](const std::vector<std::string>& args, Streams& io) {
            if (args[1] != "1" && args[1] != "2")
              throw UsageError{"PLAYER must be 1 or 2, not '" + args[1] + "'"};
            std::string error;
            const auto board = ReadBoard(io.In, error);
            if (!board) throw UsageError{"malformed board: " + error};
            TZolvaApp runner(AbsoluteProgramPath(args[0]));
            const std::uint8_t player = static_cast<std::uint8_t>(args[1][0] - '0');
            if (!runner.MakeMove(player, *board)) {
              io.Err << FailureText(runner.LastResult().Outcome) << '\n';
              PrintStartRefusal(io, runner);
              return ExitFailed;
            }
            io.Out << BoardRowsText(runner.ResultBoard);
            return ExitOk;
          }};
}

}  // namespace zolva::cli
