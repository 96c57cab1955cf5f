/*
 * Plays a whole game by asking two contestants for moves in turn, timing each query and taking the
 * mover's result board as the next position. The game ends on a decided board or a failed query,
 * whose player and error text are recorded.
 */
#include "SampleGame.h"

#include <algorithm>
#include <chrono>

namespace zolva::samples::testing {

int PlayedColumn(const TBoard& before, const TBoard& after) {
  // Cells run row by row, so the remainder is the column: with six columns, cell 32 gives 2.
  for (int cell = 0; cell < BoardCells; ++cell)
    if (before[cell] != after[cell]) return cell % BoardCols;
  return -1;
}

TGameRecord PlayGame(TZolvaApp& first, TZolvaApp& second) {
  TGameRecord record;
  TBoard board;
  for (std::uint8_t player = 1; record.Outcome == OutcomeNone; player = Opponent(player)) {
    TZolvaApp& mover = player == 1 ? first : second;
    const auto start = std::chrono::steady_clock::now();
    const bool moved = mover.MakeMove(player, board);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    record.SlowestMoveMs[player] =
        std::max(record.SlowestMoveMs[player], static_cast<int>(elapsed.count()));
    if (!moved) {
      record.FailedPlayer = player;
      record.Failure = mover.LastError();
      return record;
    }
    // Must precede the assignment below, which overwrites the board being compared.
    record.Moves += static_cast<char>('0' + PlayedColumn(board, mover.ResultBoard()));
    board = mover.ResultBoard();
    record.Outcome = EvaluateBoard(board).Outcome;
  }
  return record;
}

}  // namespace zolva::samples::testing
