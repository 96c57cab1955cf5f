// POSIX side of the process launcher: posix_spawn into a session of its own, wait on a
// pidfd, and end everything the contestant started when the query is over.

#include "PosixProcessLauncher.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

#include "KitHelpers.h"
#include "zolva/ChildProcess.h"
#include "zolva/StartFailure.h"

extern char** environ;

namespace zolva {
namespace {

std::uint64_t MonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

void PauseMs(long ms) {
  timespec pause{0, ms * 1000000L};
  ::nanosleep(&pause, nullptr);
}

TProcessEnd EndOf(const siginfo_t& info) {
  if (info.si_code == CLD_EXITED) return {TProcessEnd::TKind::Exited, info.si_status};
  if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED)
    return {TProcessEnd::TKind::Signalled, info.si_status};
  return {};
}

std::string AbsolutePath(const std::string& file) {
  if (file.empty() || file.front() == '/') return file;
  // The child changes directory before exec, so a relative path would name another file.
  std::vector<char> buffer(4096);
  if (!::getcwd(buffer.data(), buffer.size())) return file;
  return std::string(buffer.data()) + "/" + file;
}

// Reads a small file of /proc or of the cgroup tree whole; nullopt when it cannot be opened.
std::optional<std::string> ReadSmallFileIfAny(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// The same, empty when it cannot.
std::string ReadSmallFile(const std::string& path) {
  return ReadSmallFileIfAny(path).value_or(std::string());
}

bool WriteSmallFile(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

}  // namespace

namespace {

struct StatFields {
  pid_t Parent = 0;
  std::uint64_t StartTicks = 0;
};

// The parent (field 4) and the start time (field 22) from /proc/<pid>/stat.
StatFields ReadStatFields(const std::string& pid) {
  const std::string stat = ReadSmallFile("/proc/" + pid + "/stat");
  StatFields fields;
  // The command name may hold spaces and parentheses; the fields after it do not.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return fields;
  const char* field = stat.c_str() + close + 1;
  // Fields 3 (state) to 21 follow the name; field 22 comes after them.
  for (int skip = 0; skip < 19 && *field; ++skip) {
    while (*field == ' ') ++field;
    if (skip == 1) fields.Parent = static_cast<pid_t>(std::atol(field));
    while (*field && *field != ' ') ++field;
  }
  fields.StartTicks = std::strtoull(field, nullptr, 10);
  return fields;
}

}  // namespace

std::uint64_t ProcessStartTicks(pid_t pid) {
  return ReadStatFields(std::to_string(pid)).StartTicks;
}

namespace {

void AddNumbers(const std::string& text, std::set<pid_t>& into) {
  const char* at = text.c_str();
  while (*at) {
    char* end = nullptr;
    const long value = std::strtol(at, &end, 10);
    if (end == at) break;
    if (value > 1) into.insert(static_cast<pid_t>(value));
    at = end;
  }
}

// Appends the children listed for thread `task` of this process; false when the kernel
// keeps no such list.
bool AddThreadChildren(pid_t task, std::set<pid_t>& children) {
  const std::optional<std::string> listed =
      ReadSmallFileIfAny("/proc/self/task/" + std::to_string(task) + "/children");
  if (listed) AddNumbers(*listed, children);
  return listed.has_value();
}

// The children of this process that a query can leave: the contestants are children of the
// thread that started them, which is the one that sweeps, and an orphan comes back to the
// first live thread of a subreaper, its leader. The other threads (a window has a dozen) are
// not read: that would cost four system calls each, every query.
std::set<pid_t> OwnChildren() {
  std::set<pid_t> children;
  const pid_t self = ::getpid();
  const pid_t thread = static_cast<pid_t>(::syscall(SYS_gettid));
  bool listed = AddThreadChildren(self, children);
  if (thread != self) listed = AddThreadChildren(thread, children) || listed;
  if (listed) return children;
  // Kernels without the children lists: look for our pid as the parent of every process.
  DIR* all = ::opendir("/proc");
  if (!all) return children;
  while (const dirent* entry = ::readdir(all)) {
    const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
    if (pid <= 1) continue;
    const std::string stat = ReadSmallFile(std::string("/proc/") + entry->d_name + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size()) continue;
    if (std::atol(stat.c_str() + close + 4) == self) children.insert(pid);
  }
  ::closedir(all);
  return children;
}

// The cgroup v2 folder this process belongs to; empty when there is none.
std::string OwnCgroupFolder() {
  std::string mount;
  std::ifstream mounts("/proc/self/mountinfo");
  for (std::string line; std::getline(mounts, line);) {
    const std::size_t dash = line.find(" - ");
    if (dash == std::string::npos || line.compare(dash + 3, 8, "cgroup2 ") != 0) continue;
    // Fields: id, parent, device, root, mount point, ...
    std::size_t at = 0;
    for (int field = 0; field < 4 && at != std::string::npos; ++field) at = line.find(' ', at + 1);
    if (at == std::string::npos) continue;
    mount = line.substr(at + 1, line.find(' ', at + 1) - at - 1);
    break;
  }
  if (mount.empty()) return {};
  std::ifstream groups("/proc/self/cgroup");
  for (std::string line; std::getline(groups, line);)
    if (line.rfind("0::", 0) == 0) return mount + (line.size() > 4 ? line.substr(3) : "");
  return {};
}

constexpr idtype_t IdPidfd = static_cast<idtype_t>(3);  // P_PIDFD, Linux 5.4 on

// Whether `pid` (or the process behind `pidfd`) is a child of ours that is not reaped yet:
// only then is its pid certain to be its own.
bool IsUnreapedChild(pid_t pid, int pidfd) {
  siginfo_t info{};
  const int found =
      pidfd >= 0
          ? ::waitid(IdPidfd, static_cast<id_t>(pidfd), &info, WEXITED | WNOHANG | WNOWAIT | __WALL)
          : ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT | __WALL);
  return found == 0;
}

// SIGKILL to an unreaped child of ours, through a pidfd where the kernel has them, so that
// the signal cannot reach a process that has taken over a freed pid.
void KillChild(pid_t pid) {
  if (pid <= 1) return;
  const int pidfd = OpenChildDescriptor(pid);
  if (pidfd < 0) {
    if (errno == ENOSYS && IsUnreapedChild(pid, -1)) ::kill(pid, SIGKILL);
    return;
  }
  if (IsUnreapedChild(pid, pidfd)) ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
  ::close(pidfd);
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

}  // namespace

PosixProcessLauncher::PosixProcessLauncher(CgroupUse use) : use_(use) {
  // Orphans of a contestant come back to us, so Close can end and reap them.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

PosixProcessLauncher::~PosixProcessLauncher() {
  while (!children_.empty()) Close(children_.begin()->first);
  // Nothing a contestant started may outlive the referee: what is still below us now
  // would go to init, out of anyone's reach.
  const std::uint64_t limit = MonotonicMs() + SweepLimitMs;
  KillCgroup(limit);
  if (firstStart_ != 0 || !leftovers_.empty()) Sweep(firstStart_, limit);
  if (!cgroup_.empty()) ::rmdir(cgroup_.c_str());
}

bool PosixProcessLauncher::HasCgroup() {
  if (use_ != CgroupUse::Never && !cgroupTried_) MakeCgroup();
  return !cgroup_.empty();
}

void PosixProcessLauncher::MakeCgroup() {
  cgroupTried_ = true;
  const std::string own = OwnCgroupFolder();
  if (own.empty()) return;
  // Cgroups of referees that died without clearing up: whatever their contestants left
  // running is ended, and the cgroup removed once empty.
  if (DIR* folder = ::opendir(own.c_str())) {
    while (const dirent* entry = ::readdir(folder)) {
      const std::string name = entry->d_name;
      if (name.rfind("zolva-", 0) != 0) continue;
      const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + 6));
      if (owner <= 1 || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
      WriteSmallFile(own + "/" + name + "/cgroup.kill", "1");
      ::rmdir((own + "/" + name).c_str());
    }
    ::closedir(folder);
  }
  char name[64];
  std::snprintf(name, sizeof name, "/zolva-%d-%p", static_cast<int>(::getpid()),
                static_cast<void*>(this));
  if (::mkdir((own + name).c_str(), 0755) == 0) cgroup_ = own + name;
}

TLaunchPlan PosixProcessLauncher::ResolveCommand(const std::string& file,
                                                 const std::string& parameters) {
  // By the file's header, never its name: every contestant is called *.exe.
  const std::string path = AbsolutePath(file);
  const ProgramFormat format = ReadProgramFormat(path);
  // A native program needs no Wine, so nothing looks for it on PATH.
  TLaunchPlan plan =
      PlanLaunch(format, path,
                 format == ProgramFormat::Other ? TWineInstall{} : TWineHost::Shared().Install());
  if (!plan.Argv.empty() && !parameters.empty()) plan.Argv.push_back(parameters);
  return plan;
}

pid_t PosixProcessLauncher::Spawn(const std::vector<std::string>& argv, const std::string& folder,
                                  const std::vector<std::string>& environment, int& error) {
  SpawnSetup setup;
  // A contestant that prints must neither block on a pipe nor flood our terminal, and it
  // gets none of our other descriptors.
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, 1, 2);
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, folder.c_str());

