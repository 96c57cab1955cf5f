// zolvasolve: the exact value of a position and of each of its moves, searched to the end.
//
//   zolvasolve [COLUMNS]
//
// COLUMNS are the moves played from the empty board, as column digits 0..5 (left to right);
// without them the empty board is solved.

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "zolva/samples/Solver.h"

namespace {

using zolva::samples::TBitPosition;
using zolva::samples::TSolver;

std::string Describe(int score, int moves) {
  if (score == 0) return "draw";
  const int pieces = zolva::samples::PiecesAtEnd(score, moves);
  return std::string(score > 0 ? "win" : "loss") + " for the side to move, the game ends with piece " +
         std::to_string(pieces);
}

bool ParseMoves(std::string_view text, TBitPosition& position) {
  for (char digit : text) {
    const int col = digit - '0';
    if (col < 0 || col >= zolva::BoardCols || !position.CanPlay(col) || position.ColumnWins(col)) return false;
    position.PlayColumn(col);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TBitPosition position;
  if (argc > 2 || (argc == 2 && !ParseMoves(argv[1], position))) {
    std::fprintf(stderr, "usage: zolvasolve [COLUMNS]  (moves from the empty board as digits 0..5, none winning)\n");
    return 2;
  }
  TSolver solver(25);
  const auto start = std::chrono::steady_clock::now();
  const auto seconds = [&start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const int moves = position.Moves();
  const int score = solver.Solve(position);
  std::printf("position \"%s\" (%d pieces): score %d, %s  [%.1f s]\n", argc == 2 ? argv[1] : "", moves,
              score / zolva::samples::ScoreUnit, Describe(score, moves).c_str(), seconds());
  const auto columns = solver.SolveColumns(position);
  for (int col = 0; col < zolva::BoardCols; ++col) {
    if (!columns[col]) {
      std::printf("  column %d: full\n", col);
      continue;
    }
    std::printf("  column %d: score %d, %s  [%.1f s]\n", col, *columns[col] / zolva::samples::ScoreUnit,
                Describe(*columns[col], moves).c_str(), seconds());
  }
  return 0;
}
