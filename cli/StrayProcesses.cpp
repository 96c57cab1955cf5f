#include "StrayProcesses.h"

namespace zolva::cli {

// Hands the runner's optional count of stray processes to the caller.
std::optional<std::uint32_t> StrayProcessesAfterLastQuery(const TZolvaApp& runner) {
  return runner.LastStrayProcesses;
}

}  // namespace zolva::cli
