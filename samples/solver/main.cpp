// solver.exe: the opening book for the first moves, then about a second of search per move,
// to the end of the game whenever it can.

#include <chrono>

#include "zolva/samples/Contestant.h"
#include "zolva/samples/OpeningBook.h"
#include "zolva/samples/Solver.h"

int main() {
  // The budget counts from the start, so table set-up and file work are inside it.
  const auto deadline = zolva::samples::TSolver::Clock::now() + std::chrono::milliseconds(950);
  return zolva::samples::RunContestant(
      "Solver sample", [deadline](const zolva::TBoard& board, std::uint8_t player) {
        const auto position = zolva::samples::TBitPosition::FromBoard(board, player);
        if (const auto entry = zolva::samples::FindInBook(position))
          return static_cast<int>(entry->Column);
        zolva::samples::TSolver solver;
        return solver.Think(position, deadline).Column;
      });
}
