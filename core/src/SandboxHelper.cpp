// The helper inside a contestant's sandbox: process 1 of the sandbox's PID namespace, the
// parent of every query's program and the reaper of whatever that program leaves.
// A contestant runs as the same user, so the helper guards itself: it is not dumpable
// (no ptrace, no /proc/1/mem or /proc/1/fd for the contestant), and as process 1 of its
// namespace it gets no signal it has no handler for, SIGKILL included.
//
// Usage: zolva-sandbox <memory bytes> <processes> <file bytes> <open files> [wine]; 0 leaves
// a limit off. The limits are the helper's own, so every program inherits them; the memory
// one is each process's address space, for where no memory cgroup holds the sandbox.
//
// With "wine" the sandbox runs Windows programs: Wine's server and services are started
// once ('A' requests) and kept, since starting them costs half a second a query. A
// contestant could run code of its own in them (Windows lets one process write to another
// and start threads in it), so they are stopped whenever no query runs: whatever it
// planted runs only in its own time. Its files in /tmp (the server's socket) are spared by
// the clear-up, everything else there goes as usual.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <linux/magic.h>
#include <sys/personality.h>
#include <sys/prctl.h>
#include <dirent.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SandboxProtocol.h"

namespace {

using namespace zolva::sandbox;

// The address space Wine's processes reserve beyond what they use.
constexpr unsigned long long WineReservedBytes = 3ull << 30;
// How long a step of Wine's own may run on in a process of its own.
constexpr int AdoptLimitMs = 10000;
// How many rounds of a millisecond the sweep waits for the kept processes to stop.
constexpr int StopLimitRounds = 200;

bool ReadAll(int fd, void* data, std::size_t size) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = ::read(fd, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// Replies whole: smaller than PIPE_BUF, so the referee never reads a part.
void Write(const void* replies, std::size_t size) {
  // The referee is gone when this fails; the request pipe's end then ends the helper.
  while (::write(ReplyDescriptor, replies, size) < 0 && errno == EINTR) {
  }
}

void Reply(std::int32_t kind, std::int32_t value, std::int32_t extra = 0) {
  const TSandboxReply reply{kind, value, extra};
  Write(&reply, sizeof reply);
}

void SetLimit(int resource, unsigned long long value) {
  if (value == 0) return;
  const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
  ::setrlimit(resource, &limit);
}

std::vector<std::string> Fields(const std::string& payload) {
  std::vector<std::string> fields;
  std::size_t start = 1;
  while (start < payload.size()) {
    const std::size_t end = payload.find('\0', start);
    if (end == std::string::npos) break;
    fields.push_back(payload.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

// The names in a folder, read before anything in it changes; none if it cannot be read.
std::vector<std::string> EntryNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  return names;
}

// What the clear-up leaves of /tmp and /dev/shm: Wine's server's folders, socket and lock,
// by device and inode (each tmpfs counts its own), with the rights they had. A lock is an
// empty file and is kept empty.
using SparedEntries = std::map<std::pair<dev_t, ino_t>, mode_t>;

// Empties a folder of the sandbox's own (its /tmp, its /dev/shm) without crossing into a
// mount below it: the contestant's folder may be mounted under /tmp.
void Clear(const std::string& folder, dev_t device, const SparedEntries& spared) {
  for (const std::string& name : EntryNames(folder)) {
    const std::string path = folder + "/" + name;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || info.st_dev != device) continue;
    const auto kept = spared.find({info.st_dev, info.st_ino});
    if (kept != spared.end()) {
      if ((info.st_mode & 07777) != (kept->second & 07777)) ::chmod(path.c_str(), kept->second & 07777);
      if (S_ISREG(info.st_mode) && info.st_size != 0) ::truncate(path.c_str(), 0);
      if (S_ISDIR(info.st_mode)) Clear(path, device, spared);
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      ::chmod(path.c_str(), 0700);
      Clear(path, device, spared);
      ::rmdir(path.c_str());  // fails, as it should, on a folder that leads to a mount
    } else {
      ::unlink(path.c_str());
    }
  }
}

void ClearFolder(const char* folder, const SparedEntries& spared) {
  struct stat info;
  if (::lstat(folder, &info) == 0 && S_ISDIR(info.st_mode)) Clear(folder, info.st_dev, spared);
}

// The folders, sockets and empty files below `folder` on its own device, by path.
void Survey(const std::string& folder, dev_t device, std::map<std::string, struct stat>& found) {
  for (const std::string& name : EntryNames(folder)) {
    const std::string path = folder + "/" + name;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || info.st_dev != device) continue;
    if (S_ISDIR(info.st_mode)) {
      found[path] = info;
      Survey(path, device, found);
    } else if (S_ISSOCK(info.st_mode) || (S_ISREG(info.st_mode) && info.st_size == 0)) {
      found[path] = info;
    }
  }
}

// The sandbox's IPC namespace outlives a query: its shared memory, semaphores and
// message queues go with the query that made them.
void RemoveSystemVObjects() {
  shm_info shared{};
  const int lastShared = ::shmctl(0, SHM_INFO, reinterpret_cast<shmid_ds*>(&shared));
  for (int index = 0; index <= lastShared; ++index) {
    shmid_ds info{};
    const int id = ::shmctl(index, SHM_STAT, &info);
    if (id >= 0) ::shmctl(id, IPC_RMID, nullptr);
  }
  seminfo semaphores{};
  const int lastSemaphore = ::semctl(0, 0, SEM_INFO, &semaphores);
  for (int index = 0; index <= lastSemaphore; ++index) {
    semid_ds info{};
    const int id = ::semctl(index, 0, SEM_STAT, &info);
    if (id >= 0) ::semctl(id, 0, IPC_RMID);
  }
  msginfo queues{};
  const int lastQueue = ::msgctl(0, MSG_INFO, reinterpret_cast<msqid_ds*>(&queues));
  for (int index = 0; index <= lastQueue; ++index) {
    msqid_ds info{};
    const int id = ::msgctl(index, MSG_STAT, &info);
    if (id >= 0) ::msgctl(id, IPC_RMID, nullptr);
  }
}

// Windows's own temporary folders in the Windows program's layer of the prefix: its /tmp,
// emptied like the sandbox's after every query.
void ClearWineTemporary() {
  const std::string drive = std::string(WinePrefixInside) + "/drive_c";
  ClearFolder((drive + "/windows/temp").c_str(), {});
  DIR* users = ::opendir((drive + "/users").c_str());
  if (!users) return;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(users))
    if (entry->d_name[0] != '.') names.push_back(entry->d_name);
  ::closedir(users);
  // The registry names the preparing user's Temp; a profile made later has it under AppData.
  for (const std::string& name : names)
    for (const char* temporary : {"/Temp", "/AppData/Local/Temp"})
      ClearFolder((drive + "/users/" + name + temporary).c_str(), {});
}

// The last part of a Unix or Windows path, in lower case.
std::string BaseNameOf(const std::string& path) {
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The first word of a process's command line ("C:\\windows\\system32\\cmd.exe").
std::string CommandOf(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/cmdline";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char text[512];
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0) return {};
  text[got] = '\0';
  return text;
}

struct TaskStat {
  char State = 0;
  pid_t Parent = 0;
};

// "pid (name) state ppid ...": the name may hold anything, so the fields are read after
// its last ')'.
bool ReadTaskStat(pid_t pid, TaskStat& stat) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[1024];
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0) return false;
  text[got] = '\0';
  const char* close = std::strrchr(text, ')');
  if (!close) return false;
  int parent = 0;
  if (std::sscanf(close + 1, " %c %d", &stat.State, &parent) != 2) return false;
  stat.Parent = parent;
  return true;
}

