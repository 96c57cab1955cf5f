#pragma once
// The built sample programs, and one whole game between two contestants through the runner.

#include <cstdint>
#include <string>

#include "zolva/Board.h"
#include "zolva/ZolvaApp.h"

namespace zolva::samples::testing {

struct TProgram {
  const char* Name;  // the file name in a contestants' folder
  const char* Path;  // the built program
};

inline constexpr TProgram RandomProgram{"random.exe", ZOLVA_SAMPLE_RANDOM};
inline constexpr TProgram GreedyProgram{"greedy.exe", ZOLVA_SAMPLE_GREEDY};
inline constexpr TProgram SolverProgram{"solver.exe", ZOLVA_SAMPLE_SOLVER};
inline constexpr TProgram HuddleProgram{"huddle.exe", ZOLVA_SAMPLE_HUDDLE};
inline constexpr TProgram MinimalCppProgram{"minimal-cpp.exe", ZOLVA_MINIMAL_CPP};
inline constexpr TProgram MinimalPythonProgram{"minimal-py.exe", ZOLVA_MINIMAL_PYTHON};

struct TGameRecord {
  TOutcome Outcome = OutcomeNone;  // 1 or 2 the winner, 3 a draw, 0 a move query failed
  std::uint8_t FailedPlayer = 0;
  std::string Failure;               // the runner's text for the failed move
  std::string Moves;                 // the columns played, as digits
  int SlowestMoveMs[3] = {0, 0, 0};  // per player
};

// Plays from the empty board, player 1 first, until a line, a full board or a failure.
TGameRecord PlayGame(TZolvaApp& first, TZolvaApp& second);

// The column where `after` differs from `before`.
int PlayedColumn(const TBoard& before, const TBoard& after);

}  // namespace zolva::samples::testing
