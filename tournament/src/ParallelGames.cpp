#include "zolva/ParallelGames.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "zolva/AnswerExcerpt.h"
#include "zolva/ChildProcess.h"
#include "zolva/CpuAffinity.h"
#include "zolva/GameRecord.h"
#include "zolva/WineHost.h"

extern char** environ;

namespace zolva {
namespace {

// A record is two short lines and the times; more than this is no record.
constexpr std::size_t RecordLimit = 1 << 16;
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

// The move times, at most one per cell of the board: a game has no more moves.
std::vector<std::uint32_t> ReadTimes(const std::string& line) {
  std::vector<std::uint32_t> times;
  std::istringstream in(line);
  for (std::uint32_t ms; times.size() < 36 && in >> ms;) times.push_back(ms);
  return times;
}

}  // namespace

int JobsForCores() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

TParallelGames::TParallelGames(const TRoster& roster, int jobs, TStopCount stops,
                               TWorkerExits exits, const std::string& program,
                               TParallelHooks hooks, bool affinity)
    : roster_(roster),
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
  schedule_.Build(roster);
  // The pipes' read ends are then closed to /proc/PID/fd of the user's other processes.
  ::prctl(PR_SET_DUMPABLE, 0);
  // Once per worker, after the enrolment: the copies hold the roster's COMPETITORS.CSV,
  // from which the workers take the author lines. More workers than games would only be
  // copies to make.
  const int workers = std::max(1, std::min(jobs, schedule_.GameCount));
  const std::vector<int> cpus = affinity ? AllowedCpus() : std::vector<int>{};
  for (int w = 1; w <= workers; ++w) {
    const std::string folder = scratch_.Path() + "worker-" + std::to_string(w) + "/";
    // From the folder the roster holds, whatever a contestant has put at its path since.
    CopyFolder(roster.HeldPath(), folder);
    workers_.push_back({folder});
    workers_.back().Cpu = CpuForWorker(cpus, w - 1);
  }
}

