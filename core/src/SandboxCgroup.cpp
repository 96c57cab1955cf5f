#include "SandboxCgroup.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace zolva {
namespace {

bool WriteText(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

// The folders where this process's pids cgroup is: the v1 hierarchy's, then the v2 one's.
std::vector<std::string> OwnPidsFolders() {
  std::vector<std::string> folders;
  std::ifstream own("/proc/self/cgroup");
  for (std::string line; std::getline(own, line);) {
    const std::size_t first = line.find(':');
    const std::size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (controllers == "pids") folders.insert(folders.begin(), "/sys/fs/cgroup/pids" + path);
    if (controllers.empty()) folders.push_back("/sys/fs/cgroup" + path);
  }
  return folders;
}

// Cgroups of referees killed outright ("zolva-sandbox-<pid>-..."): their sandboxes died
// with them, so the cgroups are empty and go.
void RemoveStale(const std::string& parent) {
  DIR* listing = ::opendir(parent.c_str());
  if (!listing) return;
  const std::string prefix = "zolva-sandbox-";
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.rfind(prefix, 0) != 0) continue;
    const long owner = std::atol(name.c_str() + prefix.size());
    if (owner > 1 && ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH)
      ::rmdir((parent + "/" + name).c_str());
  }
  ::closedir(listing);
}

}  // namespace

std::unique_ptr<SandboxPidsCgroup> SandboxPidsCgroup::Make(const std::string& name,
                                                           std::uint32_t limit) {
  for (const std::string& parent : OwnPidsFolders()) {
    RemoveStale(parent);
    const std::string folder = parent + "/" + name;
    if (::mkdir(folder.c_str(), 0755) != 0) continue;
    std::unique_ptr<SandboxPidsCgroup> cgroup(new SandboxPidsCgroup(folder));
    // Without the pids controller the folder has no pids.max: not a cgroup for this.
    if (WriteText(folder + "/pids.max", std::to_string(limit))) return cgroup;
  }
  return nullptr;
}

SandboxPidsCgroup::~SandboxPidsCgroup() {
  // Empty once its sandbox has ended; a process still dying keeps it a moment longer.
  for (int tries = 0; tries < 100 && ::rmdir(folder_.c_str()) != 0 && errno == EBUSY; ++tries)
    ::usleep(10000);
}

bool SandboxPidsCgroup::Enter(pid_t pid) const {
  return WriteText(folder_ + "/cgroup.procs", std::to_string(pid));
}

bool SandboxPidsCgroup::SetLimit(std::uint32_t limit) const {
  return WriteText(folder_ + "/pids.max", std::to_string(limit));
}

std::uint64_t SandboxPidsCgroup::Refusals() const {
  std::ifstream events(folder_ + "/pids.events");
  std::string key;
  std::uint64_t count = 0;
  while (events >> key >> count)
    if (key == "max") return count;
  return 0;
}

}  // namespace zolva
