#pragma once
// The launcher that runs each contestant in a sandbox of its own (bubblewrap): its own
// user, PID, network, IPC and mount namespaces, the system read-only, an empty /tmp and
// /dev/shm, and the contestant's folder as an overlay whose writes land in a layer that
// belongs to this contestant alone and lasts as long as the launcher.
//
// A sandbox is started once per program and kept: its first process is a helper that
// spawns each query's program and ends everything the program started, so a query
// costs what a spawn costs. The exchange files are read and written through the
// sandbox's own view of the folder (its mount namespace, reached through /proc), so the
// referee and the program always see the same files.
//
// A Windows program's sandbox also shows the kit's prepared Wine prefix, read-only under
// a layer of the program's own, and starts Wine's server and services inside once, before
// the first query; they are kept between queries, stopped, while everything else goes.
// Every program when a sandbox cannot be started, and Windows programs when Wine cannot
// start inside one, go to the platform launcher unchanged.

#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PosixProcessLauncher.h"
#include "SandboxCgroup.h"
#include "zolva/Sandbox.h"

namespace zolva {

// The bubblewrap command line for one sandbox, before the helper's own arguments.
struct TSandboxLayout {
  std::string Folder;  // absolute, without a trailing '/'
  // The contestant's layer and the overlay's work folder beside it; both empty for a layer
  // in the sandbox's own memory, which goes with the sandbox.
  std::string Upper;
  std::string Work;
  std::string Helper;  // the helper program on this machine
  // The program's file name, which the helper's command line shows (as `ps` lists it).
  std::string Program;
  bool HelperGiven = false;  // open at HelperDescriptor in bubblewrap, to be started from there
  // A folder of empty files named as the system's secrets under /etc, laid over it; empty
  // to hide each secret with a mount of its own.
  std::string EtcCover;
  // For a Windows program: the prepared prefix, and the program's layer over it; empty
  // for any other.
  std::string WinePrefix;
  std::string WineUpper;
  std::string WineWork;
};

// The devices inside.
inline constexpr const char* SandboxDevices[] = {"/dev/null", "/dev/zero", "/dev/random",
                                                 "/dev/urandom"};

// What stays unreadable in a sandbox: a file or a folder under /etc, where it is one.
struct TSystemSecret {
  const char* Path;
  bool Folder;
};
inline constexpr TSystemSecret SystemSecrets[] = {
    {"/etc/shadow", false},  {"/etc/gshadow", false},     {"/etc/shadow-", false},
    {"/etc/gshadow-", false}, {"/etc/sudoers", false},    {"/etc/ssh", true},
    {"/etc/ssl/private", true}, {"/etc/sudoers.d", true}};

std::vector<std::string> SandboxCommand(const std::string& bwrap, const TSandboxLayout& layout,
                                        const TSandboxSettings& settings);

// Makes `cover` for TSandboxLayout::EtcCover from the secrets there are now; false when it
// could not be made whole.
bool MakeEtcCover(const std::string& cover);

class SandboxLauncher final : public IProcessLauncher {
 public:
  SandboxLauncher(TSandboxSettings settings, std::string bwrap, std::string helper);
  ~SandboxLauncher() override;
  SandboxLauncher(const SandboxLauncher&) = delete;
  SandboxLauncher& operator=(const SandboxLauncher&) = delete;

  Handle Start(const std::string& file, const std::string& parameters, bool show,
               const std::string& folder) override;
  WaitResult Wait(Handle process, std::uint32_t milliseconds) override;
  int EndDescriptor(Handle process) const override;
  void Terminate(Handle process, std::uint32_t exitCode) override;
  void Close(Handle process) override;
  std::uint32_t StrayProcesses() const override { return strays_; }
  std::string StartRefusal() const override { return refusal_; }
  std::string ExchangeFolder(const std::string& file, const std::string& folder) override;
  // Starts the sandboxes of the native programs among `files` side by side and goes on:
  // each program's first query waits for its own to be ready.
  void Prepare(const std::vector<std::string>& files, const std::string& folder) override;
  // Tells each sandbox to end after its query; each is waited for when it is shut.
  void LetGo() override;
  std::string LimitReached() const override { return limit_; }
  TProcessEnd LastEnd() const override { return lastEnd_; }

  // Why the last sandbox could not be started; empty while every one could.
  const std::string& Failure() const { return failure_; }

