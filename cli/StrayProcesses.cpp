#include "StrayProcesses.h"

namespace zolva::cli {

std::optional<std::uint32_t> StrayProcessesAfterLastQuery(const TZolvaApp&) { return std::nullopt; }

}  // namespace zolva::cli
