#pragma once
// The board, the drop rule and the evaluation into an outcome and a winning line.

#include <array>
#include <cstdint>

namespace zolva {

constexpr int BoardRows = 6;
constexpr int BoardCols = 6;
constexpr int BoardCells = BoardRows * BoardCols;
// A contestant's answer must come within this time of its start: the one rule of the game's
// protocol that is a number, which the sample contestants plan their moves by too.
constexpr std::uint32_t ContestantTimeLimitMs = 3000;

// Cell (row, col) is byte row * 6 + col. Row 0 is the top, row 5 the bottom:
//
//   row 0:  0  1  2  3  4  5
//   ...
//   row 5: 30 31 32 33 34 35
//
// Cells hold 0 (empty), 1 (player 1) or 2 (player 2).
struct TBoard {
  std::array<std::uint8_t, BoardCells> Cells{};

  std::uint8_t& At(int row, int col) { return Cells[row * BoardCols + col]; }
  std::uint8_t At(int row, int col) const { return Cells[row * BoardCols + col]; }
  std::uint8_t& operator[](int index) { return Cells[index]; }
  std::uint8_t operator[](int index) const { return Cells[index]; }
  bool operator==(const TBoard&) const = default;
};
static_assert(sizeof(TBoard) == 36, "TBoard is exactly the 36 cells");

// 0 the game goes on, 1 or 2 that player has four in a line, 3 a draw.
using TOutcome = std::uint8_t;
constexpr TOutcome OutcomeNone = 0;
constexpr TOutcome OutcomeDraw = 3;

struct TWinLine {
  std::int32_t StartRow = 0;
  std::int32_t StartCol = 0;
  std::int32_t RowStep = 0;
  std::int32_t ColStep = 0;
  bool operator==(const TWinLine&) const = default;
};

struct TEvaluation {
  TOutcome Outcome = OutcomeNone;
  TWinLine WinLine;  // meaningful only for outcomes 1 and 2
};

TEvaluation EvaluateBoard(const TBoard& board);

// The row a piece dropped into col comes to rest in: the lowest empty cell,
// or -1 when the column is full (its row-0 cell is occupied).
int DropRow(const TBoard& board, int col);

// The column a move dropped its piece into: the first cell that differs; -1 for none.
int MoveColumn(const TBoard& before, const TBoard& after);

inline bool ColumnHasRoom(const TBoard& board, int col) { return board.At(0, col) == 0; }

inline std::uint8_t Opponent(std::uint8_t player) { return static_cast<std::uint8_t>(3 - player); }

}  // namespace zolva
