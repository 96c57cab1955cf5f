#include "zolva/ParallelGames.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "zolva/AheadLog.h"
#include "zolva/AnswerExcerpt.h"
#include "zolva/ChildProcess.h"
#include "zolva/CpuAffinity.h"
#include "zolva/GameRecord.h"
#include "zolva/ProgramFormat.h"
#include "zolva/Sandbox.h"
#include "zolva/WineHost.h"
#include "zolva/WorkerProtocol.h"
#include "zolva/WorkerShare.h"

extern char** environ;

namespace zolva {
namespace {

// Of a worker's standard error, only the end is kept, for the message.
constexpr std::size_t ErrorsKept = 4096;

// Reads what `fd` holds now, without blocking; false once it is at its end.
bool ReadAvailable(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

void CloseIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string LastLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const std::size_t start = text.find_last_of('\n');
  return start == std::string::npos ? text : text.substr(start + 1);
}

// This very program's path, for the workers' argv[0]; they are zolvaref too.
std::string SelfPath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw TWorkerFailed("cannot find zolvaref itself: " + error.message());
  return self.string();
}

}  // namespace

int JobsForCores() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

TParallelGames::TParallelGames(const TRoster& roster, int jobs, TStopCount stops,
                               TWorkerExits exits, const std::string& program,
                               TParallelHooks hooks, bool affinity,
                               const std::vector<std::string>& listed)
    : roster_(roster),
      jobs_(jobs),
      affinity_(affinity),
      stops_(std::move(stops)),
      exits_(exits),
      hooks_(std::move(hooks)),
      scratch_("zolvaref-jobs-"),
      program_(program.empty() ? SelfPath() : program) {
  if (hooks_.Moves) moves_.emplace("zolvaref-moves-");
  // Opened once: the workers start from this descriptor, whatever stands at the path later.
  programFd_ = ::open(program.empty() ? "/proc/self/exe" : program_.c_str(), O_RDONLY | O_CLOEXEC);
  if (programFd_ < 0)
    throw TWorkerFailed("cannot start the workers: " + program_ + ": " + std::strerror(errno));
  // The pipes' read ends are then closed to /proc/PID/fd of the user's other processes.
  ::prctl(PR_SET_DUMPABLE, 0);
  if (listed.empty())
    Begin();
  else
    WarmUp(listed);
}

void TParallelGames::AddWorkers(int count) {
  const std::vector<int> cpus = affinity_ ? AllowedCpus() : std::vector<int>{};
  while (static_cast<int>(workers_.size()) < count) {
    const int w = static_cast<int>(workers_.size()) + 1;
    workers_.emplace_back();
    workers_.back().Folder = scratch_.Path() + "worker-" + std::to_string(w) + "/";
    workers_.back().Cpu = CpuForWorker(cpus, w - 1);
  }
}

void TParallelGames::WarmUp(const std::vector<std::string>& listed) {
  listed_ = listed;
  // Only where the workers will play in the folder itself: a copy holds the roster's
  // COMPETITORS.CSV, which the enrolment writes.
  if (!SandboxSettingsFromEnvironment().Enabled || !SandboxUnavailableReason().empty()) return;
  for (const std::string& name : listed)
    if (ReadProgramFormat(roster_.HeldPath() + name) != ProgramFormat::Other) return;
  // The schedule as it will be if every entry enrols.
  TSchedule likely;
  likely.Build(listed);
  if (likely.GameCount == 0) return;
  shared_ = roster_.HeldFolder()->Resolved();
  const int workers = std::min(jobs_, likely.GameCount);
  const std::vector<std::set<int>> shares = WorkerShares(static_cast<int>(listed.size()), workers);
  AddWorkers(workers);
  std::set<int> open;
  for (int gameIndex = 0; gameIndex < likely.GameCount; ++gameIndex) open.insert(gameIndex);
  for (int w = 0; w < workers; ++w) {
    Worker& worker = workers_[static_cast<std::size_t>(w)];
    worker.Share = shares[static_cast<std::size_t>(w)];
    // Its first game's two and what it would get ready during that game. Its whole share
    // at once (150 starts beside the enrolment's queries) held the first games back.
    const int first = NextGameFor(likely, open, worker.Share, {}, {});
    const TPairing& game = likely.Game(first);
    std::vector<int> ids = {game.First, game.Second};
    std::set<int> later = open;
    later.erase(first);
    const std::vector<int> ahead = AheadFor(likely, later, worker.Share, {game.First, game.Second});
    ids.insert(ids.end(), ahead.begin(), ahead.end());
    std::vector<std::string> programs;
    for (const int id : ids) {
      worker.Held.insert(id);
      programs.push_back(shared_ + listed[static_cast<std::size_t>(id - 1)]);
    }
    Spawn(worker, first, programs);
  }
}

