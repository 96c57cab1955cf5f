// The resume reader with the resume carried out: a run's COMPETITORS.CSV, GAMES.LOG and
// MOVES.LOG (cut from the input at bytes 0x1E; a file left out is missing) planned against
// the seed roster, then the logs cut back as the run does. Rules: every game taken over is
// one the rules allow, with a result text the kit writes; the logs cut back hold exactly
// the lines a run writes for those games; a refusal's text is fit to show once masked.

#include <cstdint>
#include <string>

#include "FuzzRoster.h"
#include "zolva/AnswerExcerpt.h"
#include "zolva/Resume.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zolva;
  using namespace zolva::fuzz;
  static RosterFixture fixture;
  const std::vector<std::string> parts = SplitParts(data, size);
  TRunFiles files;
  files.Competitors = parts[0];
  if (parts.size() > 1) files.GamesLog = parts[1];
  if (parts.size() > 2) files.MovesLog = parts[2];
  TResumePlan plan;
  try {
    plan = PlanResume(fixture.Roster, fixture.Schedule, files);
  } catch (const TResumeRefused& refused) {
    RequireShowable(MaskControlBytes(refused.what()), "a refusal");
    return 0;
  }
  const int done = static_cast<int>(plan.Done.size());
  Require(done <= fixture.Schedule.GameCount, "no more games than the schedule's");
  std::string games = "\r\n", moves = "\r\n";
  for (int k = 0; k < done; ++k) {
    const TGameResult& game = plan.Done[k];
    Require(IsKitResultText(game.Text), "a result text the kit writes", game.Text);
    Require(IsGameOfTheRules(game.Columns, game.Text), "a game the rules allow",
            game.Columns + " " + game.Text);
    const std::string logged =
        LoggedGame(fixture.Roster, fixture.Schedule, k, game.Text, game.Columns);
    const std::size_t split = logged.find("\r\n") + 2;
    games += logged.substr(0, split);
    moves += logged.substr(split);
  }
  // Carried out: each log keeps its first bytes, or is made anew when it keeps none.
  if (plan.GamesLogKept == 0) {
    Require(done == 0 && plan.MovesLogKept == 0, "logs made anew take over no game");
    return 0;
  }
  Require(files.GamesLog && files.GamesLog->size() >= plan.GamesLogKept &&
              files.GamesLog->substr(0, plan.GamesLogKept) == games,
          "the GAMES.LOG kept is the taken games' lines", *files.GamesLog);
  Require(files.MovesLog && files.MovesLog->size() >= plan.MovesLogKept &&
              files.MovesLog->substr(0, plan.MovesLogKept) == moves,
          "the MOVES.LOG kept is the taken games' lines", files.MovesLog.value_or(""));
  return 0;
}
