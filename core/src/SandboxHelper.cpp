// The helper inside a contestant's sandbox: process 1 of the sandbox's PID namespace, the
// parent of every query's program and the reaper of whatever that program leaves.
// A contestant runs as the same user, so the helper guards itself: it is not dumpable
// (no ptrace, no /proc/1/mem or /proc/1/fd for the contestant), and as process 1 of its
// namespace it gets no signal it has no handler for, SIGKILL included.
//
// Usage: zolva-sandbox <memory bytes> <processes> <file bytes> <open files>; 0 leaves a
// limit off. The limits are the helper's own, so every program inherits them; the memory
// one is each process's address space, for where no memory cgroup holds the sandbox.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <dirent.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/resource.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SandboxProtocol.h"

namespace {

using namespace zolva::sandbox;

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

// Empties a folder of the sandbox's own (its /tmp, its /dev/shm) without crossing into a
// mount below it: the contestant's folder may be mounted under /tmp.
void Clear(const std::string& folder, dev_t device) {
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || info.st_dev != device) continue;
    if (S_ISDIR(info.st_mode)) {
      ::chmod(path.c_str(), 0700);
      Clear(path, device);
      ::rmdir(path.c_str());  // fails, as it should, on a folder that leads to a mount
    } else {
      ::unlink(path.c_str());
    }
  }
}

void ClearFolder(const char* folder) {
  struct stat info;
  if (::lstat(folder, &info) == 0 && S_ISDIR(info.st_mode)) Clear(folder, info.st_dev);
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
  Helper(int childSignals, int nothing, const OomStanding& standing)
      : childSignals_(childSignals), nothing_(nothing), standing_(standing) {}

  // Serves requests until the referee closes its pipe.
  void Serve() {
    Reply(Ready, 0);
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
        Run(Fields(payload));
        break;
      case 'K':
        ::kill(-1, SIGKILL);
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
    if (pid != program_) {
      ++strays_;
      return;
    }
    program_ = 0;
    const TSandboxReply ended{Ended, status, static_cast<std::int32_t>(usage.ru_maxrss)};
    // A program that left nothing running (no process, not even a zombie, for kill(-1) to
    // reach) has its sweep done too: both replies in one write, one wake-up of the referee.
    if (!sweeping_ && ::kill(-1, SIGKILL) != 0 && errno == ESRCH) {
      const TSandboxReply both[2] = {ended, {Swept, static_cast<std::int32_t>(strays_), 0}};
      Write(both, sizeof both);
      Tidy();
      return;
    }
    Write(&ended, sizeof ended);
    if (!sweeping_) Sweep();
  }

  // kill(-1) from process 1 reaches every other process of the namespace in one pass
  // that a fork cannot race; what forked in between is caught by the next round.
  void Sweep() {
    sweeping_ = true;
    for (;;) {
      ::kill(-1, SIGKILL);
      int status = 0;
      rusage usage{};
      const pid_t pid = ::wait4(-1, &status, __WALL, &usage);
      if (pid < 0 && errno == EINTR) continue;
      if (pid < 0) break;
      Reaped(pid, status, usage);
    }
    Reply(Swept, static_cast<std::int32_t>(strays_));
    Tidy();
    sweeping_ = false;
  }

  // Nothing of this query is left for the next to find but what it wrote to its layer.
  // No process is left to look, and the next program starts only once this is done, so
  // the referee need not wait for it.
  void Tidy() {
    ClearFolder("/tmp");
    ClearFolder("/dev/shm");
    RemoveSystemVObjects();
    strays_ = 0;
  }

  int childSignals_;
  int nothing_;  // /dev/null
  const OomStanding& standing_;
  bool planned_ = false;
  std::string folder_;
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
  pid_t program_ = 0;
  std::uint32_t strays_ = 0;
  bool sweeping_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // Opened while the helper's /proc files are still its own: not dumpable, they are root's.
  const OomStanding standing;
  ::prctl(PR_SET_DUMPABLE, 0);
  ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  ::signal(SIGPIPE, SIG_IGN);
  if (argc >= 5) {
    const unsigned long long memory = std::strtoull(argv[1], nullptr, 10);
#if !defined(__SANITIZE_ADDRESS__)
    // A sanitized build reserves terabytes of address space for itself and its programs.
    SetLimit(RLIMIT_AS, memory);
#else
    (void)memory;
#endif
    // The helper is one of the user's processes in this namespace too.
    const unsigned long long processes = std::strtoull(argv[2], nullptr, 10);
    SetLimit(RLIMIT_NPROC, processes == 0 ? 0 : processes + 1);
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
  Helper(childSignals, nothing, standing).Serve();
  ::kill(-1, SIGKILL);
  return 0;
}
