/*
 * Writes the questions put to a contestant, reads its answers and checks the move. Both readers
 * wrap the answer in StringBytes and hand it to the shared parsing templates, so end of data and
 * Ctrl-Z act alike. Parsing a move does not validate it; IsLegalMove does that by comparing the
 * boards.
 */
#include "zolva/ExchangeFiles.h"

#include "AnswerParsing.h"
#include "zolva/ZolvaLang.h"

namespace zolva {

std::string InfoQuestion() { return "0\r\n"; }

std::string MoveQuestion(std::uint8_t player, const TBoard& board) {
  std::string text;
  text.reserve(51);
  text += static_cast<char>('0' + player);
  text += "\r\n";
  for (int row = 0; row < BoardRows; ++row) {
    for (int col = 0; col < BoardCols; ++col) text += static_cast<char>('0' + board.At(row, col));
    text += "\r\n";
  }
  return text;
}

namespace {

class StringBytes {
 public:
  explicit StringBytes(std::string_view bytes) : bytes_(bytes) {}
  int Get() {
    // The position stays on a Ctrl-Z, so every later call returns EOF too.
    if (pos_ >= bytes_.size() || bytes_[pos_] == EndOfFileByte) return EOF;
    // Without the unsigned cast, byte 0xFF could read as EOF.
    return static_cast<unsigned char>(bytes_[pos_++]);
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

}  // namespace

// A missing cell becomes 26 - 48 = -22, stored as 234, which IsLegalMove refuses as no player's
// piece.
TBoard ReadMoveAnswer(std::string_view answer) {
  StringBytes bytes(answer);
  return detail::ParseMoveAnswer(bytes);
}

std::string ReadAuthorLine(std::string_view answer) {
  StringBytes bytes(answer);
  return CutToCharacters(detail::ParseAuthorLine(bytes), MaxAuthorLength);
}

bool IsLegalMove(const TBoard& before, const TBoard& after, std::uint8_t player) {
  int changed = -1;
  for (int cell = 0; cell < BoardCells; ++cell) {
    if (after[cell] == before[cell]) continue;
    if (changed >= 0) return false;
    changed = cell;
  }
  if (changed < 0) return false;
  const int row = changed / BoardCols;
  // The row test comes first, so the cell below is never looked up past the end of the board.
  return after[changed] == player && before[changed] == 0 &&
         (row == BoardRows - 1 || before[changed + BoardCols] != 0);
}

std::string BoardRowsText(const TBoard& board) {
  std::string text;
  for (int row = 0; row < BoardRows; ++row) {
    for (int col = 0; col < BoardCols; ++col) text += static_cast<char>('0' + board.At(row, col));
    text += '\n';
  }
  return text;
}

}  // namespace zolva
