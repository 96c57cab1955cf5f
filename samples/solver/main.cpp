// solver.exe: the opening book for the first moves, then a search to the end of the game.

#include "zolva/samples/Contestant.h"
#include "zolva/samples/Play.h"

int main() {
  // The budget counts from the start, so table set-up and file work are inside it.
  const auto deadline = zolva::samples::TSolver::Clock::now() + zolva::samples::MoveBudget;
  return zolva::samples::RunContestant(
      "Solver sample", [deadline](const zolva::TBoard& board, std::uint8_t player) {
        const auto position = zolva::samples::TBitPosition::FromBoard(board, player);
        return zolva::samples::ChooseMove(position, deadline).Column;
      });
}
