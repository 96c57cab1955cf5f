#pragma once
// Reading a board from text: six lines of six digits 0, 1 or 2, row 0 first.

#include <iosfwd>
#include <optional>
#include <string>

#include "zolva/Board.h"

namespace zolva::cli {

// The board, or nullopt with `error` saying what is wrong.
std::optional<TBoard> ReadBoard(std::istream& in, std::string& error);

// The absolute form of a path given on the command line: the runner changes the
// working directory, so a relative path would soon name something else.
std::string AbsoluteProgramPath(const std::string& path);

}  // namespace zolva::cli
