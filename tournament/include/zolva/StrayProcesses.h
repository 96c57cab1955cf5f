#pragma once
// How many processes besides the contestant itself the clean-up after the runner's
// last query had to end; nullopt where the runner cannot tell.

#include <cstdint>
#include <optional>

#include "zolva/ZolvaApp.h"

namespace zolva {

std::optional<std::uint32_t> StrayProcessesAfterLastQuery(const TZolvaApp& runner);

}  // namespace zolva
