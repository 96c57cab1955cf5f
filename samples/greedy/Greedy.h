#pragma once
// The greedy rule: win at once if possible, else block the opponent's immediate win,
// else the column nearest the centre that has room.

#include <cstdint>

#include "zolva/Board.h"

namespace zolva::samples {

int GreedyMove(const TBoard& board, std::uint8_t player);

}  // namespace zolva::samples
