#pragma once
// A folder's run as a front end drives it: the load, which first reads the run's files (it
// rewrites COMPETITORS.CSV), then a start, a resume or a collect, played one game at a time
// on the roster's runners or with games at once in worker processes. The session reports
// through the tournament's hooks and the ones below; it prints nothing and shows nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zolva/ContestantFolder.h"
#include "zolva/GameRecord.h"
#include "zolva/ParallelGames.h"
#include "zolva/Resume.h"
#include "zolva/Tournament.h"

namespace zolva {

// How a run plays its games. One at a time is the roster's runners in this process.
struct TPlayOptions {
  int Jobs = 1;  // games at once; above 1, each in a worker of its own
  // The worker program, a `zolvaref game`; empty: this very program.
  std::string WorkerProgram;
  TStopCount Stops = [] { return 0; };
  TWorkerExits Exits;
  TParallelHooks Hooks;
  bool Affinity = false;  // each worker on a CPU of its own
};

class TRunSession {
 public:
  TRunSession(TRoster& roster, TResultsTable& table, TTournament& tournament);
  ~TRunSession();
  TRunSession(const TRunSession&) = delete;
  TRunSession& operator=(const TRunSession&) = delete;

  // The run's files as they lie, then the load. `saveRoster` false leaves COMPETITORS.CSV
  // alone: a resume and a collect write nothing until the files are known to be theirs.
  //
  // With `playing`, a new run that Play will start with these options right after: with
  // games at once, its workers start during the enrolment (TParallelGames' `listed`).
  TLoadResult Load(const std::string& folder, const TLoadHooks& hooks, bool saveRoster = true,
                   const TPlayOptions* playing = nullptr);
  // Whether the files found at the load hold an unfinished run of the roster loaded; a
  // folder where no run has begun has none. `why` says why a run there cannot go on.
  bool Resumable(std::string& why) const;
  // The resume of that run: its logs as they are now, its COMPETITORS.CSV as the load
  // found it. Throws TResumeRefused.
  TResumePlan PlanResume() const;
  // The games are to come from these records, checked against the roster's entries of
  // COMPETITORS.CSV as the load found it; the logs are made anew. Throws TResumeRefused
  // and TRecordsRefused.
  void Collect(const std::vector<TRecordFile>& records);
  // A collect where the programs need not be (the records came from other machines): no
  // load, the roster is the one the run's COMPETITORS.CSV lists. Throws TResumeRefused,
  // TListedRosterRefused and TRecordsRefused.
  void CollectListed(const std::string& folder, const std::vector<TRecordFile>& records);
  // Starts the run (no plan) or resumes it; true when every game was played and the
  // files written. Afterwards the folder's files are what a later resume goes on with.
  bool Play(const TResumePlan* plan, const TPlayOptions& options = {});

 private:
  TRoster& roster_;
  TResultsTable& table_;
  TTournament& tournament_;
  TRunFiles found_;  // as the load found them
  std::shared_ptr<std::vector<TGameResult>> collected_;
  std::optional<TParallelGames> parallel_;
};

}  // namespace zolva