void TParallelGames::Begin() {
  schedule_.Build(roster_);
  // The workers start sandboxes of their own; the enrolment's would idle until the end.
  roster_.LetPlayersGo();
  // One copy per worker, after the enrolment: the copies hold the roster's COMPETITORS.CSV,
  // from which the workers take the author lines. More workers than games would only be
  // copies to make.
  const int workers = std::max(1, std::min(jobs_, schedule_.GameCount));
  std::vector<std::string> enrolled;
  for (int id = 1; id <= roster_.Count(); ++id) enrolled.push_back(roster_.FileName(id));
  // A worker started before the enrolment that refused an entry holds other ids than
  // the ones it was given: what it holds is found out at its games instead.
  if (enrolled != listed_)
    for (Worker& worker : workers_) worker.Held.clear();
  AddWorkers(workers);
  const std::vector<std::set<int>> shares = WorkerShares(roster_.Count(), workers);
  for (std::size_t w = 0; w < workers_.size(); ++w)
    workers_[w].Share = w < shares.size() ? shares[w] : std::set<int>{};
  StartAt(0);
  if (shared_.empty() && EverySandboxed()) shared_ = roster_.HeldFolder()->Resolved();
  if (!shared_.empty()) return;
  // The first copy now, so that a folder too big to copy is refused before any game; the
  // others when their worker gets its first game, so the first game need not wait for them.
  CopyFor(workers_.front());
}

// Whether every contestant will run in a sandbox: the sandbox is asked for and works
// here, and no contestant is a Windows or DOS program (those run outside it).
bool TParallelGames::EverySandboxed() const {
  if (!SandboxSettingsFromEnvironment().Enabled || !SandboxUnavailableReason().empty())
    return false;
  for (int id = 1; id <= roster_.Count(); ++id)
    if (ReadProgramFormat(roster_.HeldPath() + roster_.FileName(id)) != ProgramFormat::Other)
      return false;
  return true;
}

void TParallelGames::CopyFor(Worker& worker) {
  if (worker.Copied) return;
  // The programs are filled in as the worker comes to play them: most workers play a share.
  std::set<std::string> programs;
  for (int id = 1; id <= roster_.Count(); ++id) programs.insert(roster_.FileName(id));
  // From the folder the roster holds, whatever a contestant has put at its path since.
  CopyFolder(roster_.HeldPath(), worker.Folder, programs);
  worker.Copied = true;
}

void TParallelGames::FillIn(Worker& worker, const std::vector<int>& ids) {
  if (worker.Shared) return;
  try {
    for (const int id : ids)
      if (worker.Filled.insert(id).second)
        CopyLater(roster_.HeldPath(), worker.Folder, roster_.FileName(id));
  } catch (const std::filesystem::filesystem_error& error) {
    throw TWorkerFailed("cannot copy the contestants' folder for the workers: " +
                        std::string(error.what()));
  }
}

