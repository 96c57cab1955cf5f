#include "SandboxCgroup.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace zolva {
namespace {

bool WriteText(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

// The number after `key` in a file of "key value" lines; -1 when it has none.
long long KeyedCount(const std::string& path, const std::string& key) {
  std::ifstream file(path);
  std::string name;
  long long count = 0;
  while (file >> name >> count)
    if (name == key) return count;
  return -1;
}

bool HasOption(const std::string& options, const std::string& wanted) {
  std::istringstream list(options);
  for (std::string option; std::getline(list, option, ',');)
    if (option == wanted) return true;
  return false;
}

// The mount's folder for a cgroup path as /proc/self/cgroup gives it, seen from the mount's
// own root (a container may mount only its part of the hierarchy).
std::string UnderMount(const std::string& mountPoint, const std::string& root,
                       const std::string& path) {
  std::string folder = mountPoint;
  folder += root.size() > 1 && path.rfind(root, 0) == 0 ? path.substr(root.size()) : path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

SandboxCgroups::TParents SandboxCgroups::FindParents() {
  // Paths by hierarchy: "0::/x" for v2, "4:memory:/y" (or "2:cpu,cpuacct:/z") for v1.
  std::string v2Path;
  std::map<std::string, std::string> v1Paths;
  std::ifstream own("/proc/self/cgroup");
  for (std::string line; std::getline(own, line);) {
    const std::size_t first = line.find(':');
    const std::size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (controllers.empty()) v2Path = path;
    for (const char* wanted : {"pids", "memory"})
      if (HasOption(controllers, wanted)) v1Paths[wanted] = path;
  }
  TParents found;
  // mountinfo: id parent dev root mount-point options [optional...] - type source super-options
  std::ifstream mounts("/proc/self/mountinfo");
  for (std::string line; std::getline(mounts, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point, options, field;
    fields >> id >> parent >> device >> root >> point >> options;
    while (fields >> field && field != "-") {
    }
    std::string type, source, super;
    fields >> type >> source >> super;
    if (type == "cgroup2" && found.V2.empty() && !v2Path.empty())
      found.V2 = UnderMount(point, root, v2Path);
    if (type != "cgroup") continue;
    for (const auto& [controller, path] : v1Paths)
      if (HasOption(super, controller) && !found.V1.count(controller))
        found.V1[controller] = UnderMount(point, root, path);
  }
  // A v2 folder whose children get neither controller (beside v1 hierarchies that have
  // them) would be made and removed again at every sandbox's start.
  if (!found.V2.empty()) {
    std::ifstream control(found.V2 + "/cgroup.subtree_control");
    bool any = false;
    for (std::string enabled; control >> enabled;) any = any || enabled == "pids" || enabled == "memory";
    if (!any) found.V2.clear();
  }
  return found;
}

namespace {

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

void RemoveFolder(const std::string& folder) {
  // Empty once its sandbox has ended; a process still dying keeps it a moment longer.
  for (int tries = 0; tries < 100 && ::rmdir(folder.c_str()) != 0 && errno == EBUSY; ++tries)
    ::usleep(10000);
}

bool LimitProcesses(const std::string& folder, std::uint32_t processes) {
  return processes > 0 && WriteText(folder + "/pids.max", std::to_string(processes));
}

// No swap beyond the limit either: where swap is not counted the files are missing, and
// there is no swap to count.
bool LimitMemory(const std::string& folder, bool v2, std::uint64_t bytes) {
  if (bytes == 0) return false;
  const std::string limit = std::to_string(bytes);
  if (v2) {
    if (!WriteText(folder + "/memory.max", limit)) return false;
    WriteText(folder + "/memory.swap.max", "0");
    return true;
  }
  if (!WriteText(folder + "/memory.limit_in_bytes", limit)) return false;
  WriteText(folder + "/memory.memsw.limit_in_bytes", limit);
  return true;
}

}  // namespace

std::unique_ptr<SandboxCgroups> SandboxCgroups::Make(const TParents& own,
                                                     const std::string& name,
                                                     std::uint32_t processes,
                                                     std::uint64_t memoryBytes,
                                                     bool clearStale) {
  std::unique_ptr<SandboxCgroups> cgroups(new SandboxCgroups);
  bool needProcesses = processes > 0, needMemory = memoryBytes > 0;
  // A folder without the controller has no file for its limit: not a cgroup for this.
  auto make = [&](const std::string& parent, bool v2, bool forProcesses, bool forMemory) {
    if (parent.empty() || !(forProcesses || forMemory)) return;
    if (clearStale) RemoveStale(parent);
    Folder folder{parent + "/" + name, v2};
    if (::mkdir(folder.Path.c_str(), 0755) != 0) return;
    folder.Processes = forProcesses && LimitProcesses(folder.Path, processes);
    folder.Memory = forMemory && LimitMemory(folder.Path, v2, memoryBytes);
    if (folder.Memory)
      folder.Events = ::open((folder.Path + (v2 ? "/memory.events" : "/memory.oom_control")).c_str(),
                             O_RDONLY | O_CLOEXEC);
    if (!folder.Processes && !folder.Memory) {
      ::rmdir(folder.Path.c_str());
      return;
    }
    needProcesses = needProcesses && !folder.Processes;
    needMemory = needMemory && !folder.Memory;
    cgroups->folders_.push_back(folder);
  };
  // A process is in one v2 cgroup only, so there both limits share a folder.
  make(own.V2, true, needProcesses, needMemory);
  if (const auto pids = own.V1.find("pids"); pids != own.V1.end())
    make(pids->second, false, needProcesses, false);
  if (const auto memory = own.V1.find("memory"); memory != own.V1.end())
    make(memory->second, false, false, needMemory);
  if (cgroups->folders_.empty()) return nullptr;
  return cgroups;
}

SandboxCgroups::~SandboxCgroups() {
  for (const Folder& folder : folders_) {
    if (folder.Events >= 0) ::close(folder.Events);
    RemoveFolder(folder.Path);
  }
}

void SandboxCgroups::Enter(pid_t pid) {
  for (auto folder = folders_.begin(); folder != folders_.end();) {
    if (WriteText(folder->Path + "/cgroup.procs", std::to_string(pid))) {
      ++folder;
      continue;
    }
    if (folder->Events >= 0) ::close(folder->Events);
    ::rmdir(folder->Path.c_str());
    folder = folders_.erase(folder);
  }
}

std::vector<int> SandboxCgroups::TasksFiles(int lowest) const {
  std::vector<int> files;
  for (const Folder& folder : folders_) {
    const int opened = folder.V2 ? -1 : ::open((folder.Path + "/tasks").c_str(), O_WRONLY | O_CLOEXEC);
    const int moved = opened < 0 ? -1 : ::fcntl(opened, F_DUPFD_CLOEXEC, lowest);
    if (opened >= 0) ::close(opened);
    if (moved < 0) {
      for (const int file : files) ::close(file);
      return {};
    }
    files.push_back(moved);
  }
  return files;
}

void SandboxCgroups::Allow(std::uint32_t processes, std::uint64_t memoryBytes) const {
  for (const Folder& folder : folders_) {
    if (folder.Processes) LimitProcesses(folder.Path, processes);
    if (!folder.Memory) continue;
    std::ifstream used(folder.Path + (folder.V2 ? "/memory.current" : "/memory.usage_in_bytes"));
    std::uint64_t bytes = 0;
    if (used >> bytes) LimitMemory(folder.Path, folder.V2, memoryBytes + bytes);
  }
}

bool SandboxCgroups::HoldsProcesses() const {
  for (const Folder& folder : folders_)
    if (folder.Processes) return true;
  return false;
}

bool SandboxCgroups::HoldsMemory() const {
  for (const Folder& folder : folders_)
    if (folder.Memory) return true;
  return false;
}

std::uint64_t SandboxCgroups::ProcessRefusals() const {
  for (const Folder& folder : folders_)
    if (folder.Processes)
      return static_cast<std::uint64_t>(std::max(0LL, KeyedCount(folder.Path + "/pids.events", "max")));
  return 0;
}

std::uint64_t SandboxCgroups::MemoryKills() const {
  for (const Folder& folder : folders_) {
    if (!folder.Memory || folder.Events < 0) continue;
    char text[512];
    const ssize_t got = ::pread(folder.Events, text, sizeof text - 1, 0);
    if (got <= 0) return 0;
    text[got] = '\0';
    // "oom_kill N" on a line of its own, in v1's memory.oom_control as in v2's memory.events.
    const char* line = std::strstr(text, "\noom_kill ");
    return line ? std::strtoull(line + 10, nullptr, 10) : 0;
  }
  return 0;
}

}  // namespace zolva
