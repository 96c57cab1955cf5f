#include "zolva/StrayProcesses.h"

namespace zolva {

std::optional<std::uint32_t> StrayProcessesAfterLastQuery(const TZolvaApp& runner) {
#ifdef _WIN32
  // The job object ends everything a query leaves, uncounted (and under Wine a console
  // host shares the job), so the number would mean nothing.
  static_cast<void>(runner);
  return std::nullopt;
#else
  return runner.LastStrayProcesses();
#endif
}

}  // namespace zolva
