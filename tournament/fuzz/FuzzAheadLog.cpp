// The reader of AHEAD.LOG, the records of games played ahead of GAMES.LOG that a resume
// hands on: the input's first byte picks the first game not logged, the rest is the file.
// Rules: every game read is one of the schedule's from that game on, one the rules allow,
// with a result text the kit writes, and as the file holds it, at a line's start; it has at
// most a move time a cell.

#include <cstdint>
#include <map>
#include <string>

#include "FuzzRoster.h"
#include "zolva/AheadLog.h"
#include "zolva/Board.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zolva;
  using namespace zolva::fuzz;
  static RosterFixture fixture;
  if (size == 0) return 0;
  const int from = data[0] % (fixture.Schedule.GameCount + 1);
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::map<int, TGameResult> games =
      ReadAheadLog(fixture.Roster, fixture.Schedule, bytes, from);
  for (const auto& [k, game] : games) {
    Require(k >= from && k < fixture.Schedule.GameCount, "a game of the schedule not logged",
            std::to_string(k));
    Require(IsKitResultText(game.Text), "a result text the kit writes", game.Text);
    Require(IsGameOfTheRules(game.Columns, game.Text), "a game the rules allow",
            game.Columns + " " + game.Text);
    Require(game.MoveMs.size() <= static_cast<std::size_t>(BoardCells), "a move time a cell at most");
    const std::string logged =
        LoggedGame(fixture.Roster, fixture.Schedule, k, game.Text, game.Columns);
    const std::size_t at = bytes.find(logged);
    Require(at != std::string::npos && (at == 0 || bytes[at - 1] == '\n'),
            "a game as the file holds it", logged);
  }
  return 0;
}
