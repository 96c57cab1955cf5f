#pragma once
// What every sample contestant does on one start: read ZOLVA.SIS from the working
// directory, answer into ZOLVA.VAL, and exit. A question it cannot read gets no answer.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zolva/Board.h"

namespace zolva::samples {

// Exit statuses of a sample contestant.
constexpr int ExitAnswered = 0;
constexpr int ExitNoAnswer = 3;     // the question was missing or malformed
constexpr int ExitWriteFailed = 4;  // ZOLVA.VAL could not be written

struct TQuestion {
  bool IsInfo = false;
  std::uint8_t Player = 0;  // 1 or 2 for a move question
  TBoard Board;
};

// The info question ("0") or a move question (the player's digit, then six rows of
// six digits 0..2 with LF or CR LF line ends) on a board where every piece rests on
// the bottom row or on another piece and at least one column has room. Anything else
// gives nullopt. Bytes after the seventh line are ignored.
std::optional<TQuestion> ParseQuestion(std::string_view bytes);

// Six rows of six digits, each line ended by CR LF.
std::string MoveAnswer(const TBoard& board);
// The author's line ended by CR LF.
std::string InfoAnswer(std::string_view author);

// Columns with room, left to right.
std::vector<int> LegalColumns(const TBoard& board);
// The board after `player` drops a piece into `col`, which must have room.
TBoard WithMove(TBoard board, int col, std::uint8_t player);
// True when dropping into `col` gives `player` four in a line.
bool MoveWins(const TBoard& board, int col, std::uint8_t player);

// Chooses a column with room for `player` on `board`.
using MoveChooser = std::function<int(const TBoard& board, std::uint8_t player)>;

// One start of a contestant in the current directory; returns the exit status.
int RunContestant(std::string_view author, const MoveChooser& choose);

}  // namespace zolva::samples
