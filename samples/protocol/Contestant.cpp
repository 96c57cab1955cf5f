/*
 * Runs one question through to one answer: RunContestant reads the bytes, ParseQuestion checks
 * them line by line, the chooser picks a column, and the board after that move goes out as text.
 * ZOLVA.VAL is opened only once the question has parsed and, for a move, the column has been
 * checked, so an earlier failure leaves that file untouched.
 */
#include "zolva/samples/Contestant.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace zolva::samples {
namespace {

// A real question is 51 bytes; reading a bounded prefix keeps a huge file harmless.
constexpr std::size_t MaxQuestionBytes = 4096;

std::string ReadQuestionFile() {
  std::ifstream in("ZOLVA.SIS", std::ios::binary);
  if (!in) return {};
  std::string bytes(MaxQuestionBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer ends the read early; gcount gives the bytes that did arrive,
  // and the zero padding is cut off.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

bool WriteAnswerFile(const std::string& bytes) {
  std::FILE* file = std::fopen("ZOLVA.VAL", "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose runs first so the file is closed even after a short write, and its result counts
  // because buffered bytes may fail only then.
  return std::fclose(file) == 0 && written;
}

// Splits off the next line (without LF and one CR before it); false past the end.
bool NextLine(std::string_view& rest, std::string_view& line) {
  if (rest.empty()) return false;
  const auto end = rest.find('\n');
  line = rest.substr(0, end);
  // A last line without LF is still returned whole, and the emptied view makes the next call
  // report the end.
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

bool ReadRow(std::string_view line, TBoard& board, int row) {
  if (line.size() != BoardCols) return false;
  for (int col = 0; col < BoardCols; ++col) {
    const char digit = line[col];
    if (digit < '0' || digit > '2') return false;
    board.At(row, col) = static_cast<std::uint8_t>(digit - '0');
  }
  return true;
}

bool PiecesAreStacked(const TBoard& board) {
  // Row 0 is the top: a piece in row 2 above an empty cell in row 3 is refused. The bottom row has
  // nothing beneath it, so the loop stops one row short.
  for (int row = 0; row + 1 < BoardRows; ++row)
    for (int col = 0; col < BoardCols; ++col)
      if (board.At(row, col) != 0 && board.At(row + 1, col) == 0) return false;
  return true;
}

}  // namespace

std::optional<TQuestion> ParseQuestion(std::string_view bytes) {
  std::string_view line;
  if (!NextLine(bytes, line)) return std::nullopt;
  TQuestion question;
  if (line == "0") {
    question.IsInfo = true;
    return question;
  }
  if (line != "1" && line != "2") return std::nullopt;
  question.Player = static_cast<std::uint8_t>(line[0] - '0');
  for (int row = 0; row < BoardRows; ++row)
    if (!NextLine(bytes, line) || !ReadRow(line, question.Board, row)) return std::nullopt;
  if (!PiecesAreStacked(question.Board) || LegalColumns(question.Board).empty())
    return std::nullopt;
  return question;
}

std::string MoveAnswer(const TBoard& board) {
  std::string text;
  // Six rows of six digits plus CR LF take 6 * 8 = 48 bytes.
  text.reserve(BoardRows * (BoardCols + 2));
  for (int row = 0; row < BoardRows; ++row) {
    for (int col = 0; col < BoardCols; ++col) text += static_cast<char>('0' + board.At(row, col));
    text += "\r\n";
  }
  return text;
}

std::string InfoAnswer(std::string_view author) { return std::string(author) + "\r\n"; }

std::vector<int> LegalColumns(const TBoard& board) {
  std::vector<int> columns;
  for (int col = 0; col < BoardCols; ++col)
    if (ColumnHasRoom(board, col)) columns.push_back(col);
  return columns;
}

TBoard WithMove(TBoard board, int col, std::uint8_t player) {
  // DropRow has to see the column before the piece is in it. The board is a by-value copy, so the
  // caller's position stays unchanged.
  board.At(DropRow(board, col), col) = player;
  return board;
}

bool MoveWins(const TBoard& board, int col, std::uint8_t player) {
  return EvaluateBoard(WithMove(board, col, player)).Outcome == player;
}

int RunContestant(std::string_view author, const MoveChooser& choose) {
  const auto question = ParseQuestion(ReadQuestionFile());
  if (!question) return ExitNoAnswer;
  if (question->IsInfo) return WriteAnswerFile(InfoAnswer(author)) ? ExitAnswered : ExitWriteFailed;
  const int col = choose(question->Board, question->Player);
  // A chooser fault must show up as a missing answer, not as a wrong board.
  if (col < 0 || col >= BoardCols || !ColumnHasRoom(question->Board, col)) return ExitNoAnswer;
  const TBoard after = WithMove(question->Board, col, question->Player);
  return WriteAnswerFile(MoveAnswer(after)) ? ExitAnswered : ExitWriteFailed;
}

}  // namespace zolva::samples
