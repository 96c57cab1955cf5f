#include "BwrapWrapper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace zolva::testing {

std::string RealBwrap() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/bwrap";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

void WriteBwrapWrapper(const TempFolder& tools, const std::string& steps) {
  tools.Write("bwrap", "#!/bin/sh\n" + steps + "exec '" + RealBwrap() + "' \"$@\"\n");
  ::chmod(tools.File("bwrap").c_str(), 0755);
}

}  // namespace zolva::testing