TParallelGames::~TParallelGames() {
  if (programFd_ >= 0) ::close(programFd_);
  // Two requests: each worker cuts its wait short and ends its contestant.
  for (const Worker& worker : workers_) {
    if (worker.Pid <= 0) continue;
    ::kill(worker.Pid, SIGTERM);
    ::kill(worker.Pid, SIGTERM);
  }
  for (const Worker& worker : workers_) {
    if (worker.Pid <= 0) continue;
    int status = 0;
    while (::waitpid(worker.Pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (worker.PidFd >= 0) ::close(worker.PidFd);
    if (worker.Out >= 0) ::close(worker.Out);
    if (worker.Err >= 0) ::close(worker.Err);
  }
}

// Until a worker ends, at most 100 ms, so that a stop request is handed on soon.
void TParallelGames::WaitForAnEnd() {
  std::vector<pollfd> ends;
  for (const Worker& worker : workers_)
    if (worker.Pid > 0 && worker.PidFd >= 0) ends.push_back({worker.PidFd, POLLIN, 0});
  const bool everyOneWatched = ends.size() == static_cast<std::size_t>(std::count_if(
                                                  workers_.begin(), workers_.end(),
                                                  [](const Worker& w) { return w.Pid > 0; }));
  // A worker that writes more than a pipe holds must not stall on it.
  for (const Worker& worker : workers_)
    for (const int fd : {worker.Out, worker.Err})
      if (worker.Pid > 0 && fd >= 0) ends.push_back({fd, POLLIN, 0});
  ::poll(ends.data(), ends.size(), everyOneWatched ? static_cast<int>(WaitSliceMs) : 5);
  for (Worker& worker : workers_) {
    if (worker.Pid <= 0) continue;
    Drain(worker);
    int status = 0;
    if (::waitpid(worker.Pid, &status, WNOHANG) == worker.Pid) Ended(worker.Pid, status);
  }
}

void TParallelGames::Drain(Worker& worker) {
  if (worker.Out >= 0 && !ReadAvailable(worker.Out, worker.Record)) CloseIfOpen(worker.Out);
  if (worker.Err >= 0 && !ReadAvailable(worker.Err, worker.Errors)) CloseIfOpen(worker.Err);
  // Past the limit it is no record; whatever more comes is not kept.
  if (worker.Record.size() > RecordLimit) worker.Record.resize(RecordLimit + 1);
  if (worker.Errors.size() > 2 * ErrorsKept)
    worker.Errors.erase(0, worker.Errors.size() - ErrorsKept);
}

std::string TParallelGames::MovesPath(int gameIndex) const {
  return moves_ ? moves_->Path() + std::to_string(gameIndex + 1) + ".moves" : std::string();
}

// The lowest-numbered game in play, once its moves have changed.
void TParallelGames::ShowMoves() {
  if (!hooks_.Moves) return;
  int lowest = -1;
  for (const Worker& worker : workers_)
    if (worker.Pid > 0 && (lowest < 0 || worker.Game < lowest)) lowest = worker.Game;
  if (lowest < 0) return;
  // No more than a game's moves, and only columns: the file lies beside the contestants.
  std::string columns = ReadFileHead(MovesPath(lowest), BoardCells).value_or(std::string());
  columns.resize(std::min(columns.find_first_not_of("012345"), columns.size()));
  if (lowest == shownGame_ && columns == shownMoves_) return;
  shownGame_ = lowest;
  shownMoves_ = columns;
  hooks_.Moves(lowest, columns);
}

void TParallelGames::Dispatch() {
  for (Worker& worker : workers_)
    if (worker.Pid <= 0 && next_ < schedule_.GameCount) Start(worker, next_++);
}

void TParallelGames::Start(Worker& worker, int gameIndex) {
  const TPairing& game = schedule_.Game(gameIndex);
  std::vector<std::string> args = {program_,
                                   "game",
                                   "--number",
                                   std::to_string(gameIndex + 1),
                                   "--record",
                                   "-",
                                   "--times",
                                   "-",
                                   "--no-copy"};
  if (worker.Cpu >= 0) args.insert(args.end(), {"--cpu", std::to_string(worker.Cpu)});
  args.push_back(worker.Folder + roster_.FileName(game.First));
  args.push_back(worker.Folder + roster_.FileName(game.Second));
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  environment.push_back(std::string(WorkerParentVariable) + "=" + std::to_string(::getpid()));
  if (hooks_.Moves)
    environment.push_back(std::string(WorkerMovesVariable) + "=" + MovesPath(gameIndex));
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int out[2] = {-1, -1}, err[2] = {-1, -1};
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    const int error = errno;
    for (int fd : {out[0], out[1], err[0], err[1]}) CloseIfOpen(fd);
    throw TWorkerFailed("cannot start the worker of game " + std::to_string(gameIndex + 1) + ": " +
                        std::strerror(error));
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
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
  ::close(out[1]);
  ::close(err[1]);
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);
  ::fcntl(err[0], F_SETFL, O_NONBLOCK);
  if (error != 0) {
    ::close(out[0]);
    ::close(err[0]);
  }
  if (error != 0)
    throw TWorkerFailed("cannot start the worker of game " + std::to_string(gameIndex + 1) + ": " +
                        std::strerror(error));
  worker.Pid = pid;
  worker.PidFd = OpenChildDescriptor(pid);
  worker.Game = gameIndex;
  worker.Out = out[0];
  worker.Err = err[0];
  worker.Record.clear();
  worker.Errors.clear();
  // A request that came before the start reaches this worker too.
  for (int i = 0; i < forwarded_; ++i) ::kill(pid, SIGTERM);
  if (hooks_.GameStarted) hooks_.GameStarted(gameIndex);
}

void TParallelGames::Ended(pid_t pid, int status) {
  Worker* worker = nullptr;
  for (Worker& each : workers_)
    if (each.Pid == pid) worker = &each;
  if (!worker) return;
  const int gameIndex = worker->Game;
  if (worker->PidFd >= 0) ::close(worker->PidFd);
  worker->PidFd = -1;
  worker->Pid = -1;
  worker->Game = -1;
  // Whatever the worker wrote is in the pipes by now; a process it left holding them
  // (none should) is not waited for.
  Drain(*worker);
  CloseIfOpen(worker->Out);
  CloseIfOpen(worker->Err);
  // Wine's services are this process's (the enrolment prepared Wine here), so what they
  // started for the worker's Windows contestant is out of the worker's reach: it ends now.
  std::set<pid_t> workers;
  for (const Worker& each : workers_)
    if (each.Pid > 0) workers.insert(each.Pid);
  TWineHost::Shared().EndWhatServicesStarted(workers);
  const std::string number = "game " + std::to_string(gameIndex + 1);
  const bool played = WIFEXITED(status) && WEXITSTATUS(status) == exits_.Played;
  const bool stopped = WIFEXITED(status) && WEXITSTATUS(status) == exits_.Stopped;
  const std::string errors = worker->Errors.substr(
      worker->Errors.size() > ErrorsKept ? worker->Errors.size() - ErrorsKept : 0);
  if (!played) {
    if (stopped || stops_() > 0) return;
    throw TWorkerFailed("the worker of " + number + " ended without its record" +
                        (errors.empty() ? std::string() : ": " + LastLine(errors)));
  }
  // Still checked like a log: the record, then the times.
  const std::vector<std::string> lines = worker->Record.size() > RecordLimit
                                             ? std::vector<std::string>{}
                                             : CompleteLines(worker->Record);
  std::string why = "the record holds " + std::to_string(lines.size()) + " lines, not 3";
  std::optional<TGameResult> result;
  if (lines.size() == 3)
    result = ReadRecordedGame(roster_, schedule_, gameIndex, lines[0], lines[1], why);
  if (!result) throw TWorkerFailed("the record of " + number + " is not its game's: " + why);
  result->MoveMs = ReadTimes(lines[2]);
  results_[gameIndex] = std::move(*result);
  if (moves_) std::filesystem::remove(MovesPath(gameIndex));
}

void TParallelGames::ForwardStops() {
  for (; forwarded_ < stops_(); ++forwarded_)
    for (const Worker& worker : workers_)
      if (worker.Pid > 0) ::kill(worker.Pid, SIGTERM);
}

std::optional<TGameResult> TParallelGames::Play(int gameIndex) {
  for (;;) {
    ForwardStops();
    if (stops_() == 0) Dispatch();
    if (const auto found = results_.find(gameIndex); found != results_.end()) {
      TGameResult result = std::move(found->second);
      results_.erase(found);
      return result;
    }
    bool busy = false;
    for (const Worker& worker : workers_) busy = busy || worker.Pid > 0;
    if (!busy) return std::nullopt;
    WaitForAnEnd();
    ShowMoves();
    if (hooks_.ProcessMessages) hooks_.ProcessMessages();
  }
}

}  // namespace zolva