// Every process of the namespace but the helper, as /proc shows them now.
std::map<pid_t, TaskStat> OtherProcesses() {
  std::map<pid_t, TaskStat> found;
  DIR* proc = ::opendir("/proc");
  if (!proc) return found;
  while (const dirent* entry = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
    TaskStat stat;
    if (pid > 1 && ReadTaskStat(pid, stat)) found[pid] = stat;
  }
  ::closedir(proc);
  return found;
}

std::uint32_t ThreadsOf(pid_t pid) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/task";
  DIR* tasks = ::opendir(folder.c_str());
  if (!tasks) return 0;
  std::uint32_t count = 0;
  while (const dirent* entry = ::readdir(tasks))
    if (entry->d_name[0] != '.') ++count;
  ::closedir(tasks);
  return count;
}

// The kernel's choice when memory runs out. Each program starts as the first to go, so a
// sandbox that reaches its memory limit loses its program rather than its helper; the
// helper keeps its own standing, which it may return to without privileges.
class OomStanding {
 public:
  OomStanding() : fd_(::open("/proc/self/oom_score_adj", O_RDWR | O_CLOEXEC)) {
    char text[16] = {};
    if (fd_ >= 0 && ::pread(fd_, text, sizeof text - 1, 0) > 0) own_ = text;
    while (!own_.empty() && (own_.back() == '\n' || own_.back() == ' ')) own_.pop_back();
    if (own_.empty()) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
    }
  }
  // Around a spawn: the new program inherits the standing the helper has at the time.
  void FirstToGo() const { Set("1000"); }
  void Own() const { Set(own_); }

 private:
  void Set(const std::string& value) const {
    if (fd_ >= 0) ::pwrite(fd_, value.data(), value.size(), 0);
  }
  int fd_;
  std::string own_;
};

