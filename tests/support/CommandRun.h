#pragma once
// Runs a program to its end with the given standard input, capturing its output,
// for black-box tests of the command-line tools.

#include <string>
#include <vector>

namespace zolva::testing {

struct CommandResult {
  int ExitCode = -1;  // -1 when it did not exit normally
  std::string Out;
  std::string Err;
};

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input = "");

}  // namespace zolva::testing
