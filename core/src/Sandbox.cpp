// The sandbox's settings, whether this machine can sandbox, and the launcher the front
// ends run contestants with.

#include "zolva/Sandbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "SandboxLauncher.h"

// Decides once per process whether contestants can be sandboxed, and picks the launcher from the
// answer. The checks run from cheap to costly: the programs are looked up, kernel switches are
// read, and last a throwaway sandbox is really started. Their result is a sentence for the user,
// where an empty string means that sandboxing works. ContestantLauncher falls back to the plain
// POSIX launcher whenever that sentence is not empty or the settings turn the sandbox off. The
// memory question is answered separately, by making a trial cgroup.
extern char** environ;

namespace zolva {
namespace {

// The regular-file test matters because folders usually carry the execute bit too, so access alone
// would accept them.
bool IsExecutable(const std::string& path) {
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string folders = path && *path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    // The last entry has no colon after it, so npos is cut to the length. With "/usr/bin:/bin" the
    // ends are 8 and 13, and the next start, 14, ends the loop.
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    // An empty entry is skipped; it would otherwise name a file in the root folder.
    if (end > start && IsExecutable(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

// Beside the running program (the build tree's programs), where the package installs it,
// or where this build made it.
std::string FindHelper() {
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    std::string folder(self, static_cast<std::size_t>(length));
    // Keeps the trailing slash: "/opt/bin/tool" becomes "/opt/bin/", so names can be appended
    // directly.
    folder.erase(folder.find_last_of('/') + 1);
    if (IsExecutable(folder + "zolva-sandbox")) return folder + "zolva-sandbox";
    if (IsExecutable(folder + "../libexec/zolvadrop/zolva-sandbox"))
      return folder + "../libexec/zolvadrop/zolva-sandbox";
  }
  for (const char* known : {ZOLVA_SANDBOX_HELPER_INSTALLED, ZOLVA_SANDBOX_HELPER_BUILT})
    if (IsExecutable(known)) return known;
  return {};
}

std::string ReadFirstLine(const char* path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

// A layer of the temporary folder over a folder, as every contestant gets one: made for
// the try and removed with it.
class TrialLayer {
 public:
  TrialLayer() {
    const char* given = std::getenv("TMPDIR");
    std::string pattern = std::string(given && *given ? given : "/tmp") + "/zolva-try-XXXXXX";
    if (!::mkdtemp(pattern.data())) return;
    // Set only once the folder exists, so after a failed mkdtemp the destructor has nothing to
    // remove and Root() is empty.
    root_ = pattern;
    for (const char* part : {"/lower", "/upper", "/work"}) ::mkdir((root_ + part).c_str(), 0700);
  }
  ~TrialLayer() {
    if (root_.empty()) return;
    // With an error code, a folder that cannot be removed does not throw out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }
  TrialLayer(const TrialLayer&) = delete;
  TrialLayer& operator=(const TrialLayer&) = delete;
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
};

// Starts `bwrap` with the namespaces and the overlay a sandbox uses and waits for it; its
// complaint when it fails.
std::string TrySandbox(const std::string& bwrap) {
  // Lives until the function returns, which is after waitpid, so the folders outlast the bwrap
  // that mounts them.
  const TrialLayer layer;
  if (layer.Root().empty()) return "the temporary folder takes no folder for the layers";
  int errors[2];
  if (::pipe2(errors, O_CLOEXEC) != 0) return "no pipe for bubblewrap";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
  std::vector<std::string> command = {bwrap, "--unshare-all", "--unshare-user", "--disable-userns",
                                      "--ro-bind", "/", "/", "--proc", "/proc", "--dev", "/dev",
                                      "--tmpfs", "/tmp", "--overlay-src", layer.Root() + "/lower",
                                      "--overlay", layer.Root() + "/upper", layer.Root() + "/work",
                                      "/tmp/zolva-layer", "--as-pid-1", "--", "/bin/true"};
  std::vector<char*> argv;
  // The pointers lead into the strings of `command`, which must not change or go away before the
  // spawn.
  for (std::string& arg : command) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(errors[1]);
  std::string complaint;
  char buffer[512];
  // Reads to the end of the pipe, which comes only because the parent's own write end is closed by
  // now. Text beyond the cap is still read but dropped, so a talkative child cannot block on a
  // full pipe.
  for (ssize_t got; (got = ::read(errors[0], buffer, sizeof buffer)) > 0;)
    if (complaint.size() < 4096) complaint.append(buffer, static_cast<std::size_t>(got));
  ::close(errors[0]);
  // Tested only here so that both pipe ends are closed on this path too; there is no child to wait
  // for.
  if (spawned != 0) return "bubblewrap cannot be started";
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  // Keeps the first line without its prefix: "bwrap: No permissions" followed by more lines
  // becomes "No permissions".
  complaint.erase(std::min(complaint.find('\n'), complaint.size()));
  if (complaint.rfind("bwrap: ", 0) == 0) complaint.erase(0, 7);
  return complaint.empty() ? "bubblewrap failed" : complaint;
}

std::string FindReason() {
  const std::string bwrap = FindInPath("bwrap");
  if (bwrap.empty()) return "bubblewrap is not installed (install the package bubblewrap)";
  if (FindHelper().empty()) return "its helper program zolva-sandbox is missing (reinstall the kit)";
  // A missing file reads as an empty line, so a kernel without one of these switches is not taken
  // to have it off.
  if (ReadFirstLine("/proc/sys/user/max_user_namespaces") == "0")
    return "user namespaces are turned off (set the sysctl user.max_user_namespaces above 0)";
  if (ReadFirstLine("/proc/sys/kernel/unprivileged_userns_clone") == "0")
    return "unprivileged user namespaces are turned off (set the sysctl "
           "kernel.unprivileged_userns_clone to 1)";
  // A sandbox that fails after all still says why at its start.
  if (const char* tried = std::getenv(SandboxTriedVariable); tried && std::string(tried) == "works")
    return {};
  const std::string failed = TrySandbox(bwrap);
  if (failed.empty()) return {};
  // Looked at only after a failed try, since the restriction alone does not prove that bwrap is
  // blocked.
  if (ReadFirstLine("/proc/sys/kernel/apparmor_restrict_unprivileged_userns") == "1")
    return "AppArmor keeps unprivileged programs out of user namespaces (" + failed +
           "; allow bwrap in an AppArmor profile or set the sysctl "
           "kernel.apparmor_restrict_unprivileged_userns to 0)";
  return "bubblewrap cannot make a sandbox here (" + failed + ")";
}

}  // namespace

std::string SandboxUnavailableReason() {
  // The machine does not change while the program runs; one try is enough.
  static std::once_flag once;
  static std::string reason;
  // Concurrent first callers wait here until the one try is done; afterwards the string is only
  // read.
  std::call_once(once, [] { reason = FindReason(); });
  return reason;
}

bool SandboxCountsResidentMemory() {
  static std::once_flag once;
  static bool resident = false;
  std::call_once(once, [] {
    // Zero processes asks for no process limit, so only memory is tried. The trial's cgroup is
    // removed when the pointer goes out of scope at the end of the lambda.
    const auto trial = SandboxCgroups::Make(
        "zolva-sandbox-" + std::to_string(::getpid()) + "-trial", 0, TSandboxSettings{}.MemoryBytes);
    resident = trial && trial->HoldsMemory();
  });
  return resident;
}

std::shared_ptr<IProcessLauncher> ContestantLauncher(const TSandboxSettings& settings) {
  // Enabled is tested first, so a disabled sandbox never costs the trial start.
  if (!settings.Enabled || !SandboxUnavailableReason().empty())
    return std::make_shared<PosixProcessLauncher>();
  return std::make_shared<SandboxLauncher>(settings, FindInPath("bwrap"), FindHelper());
}

std::shared_ptr<IProcessLauncher> SystemProcessLauncher() {
  return ContestantLauncher(SandboxSettingsFromEnvironment());
}

}  // namespace zolva
