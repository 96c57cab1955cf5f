#pragma once
// The solver contestant's choice of a move.

#include <chrono>

#include "zolva/Board.h"
#include "zolva/samples/Solver.h"

namespace zolva::samples {

// The time a move may take, counted from the program's start: well inside the referee's
// limit, with room for a loaded machine.
constexpr std::chrono::milliseconds MoveBudget{1400};
// Half the limit at most: the start, the exchange files and a busy machine take the rest, and
// a query past half the limit is what `zolvaref check` warns of.
static_assert(MoveBudget <= std::chrono::milliseconds(ContestantTimeLimitMs) / 2,
              "the solver's move budget must leave half the referee's time limit free");

// The opening book's move, else the search's until `deadline` (see TSolver::Think).
TSearchResult ChooseMove(const TBitPosition& position, TSolver::Clock::time_point deadline);

}  // namespace zolva::samples
