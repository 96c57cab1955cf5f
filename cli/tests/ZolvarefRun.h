#pragma once

// The zolvaref under test (its path is given by the build), run to its end.

#include <string>
#include <vector>

#include "CommandRun.h"

namespace zolva::testing {

inline const std::string Zolvaref = ZOLVAREF_PATH;

inline CommandResult Zolva(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), Zolvaref);
  return RunCommand(args, input);
}

}  // namespace zolva::testing
