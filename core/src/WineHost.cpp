/*
 * Finds Wine, prepares the prefix the kit runs Windows programs in, and plans how a program is
 * started. The steps, marks and variables come from a table of lines, picked by their first word.
 * Prepare starts a server and warms Wine up, remembering the processes that appear; PreparePrefix
 * only fills the prefix and leaves no server of its own running. Between programs,
 * EndWhatServicesStarted kills what they left behind but spares the remembered processes. Both
 * preparations run under one mutex, hold a lock file against other processes, and keep their first
 * result for good.
 */
#include "zolva/WineHost.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/personality.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "WinePrefixLines.h"

extern char** environ;

namespace zolva {
namespace {

constexpr const char* WineMissing = "Wine is not installed";
constexpr const char* PreparingWine = "Preparing Wine...";
// A list Wine reads as a whole: the user's own entries are kept after the kit's.
constexpr const char* OverridesVariable = "WINEDLLOVERRIDES";

std::function<void(const std::string&)>& Notice() {
  static std::function<void(const std::string&)> notice;
  return notice;
}

void Tell(const std::string& text) {
  if (Notice()) Notice()(text);
}

std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  // An unset or empty PATH falls back to the usual folders.
  std::stringstream folders(path && *path ? path : "/usr/local/bin:/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // A shell would read an empty entry as the current folder; here it is passed over.
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

bool Has32BitWine(const std::string& wine) {
  // Two levels up from the loader is its installation root: /opt/wine/bin/wine gives /opt/wine, so
  // /opt/wine/lib/wine/i386-windows is tried too.
  const std::filesystem::path base = std::filesystem::path(wine).parent_path().parent_path();
  const std::vector<std::filesystem::path> places = {
      "/usr/lib/wine/wine",  // Debian's 32-bit loader, beside wine64
      "/usr/lib/i386-linux-gnu/wine/i386-windows",
      "/usr/lib/wine/i386-windows",
      "/usr/lib32/wine/i386-windows",
      base / "lib/wine/i386-windows",
      base / "lib32/wine/i386-windows",
  };
  std::error_code ignored;
  for (const auto& place : places)
    if (std::filesystem::exists(place, ignored)) return true;
  return false;
}

std::uint64_t NowMs() {
  // The monotonic clock keeps the deadlines right when the system's time is set.
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

// The pointers lead into the caller's strings, which must stay alive and unchanged until the
// spawn; the null ends the list as exec wants it.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

// The argument 0xffffffff only asks for the current personality and changes nothing. From then on
// -1 in previous_ means there is nothing to restore.
TFixedWineLayout::TFixedWineLayout() : previous_(::personality(0xffffffff)) {
  // The personality is the thread's own, and what it spawns inherits it.
  const unsigned long fixed = static_cast<unsigned long>(previous_) | ADDR_NO_RANDOMIZE;
  if (previous_ != -1 && ::personality(fixed) == -1) previous_ = -1;
}

TFixedWineLayout::~TFixedWineLayout() {
  if (previous_ != -1) ::personality(static_cast<unsigned long>(previous_));
}

namespace {

// Runs one of Wine's tools to its end, silently; in a session of its own when asked.
// Returns its exit code, or -1 when it could not start, died or outran `limitMs`.
int RunTool(std::vector<std::string> argv, std::vector<std::string> env, bool ownSession,
            int limitMs) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // In its own session the tool is out of reach of the signals the terminal sends to our group,
  // such as Ctrl-C.
  if (ownSession) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> envp = Pointers(env);
  pid_t pid = 0;
  // The guard lives just for the spawn: the child inherits the fixed layout, then this thread gets
  // its old personality back. posix_spawn does not search PATH, so the first word must be a usable
  // path.
  const int failed = [&] {
    const TFixedWineLayout layout;
    return posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  }();
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed) return -1;
  const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(limitMs);
  int status = 0;
  for (;;) {
    // Polled rather than waited for, since a blocking waitpid has no time limit.
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // Any other error, such as a child already reaped elsewhere, means the exit code can no longer
    // be had.
    if (done < 0 && errno != EINTR) return -1;
    if (NowMs() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return -1;
    }
    timespec pause{0, 5000000};
    ::nanosleep(&pause, nullptr);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Serialises the preparation between the kit's programs (and test processes) that
// share a prefix; released when the object goes.
class PrefixLock {
 public:
  explicit PrefixLock(const std::string& prefix) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(prefix).parent_path(), ignored);
    // The lock file lies beside the prefix, so taking the lock does not create the prefix folder.
    // O_CLOEXEC matters: a server that inherited the descriptor would hold the lock for as long as
    // it ran.
    fd_ = ::open((prefix + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~PrefixLock() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_ = -1;
};

bool StartsWith(const char* text, const char* start) {
  return std::string_view(text).rfind(start, 0) == 0;
}

}  // namespace

TWineInstall FindWineInstall() {
  TWineInstall install;
  install.Wine = OnPath("wine");
  if (install.Wine.empty()) return install;
  install.Wineserver = OnPath("wineserver");
  install.Wineboot = OnPath("wineboot");
  // All three tools or none: a partial install is reported as no Wine at all, so callers need to
  // test only Wine.
  if (install.Wineserver.empty() || install.Wineboot.empty()) return TWineInstall{};
  install.Has32Bit = Has32BitWine(install.Wine);
  return install;
}

TLaunchPlan PlanLaunch(ProgramFormat format, const std::string& absolutePath,
                       const TWineInstall& wine) {
  // The plan ends with either Argv or Refusal filled. The order of the tests counts: a 32-bit
  // program without any Wine is told that Wine is missing, not its 32-bit part.
  TLaunchPlan plan;
  const bool windows = format == ProgramFormat::Windows64 || format == ProgramFormat::Windows32;
  if (format == ProgramFormat::Other) {
    plan.Argv = {absolutePath};
  } else if (windows && wine.Wine.empty()) {
    plan.Refusal = WineMissing;
  } else if (format == ProgramFormat::Windows32 && !wine.Has32Bit) {
    plan.Refusal = "a 32-bit Windows program: 32-bit Wine is not installed";
  } else if (windows) {
    plan.Argv = {wine.Wine, absolutePath};
    plan.ThroughWine = true;
  } else if (format == ProgramFormat::WindowsOther) {
    plan.Refusal = "a Windows program for a processor other than x86";
  } else if (format == ProgramFormat::Windows16) {
    plan.Refusal = "a 16-bit Windows program: these are not run";
  } else {
    plan.Refusal = "a DOS program, or a Windows program cut short: these are not run";
  }
  return plan;
}

// The user's own WINEPREFIX wins, then the cache folder, then the home folder. A relative
// XDG_CACHE_HOME is ignored, and the last resort carries the user id so that users do not share a
// prefix.
std::string KitWinePrefix() {
  const char* own = std::getenv("WINEPREFIX");
  if (own && *own) return own;
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && *cache == '/') return std::string(cache) + "/zolvadrop/wine";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.cache/zolvadrop/wine";
  return "/tmp/zolvadrop-wine-" + std::to_string(::getuid());
}

void SetWinePreparationNotice(std::function<void(const std::string&)> notice) {
  Notice() = std::move(notice);
}

namespace {

struct ProcessStat {
  pid_t Parent = 0;
  char State = 0;
  std::uint64_t StartTicks = 0;
};

// "pid (name) state ppid ... starttime ...": the name may hold anything, so the fields
// are read after its last ')'; the start time is the 22nd field.
bool ReadStat(const std::string& pid, ProcessStat& stat) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string line;
  // A process may end between the listing of /proc and this read; the caller then passes it over.
  if (!std::getline(in, line)) return false;
  // In "12 (a) b) S 1 ..." the first ')' belongs to the name; the last one leaves "S 1 ...".
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(line.substr(close + 1));
  if (!(rest >> stat.State >> stat.Parent)) return false;
  std::string skipped;
  // State and parent were fields 3 and 4, so 17 words are skipped, fields 5 to 21, and the next is
  // field 22.
  for (int field = 5; field < 22; ++field) rest >> skipped;
  rest >> stat.StartTicks;
  return true;
}

}  // namespace

namespace {

// Every live process below one of `roots`, started at `sinceTicks` or later.
std::vector<pid_t> DescendantsOf(const std::vector<pid_t>& roots, std::uint64_t sinceTicks) {
  // One pass over /proc maps each parent to its children; the tree is then walked from that map
  // without reading /proc again.
  std::multimap<pid_t, pid_t> children;
  // Zombies and processes started too early. They are left out of the result but still walked
  // through, since a younger process may hang below an old one.
  std::set<pid_t> skipped;
  if (DIR* proc = ::opendir("/proc")) {
    while (const dirent* entry = ::readdir(proc)) {
      // Entries such as "self" give 0 and are passed over.
      const pid_t pid = std::atoi(entry->d_name);
      ProcessStat stat;
      if (pid <= 0 || !ReadStat(entry->d_name, stat)) continue;
      children.emplace(stat.Parent, pid);
      if (stat.State == 'Z' || stat.StartTicks < sinceTicks) skipped.insert(pid);
    }
    ::closedir(proc);
  }
  std::vector<pid_t> found;
  std::vector<pid_t> pending = roots;
  while (!pending.empty()) {
    const pid_t parent = pending.back();
    pending.pop_back();
    const auto range = children.equal_range(parent);
    for (auto it = range.first; it != range.second; ++it) {
      if (!skipped.count(it->second)) found.push_back(it->second);
      pending.push_back(it->second);
    }
  }
  return found;
}

}  // namespace

// The walk starts at this process, which is not itself part of the result.
std::vector<pid_t> DescendantProcesses(std::uint64_t sinceTicks) {
  return DescendantsOf({::getpid()}, sinceTicks);
}

namespace {

// The lines of one kind in the prefix's description, each without its kind.
std::vector<std::vector<std::string>> LinesOf(const std::string& kind) {
  std::vector<std::vector<std::string>> found;
  for (const auto& line : WinePrefixLines) {
    if (line[0] != kind) continue;
    std::vector<std::string> words;
    // A line is an array of words ended by a null pointer, the first word being its kind.
    for (const char* const* word = line + 1; *word; ++word) words.emplace_back(*word);
    found.push_back(std::move(words));
  }
  return found;
}

std::string Joined(std::vector<std::string>::const_iterator from,
                   std::vector<std::string>::const_iterator to) {
  std::string text;
  for (; from != to; ++from) text += (text.empty() ? "" : " ") + *from;
  return text;
}

}  // namespace

TWineHost& TWineHost::Shared() {
  // Built at the first call and destroyed at the program's normal exit, which is when a server
  // started here is stopped.
  static TWineHost host;
  return host;
}

TWineHost::TWineHost() : prefix_(KitWinePrefix()) {}

const TWineInstall& TWineHost::Install() const {
  // Looked up once, even when several threads ask together. RunStep and Steps read install_
  // directly, so this must have run before they do.
  std::call_once(installFound_, [this] { install_ = FindWineInstall(); });
  return install_;
}

TWineHost::~TWineHost() {
  // A server that was already up belongs to someone else and is left running.
  if (!startedServer_) return;
  // Ends the server and Wine's processes of this prefix, all of which are ours to end.
  for (const auto& step : LinesOf("stop")) RunStep(step, Environment(), false);
  // The two seconds are shared by all processes, not given to each. A pid that is not our child
  // makes waitpid fail, which ends its loop at once.
  const std::uint64_t giveUp = NowMs() + 2000;
  for (pid_t pid : own_)
    while (::waitpid(pid, nullptr, WNOHANG) == 0 && NowMs() < giveUp) {
      timespec pause{0, 5000000};
      ::nanosleep(&pause, nullptr);
    }
}

bool TWineHost::Prepare(std::string& failure) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Tried once only: a failure is remembered and given again to later callers, without another
  // wait for Wine.
  if (!prepared_ && !failed_) {
    failed_ = !PrepareOnce(failure_);
    prepared_ = !failed_;
  }
  if (failed_) failure = failure_;
  return prepared_;
}

// `step` is SECONDS TOOL ARGS..., the tool named as on PATH.
int TWineHost::RunStep(const std::vector<std::string>& step, const std::vector<std::string>& env,
                       bool ownSession) const {
  const std::string& tool = step[1];
  std::vector<std::string> argv(step.begin() + 1, step.end());
  // Any tool name other than these two runs the Wine loader itself.
  argv[0] = tool == "wineserver" ? install_.Wineserver
            : tool == "wineboot" ? install_.Wineboot
                                 : install_.Wine;
  return RunTool(argv, env, ownSession, std::stoi(step[0]) * 1000);
}

bool TWineHost::PrepareOnce(std::string& failure) {
  if (Install().Wine.empty()) {
    failure = WineMissing;
    return false;
  }
  // Told before the lock is taken, as another program's preparation may keep us waiting there.
  Tell(PreparingWine);
  PrefixLock lock(prefix_);
  // Taken before the server starts: whatever is below this process at the end but not in this list
  // is counted as Wine's.
  std::vector<pid_t> before = DescendantProcesses();
  const std::vector<std::string> env = Environment();
  // The server needs the folder; wineboot fills it in below.
  std::error_code ignored;
  // True only when the folder was made just now, so an existing prefix keeps its permissions.
  if (std::filesystem::create_directories(prefix_, ignored))
    std::filesystem::permissions(prefix_, std::filesystem::perms::owner_all, ignored);
  // A server already up for the prefix refuses; it then stays whoever's it is.
  for (const auto& step : LinesOf("server")) startedServer_ = RunStep(step, env, true) == 0;
  for (const auto& mark : LinesOf("mark")) {
    const std::string markPath = prefix_ + "/" + mark.front();
    // The mark is written after the prepare steps, so a preparation cut short leaves none and is
    // done again.
    if (std::filesystem::exists(markPath, ignored)) continue;
    for (const auto& step : LinesOf("prepare")) RunStep(step, env, false);
    std::ofstream(markPath) << Joined(mark.begin() + 1, mark.end()) << "\n";
  }
  // The warm-up starts Wine's own services, which then belong to the kit.
  bool warm = true;
  // RunStep stands left of the &&, so every step runs even after one has failed, and a single
  // failure still makes the result false.
  for (const auto& step : LinesOf("warmup")) warm = RunStep(step, env, false) == 0 && warm;
  // With 10 and 11 there before and 10, 11 and 12 now, only 12 enters own_. This is done on
  // failure too, since some processes may have started all the same.
  for (pid_t pid : DescendantProcesses())
    if (std::find(before.begin(), before.end(), pid) == before.end()) own_.insert(pid);
  Tell("");
  if (!warm) {
    failure = "Wine could not be started in " + prefix_;
    return false;
  }
  return true;
}

std::vector<std::string> TWineHost::Environment() const {
  const std::vector<std::vector<std::string>> set = LinesOf("env");
  auto isSet = [&set](const char* entry) {
    for (const auto& variable : set)
      if (StartsWith(entry, (variable[0] + "=").c_str())) return true;
    return false;
  };
  std::vector<std::string> env;
  // Entries the kit sets itself are dropped before its own are added, so no name appears twice
  // with different values.
  for (char** entry = environ; *entry; ++entry) {
    if (StartsWith(*entry, (std::string(OverridesVariable) + "=").c_str()) ||
        StartsWith(*entry, "WINEPREFIX=") || isSet(*entry))
      continue;
    env.emplace_back(*entry);
  }
  env.push_back("WINEPREFIX=" + prefix_);
  for (std::string& variable : KitVariables()) env.push_back(std::move(variable));
  return env;
}

// Only the kit's variables, without WINEPREFIX, which Environment adds itself.
std::vector<std::string> TWineHost::KitVariables() const {
  const std::string overridesAt = std::string(OverridesVariable) + "=";
  std::string ownOverrides;
  // The user's list is joined on with ';': a kit value of "a=n" and a user's "b=d" give "a=n;b=d".
  for (char** entry = environ; *entry; ++entry)
    if (StartsWith(*entry, overridesAt.c_str()))
      ownOverrides += std::string(";") + (*entry + overridesAt.size());
  std::vector<std::string> env;
  for (const auto& variable : LinesOf("env"))
    env.push_back(variable[0] + "=" + variable[1] +
                  (variable[0] == OverridesVariable ? ownOverrides : ""));
  return env;
}

std::vector<std::pair<int, std::vector<std::string>>> TWineHost::Steps(
    const std::string& kind) const {
  // Fills install_, which the loop reads for the tools' paths.
  Install();
  std::vector<std::pair<int, std::vector<std::string>>> steps;
  // The same lines RunStep would run, but handed out as an argument list and a limit in seconds
  // for the caller to run.
  for (const auto& step : LinesOf(kind)) {
    std::vector<std::string> argv(step.begin() + 1, step.end());
    argv[0] = step[1] == "wineserver" ? install_.Wineserver
              : step[1] == "wineboot" ? install_.Wineboot
                                      : install_.Wine;
    steps.emplace_back(std::stoi(step[0]), std::move(argv));
  }
  return steps;
}

bool TWineHost::PreparePrefix(std::string& failure) {
  std::lock_guard<std::mutex> guard(mutex_);
  // 0 means not tried yet, 1 ready and -1 failed. Failure is set first, so only the check at the
  // end can turn it into success.
  if (prefixState_ == 0) {
    prefixState_ = -1;
    if (Install().Wine.empty()) {
      prefixFailure_ = WineMissing;
    } else {
      // Said as the platform launcher says it, whether or not there is work to do.
      Tell(PreparingWine);
      PrefixLock lock(prefix_);
      std::error_code ignored;
      // A single missing mark is enough to run all the prepare steps again.
      bool marked = true;
      for (const auto& mark : LinesOf("mark"))
        marked = marked && std::filesystem::exists(prefix_ + "/" + mark.front(), ignored);
      if (!marked) {
        const std::vector<std::string> env = Environment();
        if (std::filesystem::create_directories(prefix_, ignored))
          std::filesystem::permissions(prefix_, std::filesystem::perms::owner_all, ignored);
        // Kept apart from startedServer_, because this server is stopped again below and the
        // destructor must not count it as running.
        bool started = false;
        for (const auto& step : LinesOf("server")) started = RunStep(step, env, true) == 0;
        for (const auto& step : LinesOf("prepare")) RunStep(step, env, false);
        for (const auto& mark : LinesOf("mark"))
          std::ofstream(prefix_ + "/" + mark.front()) << Joined(mark.begin() + 1, mark.end()) << "\n";
        // Only a server started here is ours to stop; it writes the registry as it goes.
        if (started && !startedServer_)
          for (const auto& step : LinesOf("stop")) RunStep(step, env, false);
      }
      Tell("");
      // The registry file on disk is the proof of success, not the exit codes of the steps.
      if (std::filesystem::exists(prefix_ + "/system.reg", ignored))
        prefixState_ = 1;
      else
        prefixFailure_ = "Wine could not be started in " + prefix_;
    }
  }
  if (prefixState_ < 0) failure = prefixFailure_;
  return prefixState_ > 0;
}

// Stays false for every pid until Prepare has collected Wine's processes.
bool TWineHost::IsOwnProcess(pid_t pid) const { return own_.count(pid) != 0; }

int TWineHost::EndWhatServicesStarted(const std::set<pid_t>& spared, int limitMs) {
  // Without processes remembered by Prepare there are no services to clean up after.
  if (own_.empty()) return 0;
  const std::uint64_t giveUp = NowMs() + static_cast<std::uint64_t>(limitMs);
  std::set<pid_t> ended;
  // Repeated because a process may start another between the scan and its own end; the rounds stop
  // once a scan finds nothing or the time is up.
  for (;;) {
    // What Wine starts for a program lands below one of its own processes, or, once that
    // parent is gone, comes back to this process (a subreaper) as a child of its own.
    std::multimap<pid_t, pid_t> children;
    if (DIR* proc = ::opendir("/proc")) {
      while (const dirent* entry = ::readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        ProcessStat stat;
        // Zombies are left out, or a killed child not yet reaped would be a target in every round.
        if (pid > 0 && ReadStat(entry->d_name, stat) && stat.State != 'Z')
          children.emplace(stat.Parent, pid);
      }
      ::closedir(proc);
    }
    std::vector<pid_t> targets, pending{::getpid()};
    while (!pending.empty()) {
      const pid_t parent = pending.back();
      pending.pop_back();
      const auto range = children.equal_range(parent);
      for (auto it = range.first; it != range.second; ++it) {
        // Skipped before it is queued, so everything below a spared process is spared as well.
        if (spared.count(it->second)) continue;
        // Wine's own processes are walked through but not killed. Any other child of this process
        // is a target, so a caller must name in `spared` those it wants to keep.
        if (!own_.count(it->second)) targets.push_back(it->second);
        pending.push_back(it->second);
      }
    }
    for (const pid_t pid : targets) {
      ::kill(pid, SIGKILL);
      // A set, so a process killed in two rounds is counted once in the result.
      ended.insert(pid);
    }
    // Tested after the killing, so even a limit of 0 gives one full round.
    if (targets.empty() || NowMs() >= giveUp) break;
    timespec pause{0, 1000000};
    ::nanosleep(&pause, nullptr);
  }
  // Those that came back to this process are reaped here; the others by their Wine parent.
  for (const pid_t pid : ended)
    while (::waitpid(pid, nullptr, WNOHANG) == 0 && NowMs() < giveUp) {
      timespec pause{0, 1000000};
      ::nanosleep(&pause, nullptr);
    }
  return static_cast<int>(ended.size());
}

}  // namespace zolva
