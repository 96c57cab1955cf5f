// The record reader behind `zolvaref collect`: record files (cut from the input at bytes
// 0x1E) collected against the seed roster. Rules: a collect that is accepted holds every
// game of the schedule, each one the rules allow, with a result text the kit writes, and
// each exactly as one of the records holds it; a refusal's text is fit to show once masked.

#include <cstdint>
#include <string>

#include "FuzzRoster.h"
#include "zolva/AnswerExcerpt.h"
#include "zolva/GameRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zolva;
  using namespace zolva::fuzz;
  static RosterFixture fixture;
  std::vector<TRecordFile> files;
  for (std::string& part : SplitParts(data, size))
    files.push_back({"rec-" + std::to_string(files.size() + 1), std::move(part)});
  std::vector<TGameResult> games;
  try {
    games = CollectRecords(fixture.Roster, fixture.Schedule, files);
  } catch (const TRecordsRefused& refused) {
    RequireShowable(MaskControlBytes(refused.what()), "a refusal");
    return 0;
  }
  Require(static_cast<int>(games.size()) == fixture.Schedule.GameCount,
          "a collect holds every game of the schedule");
  for (int k = 0; k < fixture.Schedule.GameCount; ++k) {
    const TGameResult& game = games[k];
    Require(IsKitResultText(game.Text), "a result text the kit writes", game.Text);
    Require(IsGameOfTheRules(game.Columns, game.Text), "a game the rules allow",
            game.Columns + " " + game.Text);
    const std::string logged =
        LoggedGame(fixture.Roster, fixture.Schedule, k, game.Text, game.Columns);
    bool recorded = false;
    for (const TRecordFile& file : files) {
      const std::size_t at = file.Bytes.find(logged);
      recorded = recorded || (at != std::string::npos && (at == 0 || file.Bytes[at - 1] == '\n'));
    }
    Require(recorded, "a collected game is as a record holds it", logged);
  }
  return 0;
}
