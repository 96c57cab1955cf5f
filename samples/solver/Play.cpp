#include "zolva/samples/Play.h"

#include "zolva/samples/OpeningBook.h"

namespace zolva::samples {

TSearchResult ChooseMove(const TBitPosition& position, TSolver::Clock::time_point deadline) {
  if (const auto entry = FindInBook(position))
    return {entry->Column, entry->Score * ScoreUnit, BoardCells - position.Moves(), true, 0, true};
  // A small table: the search stays mostly in the cache, which pays more than holding more.
  TSolver solver(18);
  return solver.Think(position, deadline);
}

}  // namespace zolva::samples
