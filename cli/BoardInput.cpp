/*
 * Turns text into a board one line at a time, stopping at the first fault with a message whose
 * lines and columns count from 1, and makes command-line paths absolute.
 */
#include "BoardInput.h"

#include <filesystem>
#include <istream>

namespace zolva::cli {

std::optional<TBoard> ReadBoard(std::istream& in, std::string& error) {
  TBoard board;
  std::string line;
  int row = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (row == BoardRows) {
      if (line.find_first_not_of(" \t") == std::string::npos) continue;
      error = "more than six lines";
      return std::nullopt;
    }
    const std::string where = "line " + std::to_string(row + 1);
    if (line.size() != BoardCols) {
      error = where + " has " + std::to_string(line.size()) + " characters, not 6";
      return std::nullopt;
    }
    for (int col = 0; col < BoardCols; ++col) {
      const char c = line[col];
      if (c < '0' || c > '2') {
        error = where + ", column " + std::to_string(col + 1) + ": '" + std::string(1, c) +
                "' is not 0, 1 or 2";
        return std::nullopt;
      }
      board.At(row, col) = static_cast<std::uint8_t>(c - '0');
    }
    ++row;
  }
  if (row < BoardRows) {
    error = "only " + std::to_string(row) + " of 6 lines";
    return std::nullopt;
  }
  return board;
}

std::string AbsoluteProgramPath(const std::string& path) {
  std::error_code ignored;
  // This form reports failure through the error code and an empty path instead of throwing; the
  // path is then returned as typed.
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return absolute.empty() ? path : absolute.lexically_normal().string();
}

}  // namespace zolva::cli
