#pragma once
// The one reading of an answer, over any byte source whose Get() returns EOF
// at the end of the data and from a Ctrl-Z on.

#include <cstdio>
#include <string>

#include "zolva/Board.h"
#include "zolva/ExchangeFiles.h"

namespace zolva::detail {

template <typename Source>
std::string ParseAuthorLine(Source& bytes) {
  std::string line;
  for (int c = bytes.Get(); c != EOF && c != '\n'; c = bytes.Get())
    if (c != '\r') line += static_cast<char>(c);
  return line;
}

template <typename Source>
TBoard ParseMoveAnswer(Source& bytes) {
  TBoard board;
  for (int row = 0; row < BoardRows; ++row) {
    for (int col = 0; col < BoardCols; ++col) {
      const int c = bytes.Get();
      board.At(row, col) = static_cast<std::uint8_t>((c == EOF ? EndOfFileByte : c) - '0');
    }
    for (int c = bytes.Get(); c != EOF && c != '\n'; c = bytes.Get()) {
    }
  }
  return board;
}

}  // namespace zolva::detail
