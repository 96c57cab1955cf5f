#pragma once
// POSIX launcher. A contestant is an adversary: it may leave its process group, start a
// session, double-fork, stop itself or flood the machine with children. Containment:
//
// - The contestant starts in a session of its own, so it cannot join the referee's
//   process group (and signal it through that group) or use our terminal.
// - The referee is a child subreaper, so every process a contestant starts comes back to
//   it as a child once its parents are dead.
// - Where the process's cgroup v2 folder is writable, a contestant that a wait finds still
//   running CgroupDelayMs after its start is moved into a cgroup of the launcher's own (made the
//   first time one is needed), from the first query on, with every process it has started
//   by then; what those start later is born inside. Close then ends everything in it at
//   once with cgroup.kill, a fork bomb and a chain of thousands of sessions included. A
//   move into a cgroup can wait for the kernel for milliseconds, longer than a quick
//   program runs: one that has ended by then is not moved, and what it left is the sweep's,
//   as is all of it where no cgroup can be made.
// - Close kills the contestant by its pid and its group, then sweeps: every child of this
//   process that started no earlier than the launcher's first contestant, except the kit's
//   own helpers of any launcher (KitHelpers.h), is killed and reaped, and so is every
//   process below such a child, all at once from one reading of /proc, round after round
//   as grandchildren come back, until none is left. So an orphan that comes back to us after its
//   query is ended by the next Close. That takes milliseconds, and SweepLimitMs at the most.
//   Whatever has not died by then (a process stuck in the kernel) stays on a list and is tried
//   again by every later Close and by the destructor. Children that other code of this process
//   started before the launcher's first query are never touched.
// - Helper processes of the launcher's own (a server that the spawned program starts, say)
//   are either started before the first query (the sweep spares older children) or started
//   as the kit's helpers. A sandbox, which any launcher of the process may start at any
//   time, is started as one of the kit's helpers, and no launcher's sweep ends it or what
//   runs below it.
// - Only pids that are children of this process and not yet reaped are ever signalled,
//   so no signal can reach a pid that has been reused. No wait blocks without a deadline.
//
// Starting is two steps, so that other kinds of program slot in: ResolveCommand turns
// the program into an argument vector, Spawn starts that vector.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "zolva/ProcessLauncher.h"
#include "zolva/WineHost.h"

namespace zolva {

// How long Close may wait for the processes it has just killed to die. They die within
// milliseconds; only a loaded machine, or a process stuck in the kernel, comes near it.
constexpr std::uint32_t SweepLimitMs = 1000;

// How long a contestant runs before it is moved into the launcher's cgroup, and how long
// the move of what it has started by then may take at the most.
constexpr std::uint32_t CgroupDelayMs = 5;
constexpr std::uint32_t CgroupEntryLimitMs = 250;

// When a process started, in clock ticks since boot (field 22 of /proc/<pid>/stat);
// 0 when it cannot be read.
std::uint64_t ProcessStartTicks(pid_t pid);

enum class CgroupUse {
  Never,   // the sweep alone
  Always,  // every contestant still running after CgroupDelayMs, from the first query on,
           // where a cgroup can be made
};

class PosixProcessLauncher final : public IProcessLauncher {
 public:
  explicit PosixProcessLauncher(CgroupUse use = CgroupUse::Always);
  ~PosixProcessLauncher() override;
  PosixProcessLauncher(const PosixProcessLauncher&) = delete;
  PosixProcessLauncher& operator=(const PosixProcessLauncher&) = delete;

  Handle Start(const std::string& file, const std::string& parameters, bool show,
               const std::string& folder) override;
  WaitResult Wait(Handle process, std::uint32_t milliseconds) override;
  int EndDescriptor(Handle process) const override;
  std::optional<std::uint32_t> StartedAt(Handle process) const override;
  void Terminate(Handle process, std::uint32_t exitCode) override;
  void Close(Handle process) override;
  std::uint32_t StrayProcesses() const override { return strays_; }
  std::string StartRefusal() const override { return refusal_; }
  TProcessEnd LastEnd() const override { return lastEnd_; }

  // Whether a cgroup can be made, so that the contestants' queries go into it; it is made
  // now when it is not yet.
  bool HasCgroup();

 private:
  struct Child {
    int Pidfd = -1;
    std::uint64_t StartTicks = 0;  // start time in clock ticks since boot
    bool Reaped = false;
    bool InCgroup = false;
    bool CgroupPassed = false;        // the move into the cgroup has been tried
    std::uint64_t EnterCgroupAt = 0;  // MonotonicMs when it is moved there if still running
    bool ThroughWine = false;
    std::uint32_t StartedAt = 0;  // TickCount right before the spawn
    TProcessEnd End;              // as the wait saw it end
  };

  // The argument vector, or why the program is not started (a Windows program without
  // Wine, say); a Windows program's vector starts `wine`.
  static TLaunchPlan ResolveCommand(const std::string& file, const std::string& parameters);
  // An empty `environment` passes ours on. On failure 0, with posix_spawn's error in `error`.
  static pid_t Spawn(const std::vector<std::string>& argv, const std::string& folder,
                     const std::vector<std::string>& environment, int& error);

  void MakeCgroup();
  void EnterCgroup(pid_t pid, Child& child);
  bool MoveIntoCgroup(pid_t pid);
  void KillCgroup(std::uint64_t deadline);
  void ReapContestant(pid_t pid, Child& child, std::uint64_t deadline);
  void Sweep(std::uint64_t sinceTicks, std::uint64_t limit);
  void KillBelow(const std::set<pid_t>& targets, std::uint64_t sinceTicks);
  bool Spared(pid_t child) const;
  void SweepBelowWine(std::uint64_t sinceTicks, std::uint64_t limit);

  std::map<Handle, Child> children_;
  std::set<pid_t> leftovers_;  // killed but not yet reaped
  std::string cgroup_;         // folder of the launcher's cgroup; empty when none
  bool cgroupTried_ = false;   // whether MakeCgroup has run
  CgroupUse use_;
  std::uint64_t firstStart_ = 0;  // start ticks of the first contestant; 0 before it
  std::uint32_t strays_ = 0;
  std::string refusal_;
  TProcessEnd lastEnd_;
};

}  // namespace zolva
