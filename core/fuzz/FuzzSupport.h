#pragma once
// What the fuzz targets share: a launcher that answers with given bytes instead of running
// a program, a scratch folder for the exchange files, and the checks of what the kit may
// print and what a game may be. The checks are written apart from the code they check.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "zolva/Board.h"
#include "zolva/ProcessLauncher.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace zolva::fuzz {

inline std::string ScratchFolder();

// A finding: says which rule broke and on what, then aborts so that libFuzzer keeps the input.
[[noreturn]] inline void Broken(const std::string& rule, std::string_view text = {}) {
  std::error_code ignored;
  std::filesystem::remove_all(ScratchFolder(), ignored);
  std::fprintf(stderr, "fuzz rule broken: %s\n", rule.c_str());
  if (!text.empty()) {
    std::fprintf(stderr, "on the bytes:");
    for (const char c : text.substr(0, 400))
      std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
    std::fprintf(stderr, "\n");
  }
  std::abort();
}

inline void Require(bool holds, const std::string& rule, std::string_view text = {}) {
  if (!holds) Broken(rule, text);
}

// The program "runs" by leaving `Answer(file)` as ZOLVA.VAL in its folder, as a contestant does.
class AnswerLauncher : public IProcessLauncher {
 public:
  std::function<std::string(const std::string& file)> Answer;

  Handle Start(const std::string& file, const std::string&, bool,
               const std::string& folder) override {
    std::ofstream(folder + AnswerFileName, std::ios::binary | std::ios::trunc) << Answer(file);
    return 1;
  }
  WaitResult Wait(Handle, std::uint32_t) override { return WaitResult::Ended; }
  void Terminate(Handle, std::uint32_t) override {}
  void Close(Handle) override {}
};

// A folder of its own under the system's temporary folder, removed at exit. Kept on the
// heap for good: the removal at exit runs after the statics are gone.
inline std::string ScratchFolder() {
  static const std::string* const folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zolva-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    auto* path = new std::string(pattern + "/");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchFolder(), ignored);
    });
    return path;
  }();
  return *folder;
}

// An empty file `name` in the scratch folder, for a runner to be set to; its path.
inline std::string ProgramFile(const std::string& name) {
  const std::string path = ScratchFolder() + name;
  std::ofstream{path};
  return path;
}

// Well-formed UTF-8 (the byte ranges of the Unicode standard's table of well-formed
// sequences) without C0 controls, DEL or C1 controls: what may reach a terminal.
inline bool IsShowable(std::string_view text) {
  const auto in = [](unsigned char byte, unsigned lo, unsigned hi) {
    return byte >= lo && byte <= hi;
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto b = [&](std::size_t k) {
      return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
    };
    const unsigned char lead = b(0);
    std::size_t length = 0;
    if (lead >= 0x20 && lead < 0x7F)
      length = 1;
    else if (lead == 0xC2)
      length = in(b(1), 0xA0, 0xBF) ? 2 : 0;  // C2 80..9F are C1
    else if (in(lead, 0xC3, 0xDF))
      length = in(b(1), 0x80, 0xBF) ? 2 : 0;
    else if (lead == 0xE0)
      length = in(b(1), 0xA0, 0xBF) && in(b(2), 0x80, 0xBF) ? 3 : 0;
    else if (in(lead, 0xE1, 0xEC) || in(lead, 0xEE, 0xEF))
      length = in(b(1), 0x80, 0xBF) && in(b(2), 0x80, 0xBF) ? 3 : 0;
    else if (lead == 0xED)
      length = in(b(1), 0x80, 0x9F) && in(b(2), 0x80, 0xBF) ? 3 : 0;
    else if (lead == 0xF0)
      length = in(b(1), 0x90, 0xBF) && in(b(2), 0x80, 0xBF) && in(b(3), 0x80, 0xBF) ? 4 : 0;
    else if (in(lead, 0xF1, 0xF3))
      length = in(b(1), 0x80, 0xBF) && in(b(2), 0x80, 0xBF) && in(b(3), 0x80, 0xBF) ? 4 : 0;
    else if (lead == 0xF4)
      length = in(b(1), 0x80, 0x8F) && in(b(2), 0x80, 0xBF) && in(b(3), 0x80, 0xBF) ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    i += length;
  }
  return true;
}

inline void RequireShowable(std::string_view text, const std::string& what) {
  Require(IsShowable(text), what + " holds a control byte or invalid UTF-8", text);
}

// The cell a piece dropped into `column` of `board` comes to rest in; -1 for a full column.
inline int DropCell(const TBoard& board, int column) {
  for (int row = BoardRows - 1; row >= 0; --row)
    if (board.At(row, column) == 0) return row * BoardCols + column;
  return -1;
}

// Whether `after` is `before` with one piece of `player` dropped into some column.
inline bool IsOneDrop(const TBoard& before, const TBoard& after, std::uint8_t player) {
  for (int column = 0; column < BoardCols; ++column) {
    const int cell = DropCell(before, column);
    if (cell < 0) continue;
    TBoard dropped = before;
    dropped[cell] = player;
    if (dropped == after) return true;
  }
  return false;
}

// Whether `text` is a result the kit writes: a win, a draw, or a loss by one of the
// runner's failure texts (ids 35 to 39 of the text table).
inline bool IsKitResultText(const std::string& text) {
  if (text == "Draw." || text == "Player 1 won." || text == "Player 2 won.") return true;
  for (const char* side : {"Player 1 lost: ", "Player 2 lost: "})
    for (int id = 35; id <= 39; ++id)
      if (text == side + LangText(id)) return true;
  return false;
}

// Whether `columns` dropped in turn from the empty board are legal and end as `text` says:
// four in a line or a full board on the last move and not before, or a loss by the side to
// move after them.
inline bool IsGameOfTheRules(const std::string& columns, const std::string& text) {
  TBoard board;
  std::uint8_t side = 1;
  TOutcome outcome = OutcomeNone;
  for (const char c : columns) {
    if (outcome != OutcomeNone || c < '0' || c > '5') return false;
    const int cell = DropCell(board, c - '0');
    if (cell < 0) return false;
    board[cell] = side;
    outcome = EvaluateBoard(board).Outcome;
    side = 3 - side;
  }
  if (text == "Draw.") return outcome == OutcomeDraw;
  if (text == "Player 1 won.") return outcome == 1;
  if (text == "Player 2 won.") return outcome == 2;
  return outcome == OutcomeNone && text.rfind("Player " + std::to_string(side) + " lost: ", 0) == 0;
}

}  // namespace zolva::fuzz
