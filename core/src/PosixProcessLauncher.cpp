// POSIX side of the process launcher: posix_spawn into a process group of its own,
// wait on a pidfd, and end the whole group when the query is over.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <vector>

#include "zolva/ProcessLauncher.h"
#include "zolva/ProgramFormat.h"
#include "zolva/WineHost.h"

extern char** environ;

namespace zolva {
namespace {

std::uint64_t MonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

std::string AbsolutePath(const std::string& file) {
  if (file.empty() || file.front() == '/') return file;
  // The child changes directory before exec, so a relative path would name another file.
  std::vector<char> buffer(4096);
  if (!::getcwd(buffer.data(), buffer.size())) return file;
  return std::string(buffer.data()) + "/" + file;
}

class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

class PosixProcessLauncher final : public IProcessLauncher {
 public:
  PosixProcessLauncher() {
    // Orphans of a contestant come back to us, so Close can reap them.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  }

  Handle Start(const std::string& file, const std::string& parameters, bool /*show*/,
               const std::string& folder) override {
    refusal_.clear();
    // Resolving what to run comes first and takes all the time it needs: a Windows
    // program's Wine is prepared here, before the caller's clock starts.
    TLaunchPlan plan = PlanLaunch(ReadProgramFormat(AbsolutePath(file)), AbsolutePath(file),
                                  TWineHost::Shared().Install());
    if (plan.Argv.empty()) {
      refusal_ = plan.Refusal;
      return NoProcess;
    }
    std::vector<std::string> environment;
    if (plan.ThroughWine) {
      if (!TWineHost::Shared().Prepare(refusal_)) return NoProcess;
      environment = TWineHost::Shared().Environment();
    }
    if (!parameters.empty()) plan.Argv.push_back(parameters);
    const pid_t pid = Spawn(plan.Argv, environment, folder);
    if (pid <= 0) return NoProcess;
    Child child;
    child.pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    child.throughWine = plan.ThroughWine;
    if (plan.ThroughWine) child.startTicks = ProcessStartTicks(pid);
    children_[pid] = child;
    return pid;
  }

  std::string StartRefusal() const override { return refusal_; }

  // posix_spawn of `argv` in `folder`; an empty `environment` passes ours on.
  static pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> environment,
                     const std::string& folder) {
    SpawnSetup setup;
    // A contestant that prints must neither block on a pipe nor flood our terminal.
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, 1, 2);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, folder.c_str());

    sigset_t noSignals, defaults;
    sigemptyset(&noSignals);
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    posix_spawnattr_setsigmask(&setup.attributes, &noSignals);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(
        &setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    for (std::string& word : argv) args.push_back(word.data());
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &setup.actions, &setup.attributes, args.data(),
                    environment.empty() ? environ : envp.data()) != 0)
      return 0;
    return pid;
  }

  WaitResult Wait(Handle process, std::uint32_t milliseconds) override {
    const auto found = children_.find(process);
    if (found == children_.end()) return WaitResult::Ended;
    const std::uint64_t deadline = MonotonicMs() + milliseconds;
    for (;;) {
      if (HasEnded(process)) return WaitResult::Ended;
      const std::uint64_t now = MonotonicMs();
      if (now >= deadline) return WaitResult::TimedOut;
      const int left = static_cast<int>(deadline - now);
      if (found->second.pidfd >= 0) {
        pollfd descriptor{found->second.pidfd, POLLIN, 0};
        ::poll(&descriptor, 1, left);
      } else {
        // Kernels without pidfd: a short sleep keeps a quick answer cheap.
        timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
      }
    }
  }

  void Terminate(Handle process, std::uint32_t /*exitCode*/) override {
    ::kill(-static_cast<pid_t>(process), SIGKILL);
  }

  void Close(Handle process) override {
    const auto found = children_.find(process);
    if (found == children_.end()) return;
    const pid_t pid = static_cast<pid_t>(process);
    // The leader is not reaped yet, so the group id cannot belong to anyone else.
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    for (;;) {
      const pid_t reaped = ::waitpid(-pid, nullptr, 0);
      if (reaped < 0 && errno != EINTR) break;
    }
    if (found->second.pidfd >= 0) ::close(found->second.pidfd);
    const bool throughWine = found->second.throughWine;
    const std::uint64_t since = found->second.startTicks;
    children_.erase(found);
    if (throughWine) SweepWineLeftovers(since);
  }

 private:
  struct Child {
    int pidfd = -1;
    bool throughWine = false;
    std::uint64_t startTicks = 0;
  };

  // A Windows program's children may have left its process group and session (Wine
  // detaches them); they come back to us as orphans, or live on below one of Wine's own
  // services. Everything below us that started with the contestant or later and is
  // neither Wine's own nor another program being waited for is the contestant's, and ends
  // now. What other code of ours started before the query is left alone.
  void SweepWineLeftovers(std::uint64_t sinceTicks) {
    for (int round = 0; round < 100; ++round) {
      bool found = false;
      for (pid_t pid : DescendantProcesses(sinceTicks)) {
        if (TWineHost::Shared().IsOwnProcess(pid) || children_.count(pid)) continue;
        ::kill(pid, SIGKILL);
        found = true;
      }
      if (!found) return;
      // Reaps what was ours to reap; the rest is reaped by its own parent.
      while (::waitpid(-1, nullptr, WNOHANG) > 0) {
      }
      timespec pause{0, 1000000};
      ::nanosleep(&pause, nullptr);
    }
  }

  static bool HasEnded(Handle process) {
    siginfo_t info{};
    // WNOWAIT leaves the zombie in place until Close has ended the rest of the group.
    if (::waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
      return errno == ECHILD;
    return info.si_pid != 0;
  }

  std::map<Handle, Child> children_;
  std::string refusal_;
};

}  // namespace

std::shared_ptr<IProcessLauncher> SystemProcessLauncher() {
  return std::make_shared<PosixProcessLauncher>();
}

std::uint32_t TickCount() { return static_cast<std::uint32_t>(MonotonicMs()); }

}  // namespace zolva