class Helper {
 public:
  Helper(int childSignals, int nothing, const OomStanding& standing, unsigned long long processes)
      : childSignals_(childSignals), nothing_(nothing), standing_(standing),
        processes_(processes) {}

  // Serves requests until the referee closes its pipe; `entered`, the cgroups it moved
  // itself into.
  void Serve(std::int32_t entered) {
    Reply(Ready, entered);
    for (;;) {
      pollfd events[2] = {{RequestDescriptor, POLLIN, 0}, {childSignals_, POLLIN, 0}};
      if (::poll(events, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (events[1].revents & POLLIN) {
        signalfd_siginfo info;
        while (::read(childSignals_, &info, sizeof info) == sizeof info) {
        }
        ReapAvailable();
      }
      if (events[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        std::string payload;
        if (!ReadRequest(payload)) return;
        Handle(payload);
      }
    }
  }

 private:
  static bool ReadRequest(std::string& payload) {
    std::uint32_t length = 0;
    if (!ReadAll(RequestDescriptor, &length, sizeof length)) return false;
    if (length == 0 || length > MaxRequestBytes) return false;
    payload.resize(length);
    return ReadAll(RequestDescriptor, payload.data(), length);
  }

  void Handle(const std::string& payload) {
    switch (payload[0]) {
      case 'R':
      case 'A':
        adopting_ = payload[0] == 'A';
        Run(Fields(payload));
        break;
      case 'K':
        if (kept_.empty()) {
          ::kill(-1, SIGKILL);
        } else {
          ::kill(-1, SIGSTOP);
          KillAllButKept();
        }
        break;
      default:
        break;
    }
  }

  void Run(const std::vector<std::string>& fields) {
    if (fields.size() < 3) return Reply(Started, -EINVAL);
    const std::size_t count = std::strtoul(fields[1].c_str(), nullptr, 10);
    if (count == 0 || 2 + count > fields.size()) return Reply(Started, -EINVAL);
    std::vector<char*> argv;
    for (std::size_t i = 2; i < 2 + count; ++i) argv.push_back(const_cast<char*>(fields[i].c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::size_t i = 2 + count; i < fields.size(); ++i)
      envp.push_back(const_cast<char*>(fields[i].c_str()));
    envp.push_back(nullptr);

    Plan(fields[0]);
    // Wine's kept processes go on while a query runs (the program needs them); nothing
    // else is left to reach.
    if (!kept_.empty()) ::kill(-1, SIGCONT);
    // A Windows program of Wine's own may still be running in a process of its own when
    // the `wine` that started it has ended.
    adoptedProgram_ = adopting_ && count >= 2 ? BaseNameOf(fields[3]) : std::string();
    pid_t pid = 0;
    standing_.FirstToGo();
    const int error = posix_spawn(&pid, argv[0], &actions_, &attributes_, argv.data(), envp.data());
    standing_.Own();
    strays_ = 0;
    program_ = error == 0 ? pid : 0;
    Reply(Started, error == 0 ? pid : -error);
  }

  // How every program of `folder` is spawned, made once: the same for each query, so a
  // query costs the spawn alone. Standard input and output are the one /dev/null. Every
  // signal gets its default back: glibc's spawn then sets each once, where for one left
  // out of the set it reads the disposition first.
  void Plan(const std::string& folder) {
    if (planned_ && folder == folder_) return;
    if (planned_) {
      posix_spawn_file_actions_destroy(&actions_);
      posix_spawnattr_destroy(&attributes_);
    }
    planned_ = true;
    folder_ = folder;
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    for (int fd : {0, 1, 2}) posix_spawn_file_actions_adddup2(&actions_, nothing_, fd);
    posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    posix_spawn_file_actions_addchdir_np(&actions_, folder_.c_str());
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setflags(&attributes_,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }

  // Reaps what has ended, reporting the program's end.
  void ReapAvailable() {
    for (;;) {
      int status = 0;
      rusage usage{};
      const pid_t pid = ::wait4(-1, &status, WNOHANG | __WALL, &usage);
      if (pid <= 0) return;
      Reaped(pid, status, usage);
    }
  }

  // The program's end is reported at once, and what it left is swept right after, while
  // the referee reads the answer's news: a query's end costs no request of its own.
  void Reaped(pid_t pid, int status, const rusage& usage) {
    if (kept_.erase(pid)) {
      spent_ = true;
      return;
    }
    if (pid != program_) {
      ++strays_;
      return;
    }
    program_ = 0;
    const TSandboxReply ended{Ended, status, static_cast<std::int32_t>(usage.ru_maxrss)};
    if (adopting_) {
      Write(&ended, sizeof ended);
      Adopt();
      return;
    }
    // A program that left nothing running (no process, not even a zombie, for kill(-1) to
    // reach) has its sweep done too: both replies in one write, one wake-up of the referee.
    // Not with Wine's processes kept, which kill(-1) would end.
    if (!sweeping_ && kept_.empty() && sparedPaths_.empty() && ::kill(-1, SIGKILL) != 0 &&
        errno == ESRCH) {
      const TSandboxReply both[2] = {ended, {Swept, static_cast<std::int32_t>(strays_), 0}};
      Write(both, sizeof both);
      Tidy();
      return;
    }
    Write(&ended, sizeof ended);
    if (!sweeping_) Sweep();
  }

  // What a step of Wine's own left running is kept, with its files in /tmp and /dev/shm;
  // the process limit then counts the contestant's processes on top of its threads.
  void Adopt() {
    adopting_ = false;
    WaitForAdoptedProgram();
    std::uint32_t threads = 0;
    for (const auto& [pid, stat] : OtherProcesses()) {
      if (stat.State == 'Z' || CommandOf(pid).empty()) continue;
      kept_.insert(pid);
    }
    for (const pid_t pid : kept_) threads += ThreadsOf(pid);
    if (processes_ != 0) SetLimit(RLIMIT_NPROC, processes_ + 1 + threads);
    ::kill(-1, SIGSTOP);
    for (const char* folder : {"/tmp", "/dev/shm"}) {
      struct stat info;
      if (::lstat(folder, &info) != 0) continue;
      std::map<std::string, struct stat> found;
      Survey(folder, info.st_dev, found);
      for (const auto& [path, entry] : found) sparedPaths_[path] = entry;
    }
    spared_.clear();
    for (const auto& [path, entry] : sparedPaths_) spared_[{entry.st_dev, entry.st_ino}] = entry.st_mode;
    Reply(Kept, static_cast<std::int32_t>(threads));
    ClearFolder("/tmp", spared_);
    ClearFolder("/dev/shm", spared_);
  }

  // Waits, at most AdoptLimitMs, until no process runs the step's Windows program and none
  // is on its way out (a process that is ending has no command line left): what is kept is
  // what Wine keeps running, never the step itself.
  void WaitForAdoptedProgram() {
    for (int waited = 0; waited < AdoptLimitMs; waited += 5) {
      bool running = false;
      for (const auto& [pid, stat] : OtherProcesses()) {
        if (stat.State == 'Z') continue;
        const std::string command = CommandOf(pid);
        running = running || command.empty() ||
                  (!adoptedProgram_.empty() && BaseNameOf(command) == adoptedProgram_);
      }
      if (!running) return;
      ReapAvailable();
      ::usleep(5000);
    }
  }

  void KillAllButKept() {
    for (const auto& [pid, stat] : OtherProcesses())
      if (!kept_.count(pid) && !(stat.State == 'Z' && kept_.count(stat.Parent)))
        ::kill(pid, SIGKILL);
  }

  // With Wine's processes kept, kill(-1) would end them too. A stop to every process
  // first reaches them all in one pass that no fork can race; then everything but the
  // kept is killed by pid, and nothing can fork meanwhile, so no pid is reused.
  void SweepAllButKept() {
    ::kill(-1, SIGSTOP);
    // A stop takes effect when the process next runs; the kept are waited for that long,
    // up to StopLimitRounds, so that none runs into the next query of another program.
    for (int round = 0;; ++round) {
      ReapAvailable();
      bool left = false;
      for (const auto& [pid, stat] : OtherProcesses()) {
        if (kept_.count(pid)) {
          left = left || (stat.State != 'T' && stat.State != 't' && round < StopLimitRounds);
          continue;
        }
        // A zombie of a kept (and stopped) process is reaped by that process later.
        if (stat.State == 'Z' && kept_.count(stat.Parent)) continue;
        left = true;
        if (stat.State != 'Z') ::kill(pid, SIGKILL);
      }
      if (!left) break;
      pollfd event{childSignals_, POLLIN, 0};
      ::poll(&event, 1, 1);
      signalfd_siginfo info;
      while (::read(childSignals_, &info, sizeof info) == sizeof info) {
      }
    }
    // The server's socket and the folders to it must be where the next program looks. Its
    // empty files need not: besides its lock the survey can catch a file the server makes
    // and unlinks at once (a stop can fall between the two).
    for (const auto& [path, entry] : sparedPaths_) {
      if (S_ISREG(entry.st_mode)) continue;
      struct stat now;
      if (::lstat(path.c_str(), &now) != 0 || now.st_ino != entry.st_ino || now.st_dev != entry.st_dev)
        spent_ = true;
    }
  }

  // kill(-1) from process 1 reaches every other process of the namespace in one pass
  // that a fork cannot race; what forked in between is caught by the next round.
  void Sweep() {
    sweeping_ = true;
    for (; kept_.empty() && sparedPaths_.empty();) {
      ::kill(-1, SIGKILL);
      int status = 0;
      rusage usage{};
      const pid_t pid = ::wait4(-1, &status, __WALL, &usage);
      if (pid < 0 && errno == EINTR) continue;
      if (pid < 0) break;
      Reaped(pid, status, usage);
    }
    if (!kept_.empty() || !sparedPaths_.empty()) SweepAllButKept();
    Reply(Swept, static_cast<std::int32_t>(strays_), spent_ ? 1 : 0);
    Tidy();
    sweeping_ = false;
  }

  // Nothing of this query is left for the next to find but what it wrote to its layer.
  // No process is left to look, and the next program starts only once this is done, so
  // the referee need not wait for it.
  void Tidy() {
    ClearFolder("/tmp", spared_);
    ClearFolder("/dev/shm", spared_);
    if (!sparedPaths_.empty()) ClearWineTemporary();
    RemoveSystemVObjects();
    strays_ = 0;
  }

  int childSignals_;
  int nothing_;  // /dev/null
  const OomStanding& standing_;
  unsigned long long processes_;
  bool planned_ = false;
  std::string folder_;
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
  pid_t program_ = 0;
  std::uint32_t strays_ = 0;
  bool sweeping_ = false;
  bool adopting_ = false;
  std::string adoptedProgram_;  // of the running 'A' step, lower case; empty for none
  std::set<pid_t> kept_;  // Wine's own processes, stopped while no query runs
  std::map<std::string, struct stat> sparedPaths_;
  SparedEntries spared_;
  bool spent_ = false;  // a kept process or file is gone: the referee starts a new sandbox
};

// Moves this process (its only thread) into each cgroup whose `tasks` file it was given,
// and closes those: what it starts later is born inside.
std::int32_t EnterCgroups() {
  std::int32_t entered = 0;
  for (std::size_t i = 0; i < std::size(CgroupDescriptors); ++i) {
    const int fd = CgroupDescriptors[i];
    struct statfs where;
    if (::fstatfs(fd, &where) != 0 || where.f_type != CGROUP_SUPER_MAGIC) continue;
    if (::write(fd, "0", 1) == 1) entered |= 1 << i;
    ::close(fd);
  }
  return entered;
}

}  // namespace

int main(int argc, char** argv) {
  // Opened while the helper's /proc files are still its own: not dumpable, they are root's.
  const OomStanding standing;
  ::prctl(PR_SET_DUMPABLE, 0);
  // Started from a descriptor, it would be named after its number.
  ::close(HelperDescriptor);
  ::prctl(PR_SET_NAME, "sandbox-helper");
  ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  ::signal(SIGPIPE, SIG_IGN);
  const std::int32_t entered = EnterCgroups();
  unsigned long long processes = 0;
  const bool wine = argc >= 6 && std::strcmp(argv[5], "wine") == 0;
  // Wine's processes start with the address layout fixed, which its programs inherit: a
  // heap placed at random can take the range Wine keeps for its shared data, and the
  // start then fails. Where the system refuses, the layout stays as it was.
  if (const int own = ::personality(0xffffffff); wine && own != -1)
    ::personality(static_cast<unsigned long>(own) | ADDR_NO_RANDOMIZE);
  if (argc >= 5) {
    const unsigned long long memory = std::strtoull(argv[1], nullptr, 10);
#if !defined(__SANITIZE_ADDRESS__)
    // A sanitized build reserves terabytes of address space for itself and its programs.
    if (!wine) {
      SetLimit(RLIMIT_AS, memory);
    } else if (memory != 0) {
      // Wine reserves two GiB of address space it never fills, and does not start below
      // that: its programs are held by their data instead, with the address space as a
      // bound on what shared mappings could add.
      SetLimit(RLIMIT_DATA, memory);
      SetLimit(RLIMIT_AS, memory + WineReservedBytes);
    }
#else
    (void)memory;
#endif
    // The helper is one of the user's processes in this namespace too; Wine's are counted
    // once they are kept.
    processes = std::strtoull(argv[2], nullptr, 10);
    if (!wine) SetLimit(RLIMIT_NPROC, processes == 0 ? 0 : processes + 1);
    SetLimit(RLIMIT_FSIZE, std::strtoull(argv[3], nullptr, 10));
    SetLimit(RLIMIT_NOFILE, std::strtoull(argv[4], nullptr, 10));
  }
  sigset_t childSignal;
  sigemptyset(&childSignal);
  sigaddset(&childSignal, SIGCHLD);
  ::sigprocmask(SIG_BLOCK, &childSignal, nullptr);
  const int childSignals = ::signalfd(-1, &childSignal, SFD_NONBLOCK | SFD_CLOEXEC);
  if (childSignals < 0) return 1;
  ::fcntl(RequestDescriptor, F_SETFD, FD_CLOEXEC);
  ::fcntl(ReplyDescriptor, F_SETFD, FD_CLOEXEC);
  const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (nothing < 0) return 1;
  Helper(childSignals, nothing, standing, processes).Serve(entered);
  ::kill(-1, SIGKILL);
  return 0;
}
