// Whole games between samples through the runner, as a tournament plays them.

#include <gtest/gtest.h>

#include "SampleGame.h"
#include "TempFolder.h"
#include "zolva/ZolvaLang.h"

namespace zolva::samples::testing {
namespace {

using zolva::testing::TempFolder;

struct TMatchCase {
  const char* Name;
  TProgram First;
  TProgram Second;
  int Games;
  std::uint8_t MustNotLose;  // 0, or the player who must never lose
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const TMatchCase& c, std::ostream* out) { *out << c.Name; }

std::string Describe(const TGameRecord& record) {
  return "moves " + record.Moves + ", outcome " + std::to_string(record.Outcome) +
         (record.FailedPlayer
              ? ", player " + std::to_string(record.FailedPlayer) + " failed: " + record.Failure
              : "");
}

class SampleMatch : public ::testing::TestWithParam<TMatchCase> {};

TEST_P(SampleMatch, EveryMoveQueryIsAnsweredLegally) {
  const auto& c = GetParam();
  FillTextTable();
  // Both share one folder and so one pair of exchange files, as in a tournament.
  TempFolder folder;
  TZolvaApp first(folder.AddProgram(c.First.Path, std::string("first-") + c.First.Name));
  TZolvaApp second(folder.AddProgram(c.Second.Path, std::string("second-") + c.Second.Name));
  int slowest = 0;
  for (int game = 0; game < c.Games; ++game) {
    const TGameRecord record = PlayGame(first, second);
    SCOPED_TRACE("game " + std::to_string(game) + ": " + Describe(record));
    ASSERT_EQ(record.FailedPlayer, 0);
    EXPECT_NE(record.Outcome, OutcomeNone);
    if (c.MustNotLose) {
      EXPECT_NE(record.Outcome, Opponent(c.MustNotLose));
      slowest = std::max(slowest, record.SlowestMoveMs[c.MustNotLose]);
    }
  }
  if (c.MustNotLose) RecordProperty("slowest_move_ms", slowest);
}

const TMatchCase QuickMatches[] = {
    {"RandomVsGreedy", RandomProgram, GreedyProgram, 10, 0},
    {"GreedyVsRandom", GreedyProgram, RandomProgram, 10, 0},
    {"RandomVsRandom", RandomProgram, RandomProgram, 10, 0},
    {"HuddleVsRandom", HuddleProgram, RandomProgram, 5, 0},
    {"RandomVsHuddle", RandomProgram, HuddleProgram, 5, 0},
    {"GreedyVsHuddle", GreedyProgram, HuddleProgram, 1, 0},
    {"HuddleVsGreedy", HuddleProgram, GreedyProgram, 1, 0},
    {"MinimalCppVsMinimalPython", MinimalCppProgram, MinimalPythonProgram, 1, 0},
    {"MinimalPythonVsRandom", MinimalPythonProgram, RandomProgram, 3, 0},
    {"RandomVsMinimalCpp", RandomProgram, MinimalCppProgram, 3, 0},
};
INSTANTIATE_TEST_SUITE_P(Quick, SampleMatch, ::testing::ValuesIn(QuickMatches),
                         [](const auto& info) { return std::string(info.param.Name); });

// One game each, so that every solver game is a test of its own and they run side by side.
const TMatchCase SolverGames[] = {
    {"SolverFirstVsGreedy", SolverProgram, GreedyProgram, 1, 1},
    {"GreedyFirstVsSolver", GreedyProgram, SolverProgram, 1, 2},
    {"SolverFirstVsRandomA", SolverProgram, RandomProgram, 1, 1},
    {"SolverFirstVsRandomB", SolverProgram, RandomProgram, 1, 1},
    {"SolverFirstVsRandomC", SolverProgram, RandomProgram, 1, 1},
    {"RandomFirstVsSolverA", RandomProgram, SolverProgram, 1, 2},
    {"RandomFirstVsSolverB", RandomProgram, SolverProgram, 1, 2},
    {"RandomFirstVsSolverC", RandomProgram, SolverProgram, 1, 2},
    {"SolverFirstVsHuddle", SolverProgram, HuddleProgram, 1, 1},
    {"HuddleFirstVsSolver", HuddleProgram, SolverProgram, 1, 2},
};
INSTANTIATE_TEST_SUITE_P(Solver, SampleMatch, ::testing::ValuesIn(SolverGames),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace zolva::samples::testing