  sigset_t noSignals, defaults;
  sigemptyset(&noSignals);
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  posix_spawnattr_setsigmask(&setup.attributes, &noSignals);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  // A session of its own, and with it a group of its own that it leads: from there no
  // process of it can join the referee's group (groups are joined within a session only),
  // nor reach our terminal.
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  error = posix_spawn(&pid, args[0], &setup.actions, &setup.attributes, args.data(),
                      environment.empty() ? environ : envp.data());
  return error == 0 ? pid : 0;
}

IProcessLauncher::Handle PosixProcessLauncher::Start(const std::string& file,
                                                     const std::string& parameters, bool /*show*/,
                                                     const std::string& folder) {
  refusal_.clear();
  const TLaunchPlan plan = ResolveCommand(file, parameters);
  if (plan.Argv.empty()) {
    refusal_ = plan.Refusal;
    return NoProcess;
  }
  // Wine is prepared here, taking all the time it needs: the caller's clock starts after.
  std::vector<std::string> environment;
  if (plan.ThroughWine) {
    if (!TWineHost::Shared().Prepare(refusal_)) return NoProcess;
    environment = TWineHost::Shared().Environment();
  }
  int error = 0;
  // Read before the spawn: a busy machine may run the program for a while before it lets
  // us go on, and that time is the program's.
  const std::uint32_t startedAt = TickCount();
  const pid_t pid = [&] {
    std::optional<TFixedWineLayout> layout;
    if (plan.ThroughWine) layout.emplace();
    return Spawn(plan.Argv, folder, environment, error);
  }();
  if (pid <= 1) {
    if (!plan.ThroughWine) refusal_ = DescribeStartFailure(plan.Argv[0], error);
    return NoProcess;
  }
  Child child;
  child.StartedAt = startedAt;
  child.Pidfd = OpenChildDescriptor(pid);
  child.StartTicks = ProcessStartTicks(pid);
  child.ThroughWine = plan.ThroughWine;
  child.EnterCgroupAt = MonotonicMs() + CgroupDelayMs;
  if (child.StartTicks != 0 && (firstStart_ == 0 || child.StartTicks < firstStart_))
    firstStart_ = child.StartTicks;
  children_[pid] = child;
  return pid;
}

