#include "SandboxLauncher.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "KitHelpers.h"
#include "SandboxProtocol.h"
#include "zolva/ProgramFormat.h"
#include "zolva/WineHost.h"

extern char** environ;

namespace zolva {
namespace {

using namespace sandbox;

// A sandbox starts in milliseconds; a loaded machine may take far longer, and a failed
// start shows at once.
constexpr std::uint32_t OpenLimitMs = 10000;
// The helper answers a spawn at once; only a machine at a standstill comes near this.
constexpr std::uint32_t ReplyLimitMs = 5000;

std::uint64_t NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

void CloseIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Waits until `fd` is readable or the deadline passes.
bool Readable(int fd, std::uint64_t deadline) {
  for (;;) {
    const std::uint64_t now = NowMs();
    const int wait = now >= deadline ? 0 : static_cast<int>(deadline - now);
    pollfd event{fd, POLLIN, 0};
    const int ready = ::poll(&event, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

// What a pipe holds until its writer closes it or the deadline passes, at most `limit`.
std::string ReadUntilClosed(int fd, std::uint64_t deadline, std::size_t limit = 4096) {
  std::string text;
  char buffer[512];
  while (text.size() < limit && Readable(fd, deadline)) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// The "child-pid" of bubblewrap's information, 0 when it gives none.
pid_t ChildPid(const std::string& info) {
  const std::size_t key = info.find("\"child-pid\"");
  if (key == std::string::npos) return 0;
  const std::size_t colon = info.find(':', key);
  if (colon == std::string::npos) return 0;
  return static_cast<pid_t>(std::atol(info.c_str() + colon + 1));
}

// Bubblewrap's complaint, one line, without its own name in front.
std::string FirstLine(std::string text) {
  const std::size_t end = text.find('\n');
  if (end != std::string::npos) text.resize(end);
  if (text.rfind("bwrap: ", 0) == 0) text.erase(0, 7);
  return text;
}

// What tells a replaced or rewritten file from the one that was there.
std::string FileIdentity(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return {};
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
         std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec);
}

std::string AbsoluteFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::weakly_canonical(
      std::filesystem::absolute(folder.empty() ? "." : folder, error), error);
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// The environment inside: no home, no display, no session bus; the locale stays.
std::vector<std::string> ProgramEnvironment() {
  std::vector<std::string> entries = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=/tmp",
                                      "TMPDIR=/tmp"};
  for (const char* name : {"LANG", "LC_ALL", "LC_CTYPE", "TZ"})
    if (const char* value = std::getenv(name)) entries.push_back(std::string(name) + "=" + value);
  return entries;
}

// What a Windows program's sandbox adds: the prefix inside and the kit's Wine settings.
std::vector<std::string> WineEnvironment() {
  std::vector<std::string> entries = ProgramEnvironment();
  entries.push_back(std::string("WINEPREFIX=") + WinePrefixInside);
  for (std::string& entry : TWineHost::Shared().KitVariables()) entries.push_back(std::move(entry));
  return entries;
}

std::string RunRequest(const std::string& folder, const std::vector<std::string>& argv,
                       const std::vector<std::string>& environment, char kind = 'R') {
  std::string payload(1, kind);
  auto add = [&payload](const std::string& field) {
    payload += field;
    payload += '\0';
  };
  add(folder);
  add(std::to_string(argv.size()));
  for (const std::string& arg : argv) add(arg);
  for (const std::string& entry : environment) add(entry);
  return payload;
}

void RemoveLayers(const std::string& folder);

// `path` opened at a descriptor above `lowest`, which a spawn's descriptors cannot overwrite
// before it is passed on.
int OpenAbove(const std::string& path, int lowest) {
  const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (opened < 0 || opened > lowest) return opened;
  const int moved = ::fcntl(opened, F_DUPFD_CLOEXEC, lowest + 1);
  ::close(opened);
  return moved;
}

// Whether Wine starts in a sandbox is the machine's matter (where Wine is installed, what
// the prefix holds): found once for the process, and said once.
class WineFailureMemo {
 public:
  static std::string Known() {
    std::lock_guard<std::mutex> guard(Mutex());
    return Text();
  }
  static void Found(const std::string& failure) {
    {
      std::lock_guard<std::mutex> guard(Mutex());
      if (!Text().empty()) return;
      Text() = failure;
    }
    TellSandboxFailure("Windows contestants run without a sandbox: " + failure);
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::string& Text() {
    static std::string text;
    return text;
  }
};

// Layers of referees that were killed outright ("zolva-layers-<pid>-..."): removed once
// that process is gone.
void RemoveStaleLayers(const std::string& temporary) {
  DIR* listing = ::opendir(temporary.c_str());
  if (!listing) return;
  std::vector<std::string> stale;
  const std::string prefix = "zolva-layers-";
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.rfind(prefix, 0) != 0) continue;
    const long owner = std::atol(name.c_str() + prefix.size());
    if (owner > 1 && ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH)
      stale.push_back(temporary + "/" + name);
  }
  ::closedir(listing);
  for (const std::string& folder : stale) RemoveLayers(folder);
}

bool ParentSwept() {
  const char* swept = std::getenv(SandboxSweptVariable);
  return swept && std::string(swept) == "yes";
}

void RemoveLayers(const std::string& folder) {
  if (folder.empty()) return;
  std::error_code error;
  // A contestant may have taken the rights off its own folders.
  for (auto entry = std::filesystem::recursive_directory_iterator(
           folder, std::filesystem::directory_options::skip_permission_denied, error);
       !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
    if (entry->is_directory(error) && !entry->is_symlink(error))
      ::chmod(entry->path().c_str(), 0700);
  std::filesystem::remove_all(folder, error);
}

}  // namespace

std::vector<std::string> SandboxCommand(const std::string& bwrap, const TSandboxLayout& layout,
                                        const TSandboxSettings& settings) {
  std::vector<std::string> args = {bwrap};
  auto add = [&args](std::initializer_list<std::string> more) {
    args.insert(args.end(), more.begin(), more.end());
  };
  // An ordinary user of its own, never root, with no capabilities and no way to make
  // another user namespace; no network but its own loopback.
  const uid_t uid = ::getuid() == 0 ? 1000 : ::getuid();
  const gid_t gid = ::getgid() == 0 ? 1000 : ::getgid();
  add({"--unshare-all", "--unshare-user", "--disable-userns", "--uid", std::to_string(uid),
       "--gid", std::to_string(gid), "--cap-drop", "ALL", "--die-with-parent", "--new-session",
       "--as-pid-1", "--clearenv", "--setenv", "PATH", "/usr/bin:/bin"});
  // What a C, C++, Python, Perl or Wine program needs from the system, read-only. With a
  // cover, /etc is an overlay whose top layer hides the secrets: one mount where a bind of
  // /etc and one mount over each secret would take two and a read of the mount table each.
  const bool covered = !layout.EtcCover.empty();
  for (const char* system : {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32",
                             "/etc", "/opt"}) {
    struct stat info;
    if (::lstat(system, &info) != 0) continue;
    if (S_ISLNK(info.st_mode)) {
      std::error_code error;
      add({"--symlink", std::filesystem::read_symlink(system, error).string(), system});
    } else if (S_ISDIR(info.st_mode) && covered && std::string(system) == "/etc") {
      add({"--overlay-src", system, "--overlay-src", layout.EtcCover, "--ro-overlay", system});
    } else if (S_ISDIR(info.st_mode)) {
      add({"--ro-bind", system, system});
    }
  }
  // The system's secrets stay unreadable even where the sandbox's user maps to their owner;
  // one that appeared since the cover was made gets a mount of its own.
  for (const TSystemSecret& secret : SystemSecrets) {
    struct stat info;
    if (::lstat(secret.Path, &info) != 0 || S_ISDIR(info.st_mode) != secret.Folder ||
        !(S_ISDIR(info.st_mode) || S_ISREG(info.st_mode)))
      continue;
    struct stat cover;
    if (covered && ::lstat((layout.EtcCover + (secret.Path + 4)).c_str(), &cover) == 0 &&
        S_ISREG(cover.st_mode))
      continue;
    if (secret.Folder)
      add({"--tmpfs", secret.Path, "--remount-ro", secret.Path});
    else
      add({"--ro-bind", "/dev/null", secret.Path});
  }
  // /dev is a folder of the sandbox's root with the devices a program uses, each a bind
  // mount: bubblewrap's own /dev would add a file system, a terminal's devices and a read of
  // the mount table for each of six devices to every start.
  add({"--proc", "/proc", "--dir", "/dev"});
  for (const char* device : SandboxDevices) add({"--dev-bind", device, device});
  add({"--symlink", "/proc/self/fd", "/dev/fd", "--symlink", "/proc/self/fd/0", "/dev/stdin",
       "--symlink", "/proc/self/fd/1", "/dev/stdout", "--symlink", "/proc/self/fd/2",
       "/dev/stderr", "--tmpfs", "/tmp", "--tmpfs", "/dev/shm"});
  if (layout.Upper.empty())
    add({"--overlay-src", layout.Folder, "--tmp-overlay", layout.Folder});
  else
    add({"--overlay-src", layout.Folder, "--overlay", layout.Upper, layout.Work, layout.Folder});
  if (!layout.WinePrefix.empty())
    add({"--overlay-src", layout.WinePrefix, "--overlay", layout.WineUpper, layout.WineWork,
         WinePrefixInside});
  // The helper is started from the descriptor it is given on, where there is one: a bind of
  // its file would be one more mount and read of the mount table.
  std::string helper = "/proc/self/fd/" + std::to_string(HelperDescriptor);
  if (!layout.HelperGiven) {
    helper = "/run/zolva/sandbox-helper";
    add({"--ro-bind", layout.Helper, helper});
  }
  // The sandbox's own root, /dev with it, and the folders leading to the mounts would keep
  // what a query leaves there for the next.
  add({"--chdir", layout.Folder, "--remount-ro", "/"});
  if (!layout.Program.empty()) add({"--argv0", "sandbox-helper " + layout.Program});
  add({"--info-fd", "5", "--", helper, std::to_string(settings.MemoryBytes),
       std::to_string(settings.Processes), std::to_string(settings.FileBytes),
       std::to_string(settings.OpenFiles)});
  if (!layout.WinePrefix.empty()) args.push_back("wine");
  return args;
}

bool MakeEtcCover(const std::string& cover) {
  std::error_code error;
  if (!std::filesystem::create_directory(cover, error)) return false;
  for (const TSystemSecret& secret : SystemSecrets) {
    struct stat info;
    if (::lstat(secret.Path, &info) != 0 || !(S_ISDIR(info.st_mode) || S_ISREG(info.st_mode)))
      continue;
    // An empty file in the top layer hides a file or a whole folder of the same name.
    const std::filesystem::path path = cover + (secret.Path + 4);
    std::filesystem::create_directories(path.parent_path(), error);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0400);
    if (fd < 0) return false;
    ::close(fd);
  }
  return true;
}

SandboxLauncher::SandboxLauncher(TSandboxSettings settings, std::string bwrap, std::string helper)
    : settings_(settings), bwrap_(std::move(bwrap)), helper_(std::move(helper)) {}

SandboxLauncher::~SandboxLauncher() {
  while (!queries_.empty()) Close(queries_.begin()->first);
  // Every helper is told to end before the first is waited for: the sandboxes end side
  // by side, not one after another. Their views of the folder go first, so that the last
  // hold on each overlay is its sandbox's own: its unmount (which, for a layer on disk,
  // syncs that disk) then comes with the sandbox's end, not one after another in this thread.
  for (auto& [file, box] : boxes_) {
    CloseIfOpen(box->FolderFd);
    CloseIfOpen(box->Requests);
  }
  for (auto& [file, box] : boxes_) Shut(*box);
  RemoveLayers(layers_);
  CloseIfOpen(helperFile_);
}

void SandboxLauncher::LetGo() {
  std::set<const Box*> asked;
  for (const auto& [handle, query] : queries_) asked.insert(query.Sandbox);
  for (auto& [file, box] : boxes_) {
    // A sandbox's view of the folder goes first where no query still reads through it: the
    // last hold on its overlay is then the sandbox's own, and the overlay's unmount (which,
    // for a layer on disk, syncs that disk) comes with the sandbox's end, not in this thread.
    if (!asked.count(box.get())) CloseIfOpen(box->FolderFd);
    // Without its requests the helper ends every process of the sandbox and itself, once
    // the query it runs, if any, is over.
    CloseIfOpen(box->Requests);
  }
}

SandboxLauncher::Box* SandboxLauncher::SandboxFor(const std::string& file,
                                                  const std::string& folder) {
  if (!failure_.empty()) return nullptr;
  const auto named = named_.find({file, folder});
  if (named != named_.end() && !named->second->Pending && Alive(*named->second) &&
      named->second->Identity == FileIdentity(file))
    return named->second;
  // By the file's header, as the platform launcher decides: Windows programs go to Wine.
  std::error_code error;
  const std::string path = std::filesystem::absolute(file, error).string();
  const ProgramFormat format = ReadProgramFormat(path);
  // A native program needs no Wine, so nothing looks for it on PATH.
  const TLaunchPlan plan = PlanLaunch(
      format, path, format == ProgramFormat::Other ? TWineInstall{} : TWineHost::Shared().Install());
  if (plan.Argv.empty()) return nullptr;
  if (plan.ThroughWine && !WineFailureMemo::Known().empty()) return nullptr;
  // Without a prepared prefix the platform launcher tries Wine itself, and says why not.
  std::string unprepared;
  if (plan.ThroughWine && !TWineHost::Shared().PreparePrefix(unprepared)) {
    WineFailureMemo::Found(unprepared);
    return nullptr;
  }
  const std::string absolute = AbsoluteFolder(folder);
  Box& box = BoxAt(path);
  const std::string identity = FileIdentity(path);
  if (box.Pending && !AwaitPrepared(box)) return nullptr;
  if (Alive(box) && box.Folder == absolute && box.Identity == identity) {
    named_[{file, folder}] = &box;
    return &box;
  }
  Shut(box);
  box.Identity = identity;
  box.Wine = plan.ThroughWine;
  if (!Open(box, absolute)) {
    // From here on this launcher runs its contestants as the platform launcher does.
    TellFailure();
    return nullptr;
  }
  std::string wineFailure;
  if (box.Wine && !StartWine(box, wineFailure)) {
    Shut(box);
    WineFailureMemo::Found(wineFailure);
    return nullptr;
  }
  named_[{file, folder}] = &box;
  return &box;
}

SandboxLauncher::Box& SandboxLauncher::BoxAt(const std::string& path) {
  std::unique_ptr<Box>& box = boxes_[path];
  if (!box) {
    box = std::make_unique<Box>();
    box->Index = static_cast<int>(boxes_.size());
    box->Program = std::filesystem::path(path).filename().string();
  }
  return *box;
}

bool SandboxLauncher::Alive(const Box& box) {
  if (box.Replies < 0 || box.Requests < 0) return false;
  pollfd event{box.Replies, POLLIN, 0};
  return ::poll(&event, 1, 0) == 0;
}

void SandboxLauncher::TellFailure() const {
  if (!failure_.empty()) TellSandboxFailure("contestants run without a sandbox: " + failure_);
}

bool SandboxLauncher::Open(Box& box, const std::string& folder) {
  Opening opening;
  return Begin(box, folder, opening) && Await(box, folder, opening);
}

void SandboxLauncher::Prepare(const std::vector<std::string>& files, const std::string& folder) {
  if (!failure_.empty()) return;
  const std::string absolute = AbsoluteFolder(folder);
  for (const std::string& file : files) {
    if (!failure_.empty()) break;
    std::error_code error;
    const std::string path = std::filesystem::absolute(file, error).string();
    if (const auto known = boxes_.find(path); known != boxes_.end() && known->second->Replies >= 0)
      continue;
    // A Windows program's sandbox starts Wine inside, step by step: left to its first query.
    if (ReadProgramFormat(path) != ProgramFormat::Other ||
        PlanLaunch(ProgramFormat::Other, path, TWineInstall{}).Argv.empty())
      continue;
    Box& box = BoxAt(path);
    // What is left of one that ended (its view of the folder) goes, as at a query's start.
    Shut(box);
    box.Identity = FileIdentity(path);
    box.Wine = false;
    Opening opening;
    if (Begin(box, absolute, opening)) box.Pending = opening;
  }
  TellFailure();
}

bool SandboxLauncher::AwaitPrepared(Box& box) {
  const Opening opening = *box.Pending;
  box.Pending.reset();
  if (Await(box, box.Folder, opening)) return true;
  // A sandbox that does not start says so as at a first query.
  TellFailure();
  return false;
}

bool SandboxLauncher::Begin(Box& box, const std::string& folder, Opening& opening) {
  if (layers_.empty()) {
    const char* given = std::getenv("TMPDIR");
    const std::string temporary = given && *given ? given : "/tmp";
    if (!ParentSwept()) RemoveStaleLayers(temporary);
    std::string pattern =
        temporary + "/zolva-layers-" + std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      failure_ = std::string("cannot make a folder for the contestants' layers: ") +
                 std::strerror(errno);
      return false;
    }
    layers_ = pattern;
    // Overlay layers may not lie inside one another.
    if (layers_.rfind("/etc/", 0) != 0 && MakeEtcCover(layers_ + "/etc-cover"))
      etcCover_ = layers_ + "/etc-cover";
  }
  MakeCgroups(box);
  // Where a memory cgroup counts what the sandbox holds, no process's reservations are.
  const bool resident = box.Cgroups && box.Cgroups->HoldsMemory();
  // A native program's layer is then in the sandbox's memory, where the cgroup counts its
  // files with its processes: on a disk, each overlay's end would sync the whole disk, and
  // each removal of a file it wrote back would wait for the disk to discard its blocks.
  // Wine's sandboxes keep theirs on disk: a new sandbox takes over a lost server's layers.
  const bool inMemory = resident && memoryLayers_ && !box.Wine;
  const std::string own = layers_ + "/" + std::to_string(box.Index);
  TSandboxLayout layout;
  layout.Folder = folder;
  if (!inMemory) {
    layout.Upper = own + "/layer";
    layout.Work = own + "/work";
  }
  layout.Helper = helper_;
  layout.Program = box.Program;
  if (helperFile_ < 0) helperFile_ = OpenAbove(helper_, HelperDescriptor);
  layout.HelperGiven = helperFile_ >= 0;
  layout.EtcCover = etcCover_;
  if (box.Wine) {
    layout.WinePrefix = TWineHost::Shared().Prefix();
    layout.WineUpper = own + "/wine-layer";
    layout.WineWork = own + "/wine-work";
  }
  // A layer made for another folder would show that folder's writes here.
  if (box.Folder != folder && !box.Folder.empty()) RemoveLayers(own);
  std::error_code error;
  for (const std::string* made : {&layout.Upper, &layout.Work, &layout.WineUpper, &layout.WineWork})
    if (!made->empty()) std::filesystem::create_directories(*made, error);

