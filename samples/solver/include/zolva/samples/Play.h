#pragma once
// The solver contestant's choice of a move.

#include "zolva/samples/Solver.h"

namespace zolva::samples {

// The time a move may take, counted from the program's start: well inside the referee's
// limit, with room for a loaded machine.
constexpr std::chrono::milliseconds MoveBudget{1400};

// The opening book's move, else the search's until `deadline` (see TSolver::Think).
TSearchResult ChooseMove(const TBitPosition& position, TSolver::Clock::time_point deadline);

}  // namespace zolva::samples
