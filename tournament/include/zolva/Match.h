#pragma once
// One game between two runners: the turn loop and its result text.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "zolva/Board.h"
#include "zolva/ZolvaApp.h"

namespace zolva {

struct TGameResult {
  TOutcome Result = OutcomeNone;  // 1 or 2 the winning side, 3 a draw
  std::string Text;               // "Player 1 won.", "Draw.", "Player 2 lost: <reason>"
  std::string Columns;            // the column of every accepted move, digits '0'..'5'
  // How long each move query's program ran, in the order asked (player 1 first); a
  // replayed record has none.
  std::vector<std::uint32_t> MoveMs;
};

struct TMatchHooks {
  // Shows the board and returns its outcome; EvaluateBoard when unset.
  std::function<TOutcome(const TBoard& board)> ShowBoard;
  // Runs after every accepted move.
  std::function<void()> ProcessMessages;
  // Asked right after ProcessMessages; true abandons the game.
  std::function<bool()> Terminated;
};

// Plays `first` as player 1 against `second` from the empty board. nullopt when the
// game was abandoned: a quit request after an accepted move, or an aborted wait.
std::optional<TGameResult> PlayMatch(TZolvaApp& first, TZolvaApp& second, const TMatchHooks& hooks);

// "Player " p " lost: " reason / "Player " p " won." / "Draw.".
std::string LossText(std::uint8_t player, const std::string& reason);
std::string OutcomeText(TOutcome outcome);

}  // namespace zolva
