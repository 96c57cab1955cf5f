// solver.exe: searches each position for about a second, and to the end whenever it can.

#include <chrono>

#include "zolva/samples/Contestant.h"
#include "zolva/samples/Solver.h"

int main() {
  // The budget counts from the start, so table set-up and file work are inside it.
  const auto deadline = zolva::samples::TSolver::Clock::now() + std::chrono::milliseconds(950);
  return zolva::samples::RunContestant(
      "Solver sample",
      [deadline](const zolva::TBoard& board, std::uint8_t player) {
        zolva::samples::TSolver solver;
        return solver.Think(zolva::samples::TBitPosition::FromBoard(board, player), deadline).Column;
      });
}
