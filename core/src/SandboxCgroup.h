#pragma once
// The cgroups of one sandbox, where this user may make them: a pids cgroup for the process
// limit and a memory cgroup for the memory limit, in cgroup v2 (one folder for both) or
// in the v1 hierarchies. The process limit then holds whoever runs the kit (RLIMIT_NPROC
// does not bind a sandbox whose user is root outside it), the memory limit counts what the
// sandbox's processes hold in memory together rather than what each reserves, and each
// cgroup tells when its limit was reached.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zolva {

class SandboxCgroups {
 public:
  // The folders of this process's own cgroups, where each sandbox's are made: the v2 one,
  // and the v1 hierarchies' by controller. Looked up in the mount table, which every
  // sandbox's start takes a lock on: a launcher looks once.
  struct TParents {
    std::string V2;  // empty when there is none
    std::map<std::string, std::string> V1;
  };
  static TParents FindParents();

  // What can be made of the two: a limit of 0 is not asked for. Null when neither. With
  // `clearStale`, the cgroups that killed referees left beside it are removed first (once
  // for a launcher is enough: what a referee killed meanwhile leaves, the next one clears).
  static std::unique_ptr<SandboxCgroups> Make(const TParents& parents, const std::string& name,
                                              std::uint32_t processes, std::uint64_t memoryBytes,
                                              bool clearStale = true);
  static std::unique_ptr<SandboxCgroups> Make(const std::string& name, std::uint32_t processes,
                                              std::uint64_t memoryBytes, bool clearStale = true) {
    return Make(FindParents(), name, processes, memoryBytes, clearStale);
  }
  ~SandboxCgroups();
  SandboxCgroups(const SandboxCgroups&) = delete;
  SandboxCgroups& operator=(const SandboxCgroups&) = delete;

  // Moves `pid` in; its later children are born inside. A cgroup that does not take it is
  // given up, and says no more.
  void Enter(pid_t pid);
  // The `tasks` file of each of its cgroups, open for writing at `lowest` or above, for a
  // process to move itself in by (see CgroupDescriptors); empty where one is v2, whose
  // processes Enter moves.
  std::vector<int> TasksFiles(int lowest) const;
  bool HoldsProcesses() const;
  bool HoldsMemory() const;
  // Lets the sandbox have `processes` (a Windows program's sandbox adds Wine's own threads)
  // and `memoryBytes` more than its processes hold now (Wine's own, once started).
  void Allow(std::uint32_t processes, std::uint64_t memoryBytes) const;
  // How often a fork has been refused for the limit since the cgroup was made.
  std::uint64_t ProcessRefusals() const;
  // How many of its processes the memory limit has ended (the cgroup's OOM killer). Read
  // after every query, so from a file held open.
  std::uint64_t MemoryKills() const;

 private:
  struct Folder {
    std::string Path;
    bool V2 = false;
    bool Processes = false;
    bool Memory = false;
    int Events = -1;  // where the memory cgroup counts its kills
  };
  SandboxCgroups() = default;
  std::vector<Folder> folders_;
};

}  // namespace zolva