bool PosixProcessLauncher::MoveIntoCgroup(pid_t pid) {
  if (WriteSmallFile(cgroup_ + "/cgroup.procs", std::to_string(pid))) return true;
  // Gone already: nothing of it to move.
  if (errno == ESRCH) return false;
  // This cgroup cannot take processes (no rights, a threaded tree): the sweep alone then.
  ::rmdir(cgroup_.c_str());
  cgroup_.clear();
  return false;
}

namespace {

// The children of every thread of `pid`, from the kernel's lists; empty when it has none
// or the lists cannot be read.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::set<pid_t> children;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* folder = ::opendir(tasks.c_str())) {
    while (const dirent* entry = ::readdir(folder)) {
      if (entry->d_name[0] == '.') continue;
      AddNumbers(ReadSmallFile(tasks + "/" + entry->d_name + "/children"), children);
    }
    ::closedir(folder);
  }
  return {children.begin(), children.end()};
}

}  // namespace

void PosixProcessLauncher::EnterCgroup(pid_t pid, Child& child) {
  if (!HasCgroup() || !MoveIntoCgroup(pid)) return;
  child.InCgroup = true;
  // Then what it has started so far, and what came back to us of it: each process is
  // moved before its children are read, so what it forks after that is born inside.
  // What slips through (a parent that dies between the two, a tree too big for the time
  // given) is the sweep's.
  struct Found {
    pid_t Pid, Parent;
  };
  std::set<pid_t> seen{pid};
  std::vector<Found> pending;
  const auto addChildren = [&](pid_t parent) {
    for (const pid_t below : ChildrenOf(parent))
      if (!seen.count(below) && !Spared(below)) pending.push_back({below, parent});
  };
  addChildren(pid);
  // Our own children are ours to move: not reaped, their pids cannot be another's.
  for (const pid_t orphan : OwnChildren())
    if (!Spared(orphan) && ProcessStartTicks(orphan) >= child.StartTicks)
      pending.push_back({orphan, ::getpid()});
  const std::uint64_t limit = MonotonicMs() + CgroupEntryLimitMs;
  while (!pending.empty() && !cgroup_.empty() && MonotonicMs() < limit) {
    const Found next = pending.back();
    pending.pop_back();
    if (!seen.insert(next.Pid).second) continue;
    // Read just before the move: still the child of the one it was listed under, and no
    // older than the contestant, so the pid is still that process's.
    const StatFields now = ReadStatFields(std::to_string(next.Pid));
    if (now.Parent != next.Parent || now.StartTicks < child.StartTicks) continue;
    if (MoveIntoCgroup(next.Pid)) addChildren(next.Pid);
  }
}

