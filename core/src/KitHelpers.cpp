#include "KitHelpers.h"

#include <cstdint>
#include <map>
#include <mutex>

#include "PosixProcessLauncher.h"

namespace zolva {
namespace {

// Launchers live in several threads of one process (games at once, a window's workers).
struct Helpers {
  std::mutex Mutex;
  std::map<pid_t, std::uint64_t> StartTicks;
};

Helpers& Kept() {
  static Helpers helpers;
  return helpers;
}

}  // namespace

pid_t StartKitHelper(const std::function<pid_t()>& spawn) {
  Helpers& helpers = Kept();
  std::lock_guard<std::mutex> guard(helpers.Mutex);
  const pid_t pid = spawn();
  // Unreaped, so its start time can still be read even if it has ended already.
  if (pid > 1) helpers.StartTicks[pid] = ProcessStartTicks(pid);
  return pid;
}

void ForgetKitHelper(pid_t pid) {
  Helpers& helpers = Kept();
  std::lock_guard<std::mutex> guard(helpers.Mutex);
  helpers.StartTicks.erase(pid);
}

bool IsKitHelper(pid_t pid) {
  Helpers& helpers = Kept();
  std::lock_guard<std::mutex> guard(helpers.Mutex);
  const auto found = helpers.StartTicks.find(pid);
  return found != helpers.StartTicks.end() && found->second != 0 &&
         ProcessStartTicks(pid) == found->second;
}

}  // namespace zolva
