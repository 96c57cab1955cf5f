/*
 * Judges a board from standard input without running any program: the board is parsed and
 * evaluated, and the outcome printed as one line.
 */
#include <iostream>

#include "BoardInput.h"
#include "Command.h"

namespace zolva::cli {

Command EvalCommand() {
  return {"eval",
          "",
          "Reads a board on standard input (six lines of six digits 0/1/2, row 0 at the top)\n"
          "and prints its outcome: 0 the game goes on, 3 a draw, or 1 / 2 followed by the\n"
          "winning line as STARTROW STARTCOL ROWSTEP COLSTEP.",
          0,
          0,
          [](const std::vector<std::string>&, Streams& io) {
            std::string error;
            const auto board = ReadBoard(io.In, error);
            if (!board) throw UsageError{"malformed board: " + error};
            const TEvaluation result = EvaluateBoard(*board);
            // The cast makes the outcome print as digits; a byte-sized integer would go out as a
            // character.
            io.Out << int(result.Outcome);
            // Only a win has a line to add: player 1 with StartRow 5, StartCol 0, RowStep 0 and
            // ColStep 1 prints "1 5 0 0 1".
            if (result.Outcome == 1 || result.Outcome == 2) {
              const TWinLine& line = result.WinLine;
              io.Out << ' ' << line.StartRow << ' ' << line.StartCol << ' ' << line.RowStep << ' '
                     << line.ColStep;
            }
            io.Out << '\n';
            return ExitOk;
          }};
}

}  // namespace zolva::cli