  int requests[2], replies[2], info[2], errors[2];
  if (::pipe2(requests, O_CLOEXEC) != 0) return false;
  if (::pipe2(replies, O_CLOEXEC) != 0) {
    ::close(requests[0]);
    ::close(requests[1]);
    return false;
  }
  ::pipe2(info, O_CLOEXEC);
  ::pipe2(errors, O_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
  posix_spawn_file_actions_adddup2(&actions, requests[0], RequestDescriptor);
  posix_spawn_file_actions_adddup2(&actions, replies[1], ReplyDescriptor);
  posix_spawn_file_actions_adddup2(&actions, info[1], 5);
  if (layout.HelperGiven) posix_spawn_file_actions_adddup2(&actions, helperFile_, HelperDescriptor);
  // Above every descriptor the actions name, so that none is overwritten before it is read.
  const int lowestFree = CgroupDescriptors[std::size(CgroupDescriptors) - 1] + 1;
  std::vector<int> tasks = box.Cgroups ? box.Cgroups->TasksFiles(lowestFree) : std::vector<int>{};
  if (tasks.size() > std::size(CgroupDescriptors)) {
    for (const int file : tasks) ::close(file);
    tasks.clear();
  }
  for (std::size_t i = 0; i < tasks.size(); ++i)
    posix_spawn_file_actions_adddup2(&actions, tasks[i], CgroupDescriptors[i]);
  posix_spawn_file_actions_addclosefrom_np(
      &actions, tasks.empty() ? HelperDescriptor + (layout.HelperGiven ? 1 : 0)
                              : CgroupDescriptors[tasks.size() - 1] + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  TSandboxSettings limits = settings_;
  if (resident) limits.MemoryBytes = 0;
  const std::vector<std::string> command = SandboxCommand(bwrap_, layout, limits);
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = 0;
  // The kit's own from its start: no launcher's sweep ends it as a contestant's leftover.
  StartKitHelper([&] {
    spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    return spawned == 0 ? pid : 0;
  });
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  for (int fd : {requests[0], replies[1], info[1], errors[1]}) ::close(fd);
  for (const int file : tasks) ::close(file);
  box.Requests = requests[1];
  box.Replies = replies[0];
  box.Folder = folder;
  if (spawned != 0) {
    failure_ = std::string("cannot start bubblewrap: ") + std::strerror(spawned);
    ::close(info[0]);
    ::close(errors[0]);
    Shut(box);
    return false;
  }
  box.Bwrap = pid;
  box.BwrapPidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  opening = {info[0], errors[0], resident, !layout.EtcCover.empty(), inMemory,
             static_cast<int>(tasks.size())};
  return true;
}

bool SandboxLauncher::Await(Box& box, const std::string& folder, const Opening& opening) {
  const bool resident = opening.Resident;
  const std::uint64_t deadline = NowMs() + OpenLimitMs;
  const pid_t helper = ChildPid(ReadUntilClosed(opening.Info, deadline));
  ::close(opening.Info);
  std::int32_t kind = 0, value = 0;
  const bool ready = helper > 0 && Receive(box, kind, value, deadline) && kind == Ready;
  if (ready) {
    box.HelperPidfd = static_cast<int>(::syscall(SYS_pidfd_open, helper, 0));
    // Opened while the helper is known to live, so the pid cannot be another's yet.
    box.FolderFd = ::open(("/proc/" + std::to_string(helper) + "/root" + folder).c_str(),
                          O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  // A helper that did not move itself into every cgroup it was given is moved by us.
  if (ready && box.Cgroups && (opening.CgroupsGiven == 0 || value != (1 << opening.CgroupsGiven) - 1))
    box.Cgroups->Enter(helper);
  if (ready && resident && !box.Cgroups->HoldsMemory()) {
    // Its helper would run with no memory limit at all: started again with the old one.
    ::close(opening.Errors);
    Shut(box);
    memoryCgroups_ = false;
    return Open(box, folder);
  }
  if (!ready || box.FolderFd < 0) {
    const std::string complaint = FirstLine(ReadUntilClosed(opening.Errors, NowMs() + 200));
    ::close(opening.Errors);
    Shut(box);
    // Where /etc takes no overlay, its secrets are hidden one by one.
    if (opening.Covered && complaint.find("overlay mount on /newroot/etc ") != std::string::npos) {
      etcCover_.clear();
      return Open(box, folder);
    }
    // Where the sandbox's memory takes no overlay, the layer goes to the temporary folder.
    if (opening.InMemory &&
        complaint.find("overlay mount on /newroot" + folder + " ") != std::string::npos) {
      memoryLayers_ = false;
      return Open(box, folder);
    }
    failure_ = complaint.empty() ? "the sandbox did not start" : complaint;
    return false;
  }
  ::close(opening.Errors);
  return true;
}

void SandboxLauncher::MakeCgroups(Box& box) {
  const std::string name = "zolva-sandbox-" + std::to_string(::getpid()) + "-" +
                           std::to_string(reinterpret_cast<std::uintptr_t>(this) % 100000) + "-" +
                           std::to_string(++cgroups_);
  const bool memory = settings_.MemoryCgroup && memoryCgroups_;
  // The helper is one of the sandbox's processes too. Stale cgroups are cleared with the
  // launcher's first: with games at once the folder holds hundreds of live ones, and a
  // look through it at every sandbox's start would read them all each time.
  if (!cgroupParents_) cgroupParents_ = SandboxCgroups::FindParents();
  box.Cgroups = SandboxCgroups::Make(*cgroupParents_, name, settings_.Processes == 0 ? 0 : settings_.Processes + 1,
                                     memory ? settings_.MemoryBytes : 0,
                                     cgroups_ == 1 && !ParentSwept());
  box.Refusals = 0;
  box.MemoryKills = 0;
}

// Wine's server and services, started inside as the prefix's description says and kept;
// the process limit then allows for their threads.
bool SandboxLauncher::StartWine(Box& box, std::string& failure) {
  const std::vector<std::string> environment = WineEnvironment();
  const auto didNotStart = [&failure](const std::string& why) {
    failure = "Wine did not start in the sandbox (" + why + ")";
    return false;
  };
  std::int32_t threads = 0;
  for (const char* kind : {"server", "warmup"}) {
    for (const auto& [seconds, argv] : TWineHost::Shared().Steps(kind)) {
      const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(seconds) * 1000u;
      std::int32_t reply = 0, value = 0;
      if (!Send(box, RunRequest(box.Folder, argv, environment, 'A')) ||
          !Receive(box, reply, value, deadline) || reply != Started)
        return didNotStart(argv[0] + " gave no answer");
      if (value <= 0) return didNotStart("cannot start " + argv[0] + ": " + std::strerror(-value));
      const bool ended = Receive(box, reply, value, deadline) && reply == Ended;
      const int status = value;
      if (!ended || !Receive(box, reply, value, deadline) || reply != Kept)
        return didNotStart(argv[0] + " did not end within " + std::to_string(seconds) + " s");
      // A server already up refuses a second one; the warm-up must succeed.
      if (!WIFEXITED(status))
        return didNotStart(argv[0] + " ended with signal " + std::to_string(WTERMSIG(status)));
      if (std::string(kind) == "warmup" && WEXITSTATUS(status) != 0)
        return didNotStart(argv[0] + " ended with exit code " + std::to_string(WEXITSTATUS(status)));
      threads = value;
    }
  }
  // What Wine's own processes hold is not the contestant's to pay for.
  if (box.Cgroups)
    box.Cgroups->Allow(settings_.Processes == 0 ? 0 : settings_.Processes + 1 + static_cast<std::uint32_t>(threads),
                       settings_.MemoryBytes);
  return true;
}

void SandboxLauncher::Shut(Box& box, bool keepView) {
  if (box.Pending) {
    ::close(box.Pending->Info);
    ::close(box.Pending->Errors);
    box.Pending.reset();
  }
  // Without its requests the helper ends every process of the sandbox and itself.
  CloseIfOpen(box.Requests);
  if (!keepView) CloseIfOpen(box.FolderFd);
  if (box.Bwrap > 0) {
    const std::uint64_t deadline = NowMs() + SweepLimitMs;
    if (!(box.BwrapPidfd >= 0 && Readable(box.BwrapPidfd, deadline))) {
      if (box.HelperPidfd >= 0) ::syscall(SYS_pidfd_send_signal, box.HelperPidfd, SIGKILL, nullptr, 0);
      if (box.BwrapPidfd >= 0) ::syscall(SYS_pidfd_send_signal, box.BwrapPidfd, SIGKILL, nullptr, 0);
      if (box.BwrapPidfd >= 0) Readable(box.BwrapPidfd, NowMs() + SweepLimitMs);
    }
    ::waitpid(box.Bwrap, nullptr, WNOHANG);
    // Not waited for again: one that has not died yet is any sweep's to reap.
    ForgetKitHelper(box.Bwrap);
    box.Bwrap = 0;
  }
  CloseIfOpen(box.BwrapPidfd);
  CloseIfOpen(box.HelperPidfd);
  CloseIfOpen(box.Replies);
  box.Cgroups.reset();
}

bool SandboxLauncher::Send(Box& box, const std::string& payload) {
  std::string frame(sizeof(std::uint32_t), '\0');
  const std::uint32_t length = static_cast<std::uint32_t>(payload.size());
  std::memcpy(frame.data(), &length, sizeof length);
  frame += payload;
  std::size_t sent = 0;
  while (sent < frame.size()) {
    const ssize_t wrote = ::write(box.Requests, frame.data() + sent, frame.size() - sent);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    sent += static_cast<std::size_t>(wrote);
  }
  return true;
}

bool SandboxLauncher::Receive(Box& box, std::int32_t& kind, std::int32_t& value,
                              std::uint64_t deadline, std::int32_t* extra) {
  if (!Readable(box.Replies, deadline)) return false;
  TSandboxReply reply;
  ssize_t got;
  do got = ::read(box.Replies, &reply, sizeof reply);
  while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof reply)) {
    kind = 0;
    return false;
  }
  kind = reply.Kind;
  value = reply.Value;
  if (extra) *extra = reply.Extra;
  return true;
}

std::string SandboxLauncher::ExchangeFolder(const std::string& file, const std::string& folder) {
  Box* box = SandboxFor(file, folder);
  if (!box) return folder;
  return "/proc/self/fd/" + std::to_string(box->FolderFd) + "/";
}

IProcessLauncher::Handle SandboxLauncher::Start(const std::string& file,
                                                const std::string& parameters, bool show,
                                                const std::string& folder) {
  refusal_.clear();
  limit_.clear();
  strays_ = 0;
  Query query;
  query.Sandbox = SandboxFor(file, folder);
  if (!query.Sandbox) {
    query.Inner = plain_.Start(file, parameters, show, folder);
    refusal_ = plain_.StartRefusal();
    if (query.Inner == NoProcess) return NoProcess;
  } else {
    std::error_code error;
    std::vector<std::string> argv = {std::filesystem::absolute(file, error).string()};
    if (query.Sandbox->Wine) argv.insert(argv.begin(), TWineHost::Shared().Install().Wine);
    if (!parameters.empty()) argv.push_back(parameters);
    std::int32_t kind = 0, value = 0;
    const std::vector<std::string> environment =
        query.Sandbox->Wine ? WineEnvironment() : ProgramEnvironment();
    if (!Send(*query.Sandbox, RunRequest(query.Sandbox->Folder, argv, environment)) ||
        !Receive(*query.Sandbox, kind, value, NowMs() + ReplyLimitMs) || kind != Started) {
      Shut(*query.Sandbox);
      return NoProcess;
    }
    if (value <= 0) return NoProcess;
  }
  const Handle handle = next_++;
  queries_[handle] = query;
  return handle;
}

IProcessLauncher::WaitResult SandboxLauncher::Wait(Handle process, std::uint32_t milliseconds) {
  const auto found = queries_.find(process);
  if (found == queries_.end()) return WaitResult::Ended;
  Query& query = found->second;
  if (!query.Sandbox) return plain_.Wait(query.Inner, milliseconds);
  if (query.Ended) return WaitResult::Ended;
  std::int32_t kind = 0, value = 0;
  const bool got = Receive(*query.Sandbox, kind, value, NowMs() + milliseconds);
  if (got && kind == Ended) {
    query.Ended = true;
    query.Status = value;
    return WaitResult::Ended;
  }
  // A silent pipe is a program still running; a closed one, a sandbox that has ended.
  if (!got && kind == 0 && Readable(query.Sandbox->Replies, NowMs())) {
    query.Ended = true;
    query.Status = SIGKILL;
    return WaitResult::Ended;
  }
  return WaitResult::TimedOut;
}

int SandboxLauncher::EndDescriptor(Handle process) const {
  const auto found = queries_.find(process);
  if (found == queries_.end()) return -1;
  const Query& query = found->second;
  if (!query.Sandbox) return plain_.EndDescriptor(query.Inner);
  return query.Ended ? -1 : query.Sandbox->Replies;
}

void SandboxLauncher::Terminate(Handle process, std::uint32_t exitCode) {
  const auto found = queries_.find(process);
  if (found == queries_.end()) return;
  Query& query = found->second;
  if (!query.Sandbox) return plain_.Terminate(query.Inner, exitCode);
  Send(*query.Sandbox, "K");
}

void SandboxLauncher::Close(Handle process) {
  const auto found = queries_.find(process);
  if (found == queries_.end()) return;
  Query query = found->second;
  queries_.erase(found);
  if (!query.Sandbox) {
    plain_.Close(query.Inner);
    strays_ = plain_.StrayProcesses();
    lastEnd_ = plain_.LastEnd();
    limit_ = plain_.LimitReached();
    return;
  }
  Box& box = *query.Sandbox;
  // How it ended by itself; one ended by the sweep was still running.
  lastEnd_ = {};
  if (query.Ended && WIFEXITED(query.Status))
    lastEnd_ = {TProcessEnd::TKind::Exited, WEXITSTATUS(query.Status)};
  else if (query.Ended && WIFSIGNALED(query.Status))
    lastEnd_ = {TProcessEnd::TKind::Signalled, WTERMSIG(query.Status)};
  const std::uint64_t deadline = NowMs() + SweepLimitMs;
  // A program still running is killed; its end starts the sweep.
  bool swept = query.Ended || Send(box, "K");
  bool spent = false;
  for (;;) {
    std::int32_t kind = 0, value = 0, extra = 0;
    if (!swept || !Receive(box, kind, value, deadline, &extra)) {
      swept = false;
      break;
    }
    if (kind == Ended && !query.Ended) {
      query.Ended = true;
      query.Status = value;
    }
    if (kind == Swept) {
      query.Strays = static_cast<std::uint32_t>(value);
      spent = extra != 0;
      break;
    }
  }
  // Looked at while the cgroup is there: the memory limit may have ended the helper too.
  const bool resident = box.Cgroups && box.Cgroups->HoldsMemory();
  const bool memoryKilled = resident && MemoryLimitEnded(box);
  // A helper that cannot clear up in time takes its sandbox with it, and so does one whose
  // Wine lost its server or services; the next query starts a new one on the same layers.
  // The view of the folder stays open until then: it still shows what the program wrote,
  // and its answer is read through it after this.
  if (!swept || spent) Shut(box, true);
  strays_ = query.Strays;
  DescribeLimit(query, resident, memoryKilled);
  // Only a query that had the limit's count of processes alive can have met it.
  if (box.Cgroups && box.Cgroups->HoldsProcesses() && query.Strays + 1 >= settings_.Processes) {
    const std::uint64_t refusals = box.Cgroups->ProcessRefusals();
    if (refusals > box.Refusals)
      limit_ = "it reached the process limit (" + std::to_string(settings_.Processes) + ")";
    box.Refusals = refusals;
  }
}

bool SandboxLauncher::MemoryLimitEnded(Box& box) {
  const std::uint64_t kills = box.Cgroups->MemoryKills();
  const bool more = kills > box.MemoryKills;
  box.MemoryKills = kills;
  return more;
}

void SandboxLauncher::DescribeLimit(const Query& query, bool residentMemory, bool memoryKilled) {
  limit_.clear();
  if (memoryKilled) {
    limit_ = "it reached the memory limit (" + ByteSizeText(settings_.MemoryBytes) + ")";
    return;
  }
  if (!query.Ended) return;
  const int status = query.Status;
  if (settings_.Processes > 0 && query.Strays + 1 >= settings_.Processes) {
    limit_ = "it reached the process limit (" + std::to_string(settings_.Processes) + ")";
  } else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) {
    limit_ = "it reached the file size limit (" + ByteSizeText(settings_.FileBytes) + ")";
  } else if (!residentMemory && ((WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL) ||
                                 (WIFEXITED(status) && WEXITSTATUS(status) != 0))) {
    // A failed allocation shows only as the program's own end: named as what it may be.
    limit_ = "the memory limit (" + ByteSizeText(settings_.MemoryBytes) + ") may have stopped it";
  }
}

}  // namespace zolva
