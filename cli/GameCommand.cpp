#include <iostream>

#include "BoardInput.h"
#include "Command.h"
#include "StopRequest.h"
#include "zolva/ExchangeFiles.h"
#include "zolva/Match.h"

namespace zolva::cli {
namespace {

int ChangedColumn(const TBoard& before, const TBoard& after) {
  for (int cell = 0; cell < BoardCells; ++cell)
    if (before[cell] != after[cell]) return cell % BoardCols;
  return -1;
}

int PlayOneGame(const std::vector<std::string>& args, Streams& io) {
  TZolvaApp first(AbsoluteProgramPath(args[0]));
  TZolvaApp second(AbsoluteProgramPath(args[1]));
  for (const auto* runner : {&first, &second}) {
    if (runner->ProgramPath.empty()) {
      io.Err << "zolvaref: " << args[runner == &first ? 0 : 1] << ": no such program file\n";
      return ExitFailed;
    }
  }
  StopRequest stop;
  const auto abortIfUrgent = [&] {
    if (!stop.Urgent()) return;
    first.Abort();
    second.Abort();
  };
  first.ProcessMessages = abortIfUrgent;
  second.ProcessMessages = abortIfUrgent;

  TBoard previous;
  int moves = 0;
  TMatchHooks hooks;
  hooks.ShowBoard = [&](const TBoard& board) {
    if (board != previous) {
      ++moves;
      io.Out << "Move " << moves << ": player " << (moves % 2 == 1 ? 1 : 2) << ", column "
             << ChangedColumn(previous, board) << '\n'
             << BoardRowsText(board) << '\n'
             << std::flush;
      previous = board;
    }
    return EvaluateBoard(board).Outcome;
  };
  hooks.Terminated = [&] { return stop.Requested(); };
  const auto result = PlayMatch(first, second, hooks);
  if (!result) {
    io.Err << "zolvaref: stopped; the game was abandoned\n";
    return ExitStopped;
  }
  io.Out << result->Text << '\n';
  for (const TZolvaApp* runner : {&first, &second}) PrintStartRefusal(io, *runner);
  return ExitOk;
}

}  // namespace

Command GameCommand() {
  return {"game",
          "FIRST SECOND",
          "Plays one game between two programs, FIRST as player 1. Prints the board after\n"
          "each move, then the result as GAMES.LOG words it: \"Player 1 won.\", \"Draw.\"\n"
          "or \"Player 2 lost: \" and the reason. Ctrl-C abandons the game (exit 130).",
          2,
          2,
          PlayOneGame};
}

}  // namespace zolva::cli
