#pragma once
// Up to N games at once on one machine: each worker is a `zolvaref game --serve` process
// that lives for the run, playing game after game and keeping its contestants' runners
// (and sandboxes) from one game to the next, its own share of the games first; the results
// are handed on in schedule order, a game that ends early waiting for the ones before it.
//
// Where every contestant runs in a sandbox, each sees the folder read-only with its writes
// in a layer of its own, so the workers all play in the contestants' folder itself. Where
// any could run without one, each worker plays in a copy of the folder of its own.

#include <sys/types.h>

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "zolva/Match.h"
#include "zolva/Roster.h"
#include "zolva/Schedule.h"
#include "zolva/WorkerFolder.h"

namespace zolva {

// A worker that ended without its record; the text says which game and why.
class TWorkerFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How a worker tells how its game went: the exit code of a worker of one game once its
// record is written, and once a stop request ended it first.
struct TWorkerExits {
  int Played = 0;
  int Stopped = 130;
};

// How many stop requests have come so far: the first stops after the moves being waited
// for, each one is handed on to every worker.
using TStopCount = std::function<int()>;

struct TParallelHooks {
  // A worker began game index k.
  std::function<void(int gameIndex)> GameStarted;
  // The moves so far of the lowest-numbered game in play, as column digits; after each
  // new move, at most every wait slice.
  std::function<void(int gameIndex, const std::string& columns)> Moves;
  // Between the waits, each at most WaitSliceMs: a window serves its events here.
  std::function<void()> ProcessMessages;
};

class TParallelGames {
 public:
  // Copies the roster's folder once per worker. The workers run `program` (this very
  // program when empty). With `affinity`, worker slot w plays on CPU CpuForWorker(allowed,
  // w) alone. Throws filesystem_error.
  //
  // With `listed`, the entries of the roster's folder that its enrolment is about to ask:
  // where the workers will play in the folder itself, they start now and get ready the
  // sandboxes of the games they will likely play first, while the enrolment goes on; Begin
  // then plays with the roster as enrolled.
  TParallelGames(const TRoster& roster, int jobs, TStopCount stops, TWorkerExits exits,
                 const std::string& program = {}, TParallelHooks hooks = {},
                 bool affinity = false, const std::vector<std::string>& listed = {});
  // Once the roster is enrolled, where the games were made with `listed`. Throws
  // filesystem_error.
  void Begin();
  // Stops every worker (each one playing ends its contestant) and removes the copies.
  ~TParallelGames();
  TParallelGames(const TParallelGames&) = delete;
  TParallelGames& operator=(const TParallelGames&) = delete;

  // Game index k's result once it and every game before it have been handed on; nullopt
  // when a stop request ended it first. Games must be asked for in schedule order, from
  // `first` (the first game not yet played) on. Throws TWorkerFailed.
  std::optional<TGameResult> Play(int gameIndex);
  void StartAt(int first);
  // Games played already, by game index (a resumed run's AHEAD.LOG): handed on when asked
  // for, not played again. After StartAt.
  void TakePlayed(std::map<int, TGameResult> played);

 private:
  struct Worker {
    std::string Folder;  // its copy of the folder
    bool Shared = false;  // the process plays in the contestants' folder itself
    std::string PlaysIn;  // the folder it was started for, its copy or the shared one
    pid_t Pid = -1;  // the process, while it lives
    int PidFd = -1;  // readable once the worker has ended; -1 where the kernel has none
    int Game = -1;   // the game it plays, -1 while it waits for one
    bool Begun = false;  // it has taken that game
    int Played = 0;      // the games it has ended
    // Its requests go in through a socket (a write to a worker that has ended fails
    // instead of raising SIGPIPE), its replies and errors come back through pipes of our
    // own: no file that a contestant could replace, link or make a FIFO lies on the way.
    int In = -1;
    int Out = -1;
    int Err = -1;
    std::string Replies;  // what it has said and we have not taken yet
    std::string Errors;   // since its game began
    int Cpu = -1;  // the CPU it plays on alone, -1 for any
    bool Copied = false;  // its copy of the folder is made
    std::set<int> Filled;  // the programs filled in in its copy
    std::set<int> Share;  // the contestants whose games it plays first
    std::set<int> Held;   // the contestants its process has played or got ready
    std::set<int> Ready;  // of those, the ones it has played: their sandboxes are ready
  };
  bool EverySandboxed() const;
  void CopyFor(Worker& worker);
  // Fills in the programs of these contestants in the worker's copy, where it has one.
  void FillIn(Worker& worker, const std::vector<int>& ids);
  void WaitForAnEnd();
  void Dispatch();
  // `prepare`: programs whose sandboxes the worker starts before its first request.
  void Spawn(Worker& worker, int gameIndex, const std::vector<std::string>& prepare = {});
  void WarmUp(const std::vector<std::string>& listed);
  // Up to `count` workers, none of them started.
  void AddWorkers(int count);
  void Assign(Worker& worker, int gameIndex);
  void TakeReplies(Worker& worker);
  void Finished(Worker& worker, int code, const std::string& bytes);
  void Ended(Worker& worker, int status);
  void EndWineLeftovers();
  void ForwardStops();
  static void Drain(Worker& worker);
  static void CloseAll(Worker& worker);

  const TRoster& roster_;
  int jobs_;
  bool affinity_;
  std::vector<std::string> listed_;  // the entries the workers were started for, if any
  // Where the workers play in the contestants' folder: that folder as they reach it;
  // empty while each plays in a copy.
  std::string shared_;
  TSchedule schedule_;
  TStopCount stops_;
  TWorkerExits exits_;
  TParallelHooks hooks_;
  std::string shownMoves_;  // what Moves last heard
  int shownGame_ = -1;
  void ShowMoves();
  std::string MovesPath(int gameIndex) const;
  TScratchFolder scratch_;
  // The live moves, in a folder of their own: none of it within reach of a worker's copy
  // through "..". They are only shown, never scored.
  std::optional<TScratchFolder> moves_;  // when the moves are shown
  std::string program_;  // for argv[0] and messages: the workers start from programFd_
  int programFd_ = -1;
  std::vector<Worker> workers_;
  std::map<int, TGameResult> results_;
  std::set<int> open_;  // the games not yet given to a worker
  int awaited_ = -1;    // the game Play waits for
  int forwarded_ = 0;
};

// The number of workers `--jobs 0` stands for: one per core.
int JobsForCores();

// The exit code of a worker playing in the contestants' folder itself when a contestant
// could not be run in its sandbox: it ends rather than run that one there unsandboxed.
inline constexpr int WorkerSandboxLost = 75;

// Set for a worker to the parent's process id: a worker whose parent is gone stops.
inline constexpr const char* WorkerParentVariable = "ZOLVAREF_WORKER_OF";

}  // namespace zolva
