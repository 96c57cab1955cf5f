/*
 * Plays a single move for one program on a board given as text. The player argument, the board
 * text and the state of the game are checked in that order, and only then is a runner built and
 * asked. Bad input leaves as an exception, while a refused move is reported here and returns
 * ExitFailed.
 */
#include <iostream>

#include "BoardInput.h"
#include "Command.h"
#include "zolva/QuestionFile.h"
#include "zolva/ExchangeFiles.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace zolva::cli {

Command MoveCommand() {
  return {"move",
          "PROGRAM PLAYER",
          "Asks PROGRAM for the move of PLAYER (1 or 2) on the board read from standard\n"
          "input, checks it, and prints the board after the move. Exits 1 with the failure\n"
          "text on standard error (and the kit's reason, where it has one, on the next line)\n"
          "when the move is refused. A board that is already won or full has no move to ask\n"
          "for and is refused as bad input (exit 2).",
          2,
          2,
          [](const std::vector<std::string>& args, Streams& io) {
            if (args[1] != "1" && args[1] != "2")
              throw UsageError{"PLAYER must be 1 or 2, not '" + args[1] + "'"};
            std::string error;
            const auto board = ReadBoard(io.In, error);
            if (!board) throw UsageError{"malformed board: " + error};
            const TOutcome outcome = EvaluateBoard(*board).Outcome;
            if (outcome == OutcomeDraw)
              throw BadArgument{"the board is full (a draw): there is no move to ask for"};
            // Draws are gone by now, so anything but OutcomeNone is a win, and its numeric value
            // is the winner's number in the message.
            if (outcome != OutcomeNone)
              throw BadArgument{"the board is already won by player " + std::to_string(outcome) +
                                ": there is no move to ask for"};
            TZolvaApp runner(ProgramArgument(args[0]));
            RequireWritableQuestion(runner);
            // The first check left only "1" or "2", so one character is enough: '2' - '0' gives 2.
            const std::uint8_t player = static_cast<std::uint8_t>(args[1][0] - '0');
            if (!runner.MakeMove(player, *board)) {
              io.Err << FailureText(runner.LastResult().Outcome) << '\n';
              PrintFailureReason(io, runner);
              return ExitFailed;
            }
            io.Out << BoardRowsText(runner.ResultBoard());
            return ExitOk;
          }};
}

}  // namespace zolva::cli