 private:
  struct Opening {
    int Info = -1;    // bubblewrap's information, which names the helper
    int Errors = -1;  // bubblewrap's complaint, if it fails
    bool Resident = false;  // a memory cgroup holds the sandbox
    bool Covered = false;   // its /etc is an overlay over the secrets
    bool InMemory = false;  // its layer is in its own memory
    int CgroupsGiven = 0;   // the cgroups its helper was given to move itself into
  };
  struct Box {
    std::string Program;  // its file name
    std::string Folder;
    int Index = 0;
    pid_t Bwrap = 0;
    int BwrapPidfd = -1;
    int HelperPidfd = -1;
    int Requests = -1;
    int Replies = -1;
    int FolderFd = -1;  // the folder as the sandbox sees it
    std::unique_ptr<SandboxCgroups> Cgroups;
    // The program file as the sandbox started: a file replaced since (a rebuilt program)
    // is not seen through the sandbox's overlay, so it gets a new sandbox.
    std::string Identity;
    std::uint64_t Refusals = 0;     // forks refused for the limit, as last looked at
    std::uint64_t MemoryKills = 0;  // processes the memory limit ended, as last looked at
    bool Wine = false;  // runs a Windows program, with Wine's server kept inside
    // Begun by Prepare and not yet waited for: its helper's first reply, Ready, is still
    // to be read.
    std::optional<Opening> Pending;
  };
  struct Query {
    Box* Sandbox = nullptr;  // null for a query of the platform launcher
    Handle Inner = NoProcess;
    bool Ended = false;
    int Status = 0;
    std::uint32_t Strays = 0;
  };

  // The program's running sandbox for `folder`, started when it has none; null when no
  // sandbox can be started or the program does not run in one.
  Box* SandboxFor(const std::string& file, const std::string& folder);
  // The box of the program at absolute `path`, made empty when it has none.
  Box& BoxAt(const std::string& path);
  // Its helper still serves: between queries it says nothing, so a readable pipe means it
  // has ended.
  static bool Alive(const Box& box);
  // Says once, for this launcher, that its contestants run without a sandbox and why.
  void TellFailure() const;
  // A sandbox's start, in two halves: Begin spawns bubblewrap, Await waits until its
  // helper is ready, so that several can start at once.
  bool Open(Box& box, const std::string& folder);
  bool Begin(Box& box, const std::string& folder, Opening& opening);
  bool Await(Box& box, const std::string& folder, const Opening& opening);
  // Waits for a sandbox Prepare began; false, with the failure told, when it did not start.
  bool AwaitPrepared(Box& box);
  // Ends the sandbox; with `keepView` its view of the folder stays open, until the box
  // is shut again or opened anew.
  void Shut(Box& box, bool keepView = false);
  bool Send(Box& box, const std::string& payload);
  bool Receive(Box& box, std::int32_t& kind, std::int32_t& value, std::uint64_t deadline,
               std::int32_t* extra = nullptr);
  // False with `failure` set when Wine does not start inside.
  bool StartWine(Box& box, std::string& failure);
  void DescribeLimit(const Query& query, bool residentMemory, bool memoryKilled);
  void MakeCgroups(Box& box);
  bool MemoryLimitEnded(Box& box);

  TSandboxSettings settings_;
  std::string bwrap_;
  std::string helper_;
  std::string layers_;  // the folder of every contestant's layer; made on first use
  std::string etcCover_;  // in it; empty once a sandbox would not start with it
  int helperFile_ = -1;   // the helper program, opened once
  std::map<std::string, std::unique_ptr<Box>> boxes_;  // by program path
  // The box of a program and folder as the runner names them, so that a query's two
  // calls (its exchange folder, its start) look at the file and the paths once.
  std::map<std::pair<std::string, std::string>, Box*> named_;
  std::map<Handle, Query> queries_;
  Handle next_ = 1;
  int cgroups_ = 0;
  std::optional<SandboxCgroups::TParents> cgroupParents_;  // found with the first
  // Cleared when a memory cgroup was made but would not take a sandbox: from then on the
  // helper limits each process's address space instead.
  bool memoryCgroups_ = true;
  // Cleared when a layer in memory would not start: the launcher's later layers are made
  // in the temporary folder.
  bool memoryLayers_ = true;
  PosixProcessLauncher plain_;
  std::uint32_t strays_ = 0;
  std::string refusal_;
  std::string limit_;
  TProcessEnd lastEnd_;
  std::string failure_;
};

}  // namespace zolva
