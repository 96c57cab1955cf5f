#pragma once
// What the sandbox's hostile rows set up and compare: a position for the contestant to
// answer, and a folder's files with their bytes.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "zolva/Board.h"

namespace zolva::testing {

// Player 2 to move with `own` pieces of its own already down, in column 5, and one more
// of player 1 in column 0.
inline TBoard WithOwnPieces(int own) {
  TBoard board;
  for (int k = 0; k <= own; ++k) board.At(5 - k, 0) = 1;
  for (int k = 0; k < own; ++k) board.At(5 - k, 5) = 2;
  return board;
}

inline std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files[entry.path().filename().string()] = Bytes(entry.path().string());
  return files;
}

}  // namespace zolva::testing
