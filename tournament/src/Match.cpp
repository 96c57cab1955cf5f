/*
 * Plays one game between two programs, asking them in turn for a move until the board is decided,
 * a query fails or the game is stopped. A stopped game gives no result; the others come back with
 * result, text, columns and times.
 */
#include "zolva/Match.h"

namespace zolva {

std::string LossText(std::uint8_t player, const std::string& reason) {
  return "Player " + std::to_string(player) + " lost: " + reason;
}

std::string OutcomeText(TOutcome outcome) {
  if (outcome == OutcomeDraw) return "Draw.";
  return "Player " + std::to_string(outcome) + " won.";
}

std::optional<TGameResult> PlayMatch(TZolvaApp& first, TZolvaApp& second,
                                     const TMatchHooks& hooks) {
  // A ShowBoard hook replaces EvaluateBoard: what it returns decides whether play goes on.
  const auto show = [&](const TBoard& board) {
    return hooks.ShowBoard ? hooks.ShowBoard(board) : EvaluateBoard(board).Outcome;
  };
  TBoard board;
  TOutcome outcome = show(board);
  std::uint8_t side = 1;
  TGameResult game;
  while (outcome == OutcomeNone) {
    TZolvaApp& mover = side == 1 ? first : second;
    const bool accepted = mover.MakeMove(side, board);
    const TQueryResult& query = mover.LastResult();
    // An aborted wait is no result at all: nobody lost. A contestant that had ended
    // before the abort took effect was judged, and its failure text stands.
    if (query.Outcome == TQueryOutcome::Aborted) return std::nullopt;
    // A failed query's time is kept too, so a lost game has one time more than it has columns.
    game.MoveMs.push_back(query.Ms);
    if (!accepted) {
      game.Result = Opponent(side);
      game.Text = LossText(side, FailureText(query.Outcome));
      return game;
    }
    // The column comes from comparing the two boards, so this must precede the assignment below.
    game.Columns += static_cast<char>('0' + MoveColumn(board, mover.ResultBoard()));
    board = mover.ResultBoard();
    outcome = show(board);
    side = Opponent(side);
    if (hooks.ProcessMessages) hooks.ProcessMessages();
    if (hooks.Terminated && hooks.Terminated()) return std::nullopt;
  }
  game.Result = outcome;
  game.Text = OutcomeText(outcome);
  return game;
}

}  // namespace zolva