IProcessLauncher::WaitResult PosixProcessLauncher::Wait(Handle process,
                                                        std::uint32_t milliseconds) {
  const auto found = children_.find(process);
  if (found == children_.end() || found->second.Reaped) return WaitResult::Ended;
  Child& child = found->second;
  const std::uint64_t deadline = MonotonicMs() + milliseconds;
  for (;;) {
    siginfo_t info{};
    // WNOWAIT leaves the zombie in place, so its pid and group cannot be reused before Close.
    if (::waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      // Reaped behind our back (SIGCHLD ignored, say): its pid is no longer ours to signal.
      child.Reaped = true;
      return WaitResult::Ended;
    } else if (info.si_pid != 0) {
      child.End = EndOf(info);
      return WaitResult::Ended;
    }
    const std::uint64_t now = MonotonicMs();
    const bool enterLater = use_ != CgroupUse::Never && !child.InCgroup && !child.CgroupPassed;
    if (enterLater && now >= child.EnterCgroupAt) {
      // Still running: into the cgroup now, with what it has started.
      child.CgroupPassed = true;
      EnterCgroup(static_cast<pid_t>(process), child);
      continue;
    }
    if (now >= deadline) return WaitResult::TimedOut;
    const std::uint64_t until = enterLater ? std::min(deadline, child.EnterCgroupAt) : deadline;
    if (child.Pidfd >= 0) {
      pollfd descriptor{child.Pidfd, POLLIN, 0};
      ::poll(&descriptor, 1, static_cast<int>(until - now));
    } else {
      // Kernels without pidfd: a short sleep keeps a quick answer cheap.
      PauseMs(1);
    }
  }
}

std::optional<std::uint32_t> PosixProcessLauncher::StartedAt(Handle process) const {
  const auto found = children_.find(process);
  if (found == children_.end()) return std::nullopt;
  return found->second.StartedAt;
}