TParallelGames::~TParallelGames() {
  if (programFd_ >= 0) ::close(programFd_);
  // Two requests: each worker playing cuts its wait short and ends its contestant; the
  // end of its requests then ends every worker.
  for (Worker& worker : workers_) {
    if (worker.Pid <= 0) continue;
    ::kill(worker.Pid, SIGTERM);
    ::kill(worker.Pid, SIGTERM);
    CloseIfOpen(worker.In);
  }
  for (Worker& worker : workers_) {
    if (worker.Pid > 0) {
      int status = 0;
      while (::waitpid(worker.Pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    CloseAll(worker);
  }
}

void TParallelGames::CloseAll(Worker& worker) {
  CloseIfOpen(worker.PidFd);
  CloseIfOpen(worker.In);
  CloseIfOpen(worker.Out);
  CloseIfOpen(worker.Err);
}

// Until a worker says something or ends, at most 100 ms, so that a stop request is
// handed on soon.
void TParallelGames::WaitForAnEnd() {
  std::vector<pollfd> ends;
  bool everyOneWatched = true;
  for (const Worker& worker : workers_) {
    if (worker.Pid <= 0) continue;
    if (worker.PidFd >= 0) ends.push_back({worker.PidFd, POLLIN, 0});
    else everyOneWatched = false;
    // A worker that writes more than a pipe holds must not stall on it.
    for (const int fd : {worker.Out, worker.Err})
      if (fd >= 0) ends.push_back({fd, POLLIN, 0});
  }
  ::poll(ends.data(), ends.size(), everyOneWatched ? static_cast<int>(WaitSliceMs) : 5);
  for (Worker& worker : workers_) {
    if (worker.Pid <= 0) continue;
    Drain(worker);
    TakeReplies(worker);
    int status = 0;
    if (::waitpid(worker.Pid, &status, WNOHANG) == worker.Pid) Ended(worker, status);
  }
}

void TParallelGames::Drain(Worker& worker) {
  if (worker.Out >= 0 && !ReadAvailable(worker.Out, worker.Replies)) CloseIfOpen(worker.Out);
  if (worker.Err >= 0 && !ReadAvailable(worker.Err, worker.Errors)) CloseIfOpen(worker.Err);
  // Past a reply's limit it is no reply; whatever more comes is not kept.
  if (worker.Replies.size() > 2 * WorkerReplyLimit) worker.Replies.resize(2 * WorkerReplyLimit);
  if (worker.Errors.size() > 2 * ErrorsKept)
    worker.Errors.erase(0, worker.Errors.size() - ErrorsKept);
}

void TParallelGames::TakeReplies(Worker& worker) {
  for (;;) {
    std::string error;
    const std::optional<TWorkerReply> reply = TakeReply(worker.Replies, error);
    if (!error.empty() || (reply && reply->Number != worker.Game + 1))
      throw TWorkerFailed(
          (worker.Game < 0 ? std::string("a worker between games")
                           : "the worker of game " + std::to_string(worker.Game + 1)) +
          " said what is not its game's: " +
          (error.empty() ? "game " + std::to_string(reply->Number) : error));
    if (!reply) return;
    if (!reply->End) {
      worker.Begun = true;
      continue;
    }
    Finished(worker, reply->Code, reply->Bytes);
  }
}

std::string TParallelGames::MovesPath(int gameIndex) const {
  return moves_ ? moves_->Path() + std::to_string(gameIndex + 1) + ".moves" : std::string();
}

// The lowest-numbered game in play, once its moves have changed.
void TParallelGames::ShowMoves() {
  if (!hooks_.Moves) return;
  int lowest = -1;
  for (const Worker& worker : workers_)
    if (worker.Game >= 0 && (lowest < 0 || worker.Game < lowest)) lowest = worker.Game;
  if (lowest < 0) return;
  // No more than a game's moves, and only columns: the file lies beside the contestants.
  std::string columns = ReadFileHead(MovesPath(lowest), BoardCells).value_or(std::string());
  columns.resize(std::min(columns.find_first_not_of("012345"), columns.size()));
  if (lowest == shownGame_ && columns == shownMoves_) return;
  shownGame_ = lowest;
  shownMoves_ = columns;
  hooks_.Moves(lowest, columns);
}

void TParallelGames::StartAt(int first) {
  open_.clear();
  for (int gameIndex = first; gameIndex < schedule_.GameCount; ++gameIndex)
    open_.insert(open_.end(), gameIndex);
}

void TParallelGames::Dispatch() {
  for (Worker& worker : workers_) {
    if (worker.Game >= 0) continue;
    // Nothing is left to give: the end of its requests ends it, and its sandboxes, while
    // the last games are still played; its end is waited for as any other.
    if (open_.empty()) {
      CloseIfOpen(worker.In);
      continue;
    }
    // One that ended while it waited is seen to first: the game goes to a fresh worker.
    int status = 0;
    if (worker.Pid > 0 && ::waitpid(worker.Pid, &status, WNOHANG) == worker.Pid) {
      Drain(worker);
      Ended(worker, status);
    }
    const int gameIndex = NextGameFor(schedule_, open_, worker.Share, worker.Held, worker.Ready);
    open_.erase(gameIndex);
    if (worker.Pid <= 0) Spawn(worker, gameIndex);
    Assign(worker, gameIndex);
  }
}

void TParallelGames::Spawn(Worker& worker, int gameIndex,
                           const std::vector<std::string>& prepare) {
  const auto failed = [gameIndex](int error) {
    return TWorkerFailed("cannot start the worker of game " + std::to_string(gameIndex + 1) +
                         ": " + std::strerror(error));
  };
  worker.Shared = !shared_.empty();
  // Fixed for the process's life: a sandbox lost in another worker ends the sharing for
  // the workers started after it, not the folder this one was told it plays in.
  worker.PlaysIn = worker.Shared ? shared_ : worker.Folder;
  try {
    if (!worker.Shared) CopyFor(worker);
  } catch (const std::filesystem::filesystem_error& error) {
    throw TWorkerFailed("cannot copy the contestants' folder for the workers: " +
                        std::string(error.what()));
  }
  std::vector<std::string> args = {program_, "game", "--serve"};
  if (worker.Shared) args.push_back("--shared-folder");
  if (worker.Cpu >= 0) args.insert(args.end(), {"--cpu", std::to_string(worker.Cpu)});
  for (const std::string& program : prepare) args.insert(args.end(), {"--prepare", program});
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  environment.push_back(std::string(WorkerParentVariable) + "=" + std::to_string(::getpid()));
  // Each worker would otherwise try a sandbox of its own before its first game.
  if (SandboxSettingsFromEnvironment().Enabled && SandboxUnavailableReason().empty()) {
    environment.push_back(std::string(SandboxTriedVariable) + "=works");
    // The enrolment's sandboxes, which started before any worker, cleared those leftovers.
    environment.push_back(std::string(SandboxSweptVariable) + "=yes");
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0 ||
      ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    const int error = errno;
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) CloseIfOpen(fd);
    throw failed(error);
  }
  // Only the worker reads its requests and only we write them.
  ::shutdown(in[0], SHUT_RD);
  ::shutdown(in[1], SHUT_WR);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, in[1], 0);
  posix_spawn_file_actions_adddup2(&files, out[1], 1);
  posix_spawn_file_actions_adddup2(&files, err[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own: a Ctrl-C at the terminal reaches only this process, which hands
  // each request on once, so a worker counts them as a serial run would.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  pid_t pid = -1;
  // The program opened at the start, whatever now stands at its path: a contestant may have
  // replaced that file.
  const std::string opened = "/proc/self/fd/" + std::to_string(programFd_);
  const int error =
      ::posix_spawn(&pid, opened.c_str(), &files, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  for (int fd : {in[1], out[1], err[1]}) ::close(fd);
  if (error != 0) {
    for (int fd : {in[0], out[0], err[0]}) ::close(fd);
    throw failed(error);
  }
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);
  ::fcntl(err[0], F_SETFL, O_NONBLOCK);
  worker.Pid = pid;
  worker.PidFd = OpenChildDescriptor(pid);
  worker.In = in[0];
  worker.Out = out[0];
  worker.Err = err[0];
  worker.Played = 0;
  worker.Replies.clear();
  worker.Errors.clear();
  // A request that came before the start reaches this worker too.
  for (int i = 0; i < forwarded_; ++i) ::kill(pid, SIGTERM);
}

void TParallelGames::Assign(Worker& worker, int gameIndex) {
  const TPairing& game = schedule_.Game(gameIndex);
  const std::string& folder = worker.PlaysIn;
  worker.Game = gameIndex;
  worker.Begun = false;
  worker.Errors.clear();
  worker.Held.insert({game.First, game.Second});
  worker.Ready.insert({game.First, game.Second});
  const std::vector<int> aheadIds = AheadFor(schedule_, open_, worker.Share, worker.Held);
  std::vector<int> needed = aheadIds;
  needed.insert(needed.end(), {game.First, game.Second});
  FillIn(worker, needed);
  std::vector<std::string> ahead;
  for (const int id : aheadIds) {
    ahead.push_back(folder + roster_.FileName(id));
    worker.Held.insert(id);
  }
  const std::string request =
      RequestBytes({gameIndex + 1, folder + roster_.FileName(game.First),
                    folder + roster_.FileName(game.Second), MovesPath(gameIndex), ahead});
  // A worker that has ended takes no request; that shows as its end, seen in the wait.
  for (std::size_t sent = 0; sent < request.size();) {
    const ssize_t wrote =
        ::send(worker.In, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    sent += static_cast<std::size_t>(wrote);
  }
  if (hooks_.GameStarted) hooks_.GameStarted(gameIndex);
}

// What Wine's services started for a worker's Windows contestant is out of the worker's
// reach (the enrolment prepared Wine in this process): it ends once the game is over.
void TParallelGames::EndWineLeftovers() {
  std::set<pid_t> workers;
  for (const Worker& each : workers_)
    if (each.Pid > 0) workers.insert(each.Pid);
  TWineHost::Shared().EndWhatServicesStarted(workers);
}

void TParallelGames::Finished(Worker& worker, int code, const std::string& bytes) {
  const int gameIndex = worker.Game;
  worker.Game = -1;
  worker.Begun = false;
  ++worker.Played;
  EndWineLeftovers();
  const std::string number = "game " + std::to_string(gameIndex + 1);
  // Its errors are on their way before its reply.
  Drain(worker);
  const std::string errors = worker.Errors.substr(
      worker.Errors.size() > ErrorsKept ? worker.Errors.size() - ErrorsKept : 0);
  if (code != exits_.Played) {
    if (code == exits_.Stopped || stops_() > 0) return;
    throw TWorkerFailed("the worker of " + number + " ended without its record" +
                        (errors.empty() ? std::string() : ": " + LastLine(errors)));
  }
  // Still checked like a log: the record, then the times.
  std::string why;
  std::optional<TGameResult> result =
      ReadTimedRecord(roster_, schedule_, gameIndex, CompleteLines(bytes), why);
  if (!result) throw TWorkerFailed("the record of " + number + " is not its game's: " + why);
  // Played ahead of the game being waited for: kept in the folder too, for a resume.
  if (gameIndex != awaited_) AppendAheadRecord(roster_.HeldPath(), bytes);
  results_[gameIndex] = std::move(*result);
  if (moves_) std::filesystem::remove(MovesPath(gameIndex));
}

void TParallelGames::Ended(Worker& worker, int status) {
  const int gameIndex = worker.Game;
  const bool begun = worker.Begun;
  const bool proven = worker.Played > 0;
  // Nothing of its game was kept: it is played again, and from now on each worker plays
  // in a copy of its own.
  const bool sandboxLost =
      worker.Shared && WIFEXITED(status) && WEXITSTATUS(status) == WorkerSandboxLost;
  // Whatever the worker wrote is in the pipes by now; a process it left holding them
  // (none should) is not waited for.
  Drain(worker);
  worker.Pid = -1;
  worker.Held.clear();
  worker.Ready.clear();
  CloseAll(worker);
  worker.Game = -1;
  worker.Begun = false;
  EndWineLeftovers();
  if (sandboxLost) {
    const std::string line = LastLine(worker.Errors);
    if (!shared_.empty() && !line.empty())
      TellSandboxFailure(line.rfind("zolvaref: ", 0) == 0 ? line.substr(10) : line);
    shared_.clear();
  }
  if (gameIndex < 0 || stops_() > 0) return;
  // A worker that had played before and ended before it took this game lost nothing of
  // it: a fresh one plays it. One that never played says why it cannot.
  if ((!begun && proven) || sandboxLost) {
    Spawn(worker, gameIndex);
    Assign(worker, gameIndex);
    return;
  }
  const std::string errors = worker.Errors.substr(
      worker.Errors.size() > ErrorsKept ? worker.Errors.size() - ErrorsKept : 0);
  throw TWorkerFailed("the worker of game " + std::to_string(gameIndex + 1) +
                      " ended without its record" +
                      (errors.empty() ? std::string() : ": " + LastLine(errors)));
}

void TParallelGames::ForwardStops() {
  for (; forwarded_ < stops_(); ++forwarded_)
    for (const Worker& worker : workers_)
      if (worker.Pid > 0) ::kill(worker.Pid, SIGTERM);
}

void TParallelGames::TakePlayed(std::map<int, TGameResult> played) {
  for (auto& [gameIndex, result] : played) {
    open_.erase(gameIndex);
    results_[gameIndex] = std::move(result);
  }
}

std::optional<TGameResult> TParallelGames::Play(int gameIndex) {
  awaited_ = gameIndex;
  for (;;) {
    ForwardStops();
    if (stops_() == 0) Dispatch();
    if (const auto found = results_.find(gameIndex); found != results_.end()) {
      TGameResult result = std::move(found->second);
      results_.erase(found);
      return result;
    }
    bool busy = false;
    for (const Worker& worker : workers_) busy = busy || worker.Game >= 0;
    if (!busy) return std::nullopt;
    WaitForAnEnd();
    ShowMoves();
    if (hooks_.ProcessMessages) hooks_.ProcessMessages();
  }
}

}  // namespace zolva
