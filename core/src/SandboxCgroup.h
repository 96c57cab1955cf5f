#pragma once
// A pids cgroup for one sandbox, where this user may make one (cgroup v2 with the pids
// controller, or the v1 pids hierarchy). The process limit then holds whoever runs the
// kit: RLIMIT_NPROC does not bind a sandbox whose user is root outside it, and the
// cgroup tells when the limit was reached.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zolva {

class SandboxPidsCgroup {
 public:
  // Null where no pids cgroup can be made.
  static std::unique_ptr<SandboxPidsCgroup> Make(const std::string& name, std::uint32_t limit);
  ~SandboxPidsCgroup();
  SandboxPidsCgroup(const SandboxPidsCgroup&) = delete;
  SandboxPidsCgroup& operator=(const SandboxPidsCgroup&) = delete;

  // Moves `pid` in; its later children are born inside.
  bool Enter(pid_t pid) const;
  // Changes the limit: a Windows program's sandbox adds Wine's own threads to it.
  bool SetLimit(std::uint32_t limit) const;
  // How often a fork has been refused for the limit since the cgroup was made.
  std::uint64_t Refusals() const;

 private:
  explicit SandboxPidsCgroup(std::string folder) : folder_(std::move(folder)) {}
  std::string folder_;
};

}  // namespace zolva