int PosixProcessLauncher::EndDescriptor(Handle process) const {
  const auto found = children_.find(process);
  return found == children_.end() ? -1 : found->second.Pidfd;
}

void PosixProcessLauncher::Terminate(Handle process, std::uint32_t /*exitCode*/) {
  const auto found = children_.find(process);
  // Only an unreaped child of ours: its pid, and the group it leads, are still its own.
  if (found == children_.end() || found->second.Reaped || process <= 1) return;
  const pid_t pid = static_cast<pid_t>(process);
  const int pidfd = found->second.Pidfd;
  if (!IsUnreapedChild(pid, pidfd)) {
    found->second.Reaped = true;
    return;
  }
  // By pid as well as by group: the contestant may have left its group.
  if (pidfd >= 0)
    ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
  else
    ::kill(pid, SIGKILL);
  ::kill(-pid, SIGKILL);
}

void PosixProcessLauncher::KillCgroup(std::uint64_t deadline) {
  if (cgroup_.empty()) return;
  const std::string events = cgroup_ + "/cgroup.events";
  if (ReadSmallFile(events).find("populated 1") == std::string::npos) return;
  WriteSmallFile(cgroup_ + "/cgroup.kill", "1");
  // The processes leave the cgroup as they die; the sweep reaps them.
  while (ReadSmallFile(events).find("populated 1") != std::string::npos && MonotonicMs() < deadline)
    PauseMs(1);
}

void PosixProcessLauncher::ReapContestant(pid_t pid, Child& child, std::uint64_t deadline) {
  for (;;) {
    const pid_t reaped = ::waitpid(pid, nullptr, WNOHANG | __WALL);
    if (reaped == pid || (reaped < 0 && errno == ECHILD)) {
      child.Reaped = true;
      return;
    }
    const std::uint64_t now = MonotonicMs();
    if (now >= deadline) break;
    if (child.Pidfd >= 0) {
      pollfd descriptor{child.Pidfd, POLLIN, 0};
      ::poll(&descriptor, 1, static_cast<int>(deadline - now));
    } else {
      PauseMs(1);
    }
  }
  // Stuck in the kernel: still our child, so a later sweep reaps it.
  leftovers_.insert(pid);
}

bool PosixProcessLauncher::Spared(pid_t child) const {
  return children_.count(child) || TWineHost::Shared().IsOwnProcess(child) || IsKitHelper(child);
}

// Everything below `targets` dies at once, read from one pass over /proc: killed one level
// at a time, a chain of a thousand sessions would outlast any limit. Each is signalled
// through a pidfd taken while its parent is still the one read, so no reused pid is hit.
void PosixProcessLauncher::KillBelow(const std::set<pid_t>& targets, std::uint64_t sinceTicks) {
  std::multimap<pid_t, std::pair<pid_t, std::uint64_t>> below;
  DIR* proc = ::opendir("/proc");
  if (!proc) return;
  while (const dirent* entry = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
    if (pid <= 1) continue;
    const StatFields fields = ReadStatFields(entry->d_name);
    if (fields.Parent > 0) below.emplace(fields.Parent, std::make_pair(pid, fields.StartTicks));
  }
  ::closedir(proc);
  std::vector<pid_t> pending(targets.begin(), targets.end());
  while (!pending.empty()) {
    const pid_t parent = pending.back();
    pending.pop_back();
    const auto range = below.equal_range(parent);
    for (auto it = range.first; it != range.second; ++it) {
      const pid_t pid = it->second.first;
      if (it->second.second < sinceTicks || Spared(pid)) continue;
      pending.push_back(pid);
      const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
      if (pidfd < 0) continue;
      const StatFields now = ReadStatFields(std::to_string(pid));
      if (now.Parent == parent && now.StartTicks == it->second.second)
        ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
      ::close(pidfd);
    }
  }
}

