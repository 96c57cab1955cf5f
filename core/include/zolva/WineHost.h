#pragma once
// Windows contestants on Linux: which Wine there is, how a program file is to be
// started, and the kit's own Wine prefix and server, prepared once outside any time
// limit and stopped at exit when the kit started the server.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "zolva/ProgramFormat.h"

namespace zolva {

struct TWineInstall {
  std::string Wine;  // absolute path of `wine`; empty when Wine is not installed
  std::string Wineserver;
  std::string Wineboot;
  bool Has32Bit = false;  // 32-bit Windows programs can run
};

// Looks for Wine on PATH and for its 32-bit part where Debian and Wine's own builds put it.
TWineInstall FindWineInstall();

// How a program file is started: its argv, or why it cannot be started at all.
struct TLaunchPlan {
  std::vector<std::string> Argv;  // empty when refused
  bool ThroughWine = false;
  std::string Refusal;  // for the user, e.g. "Wine is not installed"
};

TLaunchPlan PlanLaunch(ProgramFormat format, const std::string& absolutePath,
                       const TWineInstall& wine);

// Wine's processes start with the address layout fixed, on the calling thread's spawns
// while the object lives. Wine's loader sits at a fixed address, and without Wine's
// preloader (Debian ships none) the kernel may put the heap anywhere in the gigabyte after
// it: where it lands on the range Wine keeps for its shared data, the process dies before
// the program runs ("failed to map the shared user data", exit status 1), a few starts in
// ten thousand. With the layout fixed the heap follows the loader, far below that range.
// Where the system refuses (a container's filter), the layout stays as it was.
class TFixedWineLayout {
 public:
  TFixedWineLayout();
  ~TFixedWineLayout();
  TFixedWineLayout(const TFixedWineLayout&) = delete;
  TFixedWineLayout& operator=(const TFixedWineLayout&) = delete;

 private:
  int previous_;  // the thread's personality before, -1 when it was not changed
};

// The prefix the kit uses: WINEPREFIX when set, else a folder under the user's cache.
std::string KitWinePrefix();

// Told "Preparing Wine..." when the preparation starts and "" when it is over; the
// windows show it in their status text, zolvaref on standard error.
void SetWinePreparationNotice(std::function<void(const std::string&)> notice);

class TWineHost {
 public:
  // The one host of this process: one prefix, one server.
  static TWineHost& Shared();
  ~TWineHost();

  // Prefix, server and warm-up, once; false with `failure` set when Wine cannot run.
  bool Prepare(std::string& failure);
  // The prefix alone, once, for the sandboxes, which lay a layer of their own over it and
  // start a server of their own: a server started for the preparation is stopped again,
  // so that the registry is on disk. False with `failure` set when Wine cannot run.
  bool PreparePrefix(std::string& failure);
  const std::string& Prefix() const { return prefix_; }
  // The variables the kit sets for every Wine program (KEY=VALUE), the user's own DLL
  // overrides kept after the kit's.
  std::vector<std::string> KitVariables() const;
  // The steps of one kind of the prefix's description ("server", "warmup"), each as an
  // argument vector with the tool's path, and how many seconds it may take.
  std::vector<std::pair<int, std::vector<std::string>>> Steps(const std::string& kind) const;
  // The environment a Wine program is started with (KEY=VALUE).
  std::vector<std::string> Environment() const;
  // Wine's own processes, started while preparing: never swept with a contestant's.
  bool IsOwnProcess(pid_t pid) const;
  // Ends every process below this one that is not one of Wine's own of this host, nor
  // one of `spared` or below it: what a contestant had Wine's services start for it (a
  // service it registered, say). With games at once the services are the tournament's,
  // where no worker's clean-up reaches, so the tournament calls this, sparing its workers,
  // as each game ends. Nothing when this host prepared no Wine. Returns how many were
  // ended; it gives up after `limitMs`.
  int EndWhatServicesStarted(const std::set<pid_t>& spared, int limitMs = 1000);
  // Looked for on PATH the first time it is asked for, never for a native program.
  const TWineInstall& Install() const;

 private:
  TWineHost();
  bool PrepareOnce(std::string& failure);
  int RunStep(const std::vector<std::string>& step, const std::vector<std::string>& env,
              bool ownSession) const;

  mutable std::once_flag installFound_;
  mutable TWineInstall install_;
  std::string prefix_;
  std::mutex mutex_;
  bool prepared_ = false;
  bool failed_ = false;
  std::string failure_;
  int prefixState_ = 0;  // 0 not yet, 1 ready, -1 failed
  std::string prefixFailure_;
  bool startedServer_ = false;
  std::set<pid_t> own_;
};

// Every live process below this one (children, their children, ...), read from /proc;
// zombies are left out, since only their parent's wait removes them.
// With `sinceTicks`, only those started at that time or later (clock ticks since boot,
// as /proc gives them).
std::vector<pid_t> DescendantProcesses(std::uint64_t sinceTicks = 0);

}  // namespace zolva