void PosixProcessLauncher::Sweep(std::uint64_t sinceTicks, std::uint64_t limit) {
  // Killed processes need a moment of CPU to die; the ones of this query are waited for
  // up to the limit. Earlier leftovers (stuck in the kernel) are tried again, not waited for.
  std::set<pid_t> fresh;
  for (;;) {
    std::set<pid_t> targets = leftovers_;
    std::set<pid_t> live;
    for (const pid_t child : OwnChildren()) {
      if (Spared(child)) continue;
      // Children that other parts of this process started before the first query are not ours.
      const std::uint64_t started = ProcessStartTicks(child);
      if (started != 0 && started < sinceTicks) continue;
      targets.insert(child);
      if (started != 0) live.insert(child);
      if (!leftovers_.count(child)) fresh.insert(child);
    }
    if (targets.empty()) return;
    if (!live.empty()) KillBelow(live, sinceTicks);
    for (const pid_t target : targets) KillChild(target);
    bool reapedAny = false;
    for (const pid_t target : targets) {
      const pid_t reaped = ::waitpid(target, nullptr, WNOHANG | __WALL);
      if (reaped == target || (reaped < 0 && errno == ECHILD)) {
        leftovers_.erase(target);
        fresh.erase(target);
        ++strays_;
        reapedAny = true;
      } else {
        leftovers_.insert(target);
      }
    }
    if (MonotonicMs() >= limit) return;
    // A round that reaped something may have brought grandchildren back to us.
    if (reapedAny) continue;
    if (fresh.empty()) return;
    PauseMs(1);
  }
}

void PosixProcessLauncher::Close(Handle process) {
  const auto found = children_.find(process);
  if (found == children_.end()) return;
  const pid_t pid = static_cast<pid_t>(process);
  Child& child = found->second;
  strays_ = 0;
  const std::uint64_t limit = MonotonicMs() + SweepLimitMs;
  Terminate(process, 1);
  // Reaped first: a cgroup that then still holds something holds what the program left.
  ReapContestant(pid, child, limit);
  if (child.InCgroup) KillCgroup(limit);
  const std::uint64_t since = child.StartTicks;
  const bool throughWine = child.ThroughWine;
  lastEnd_ = child.End;
  if (child.Pidfd >= 0) ::close(child.Pidfd);
  children_.erase(found);
  // From the first query on, not this one's start: an orphan of an earlier query that
  // comes back to us only now is ended too.
  Sweep(firstStart_ != 0 ? firstStart_ : since, limit);
  if (throughWine) SweepBelowWine(since, limit);
}

namespace {

// Whether `pid` is one of the kit's own helpers or runs below one (a sandbox's processes):
// another launcher's, never this query's.
bool InKitHelper(pid_t pid) {
  const pid_t self = ::getpid();
  for (int depth = 0; pid > 1 && pid != self && depth < 4096; ++depth) {
    if (IsKitHelper(pid)) return true;
    pid = ReadStatFields(std::to_string(pid)).Parent;
  }
  return false;
}

}  // namespace

// A Windows program can have Wine's own services start a process for it (a service it
// registers, say), which then lives below a process the sweep spares and never comes back
// to us. So after a Windows program's query, everything below us that started with it or
// later and is not Wine's own ends too, round after round until none is left.
void PosixProcessLauncher::SweepBelowWine(std::uint64_t sinceTicks, std::uint64_t limit) {
  for (;;) {
    bool found = false;
    for (const pid_t pid : DescendantProcesses(sinceTicks)) {
      if (TWineHost::Shared().IsOwnProcess(pid) || children_.count(pid) || InKitHelper(pid))
        continue;
      // Not a child of ours, so no pidfd of ours: killed by its pid, read from /proc
      // just now; its own parent (Wine's) reaps it.
      ::kill(pid, SIGKILL);
      found = true;
    }
    if (!found || MonotonicMs() >= limit) return;
    // Those that came back to us as children are reaped by the sweep.
    Sweep(sinceTicks, limit);
    PauseMs(1);
  }
}

std::uint32_t TickCount() { return static_cast<std::uint32_t>(MonotonicMs()); }

}  // namespace zolva
