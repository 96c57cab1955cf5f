#pragma once
// A tournament with the hooks of a screenless front end: the load, then a run that is
// started, resumed, played by parallel workers, or built from the records of games
// played elsewhere.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "Command.h"
#include "StopRequest.h"
#include "TournamentReport.h"
#include "zolva/ContestantFolder.h"
#include "zolva/Resume.h"
#include "zolva/RunSession.h"
#include "zolva/Tournament.h"

namespace zolva::cli {

struct RunRequest {
  std::string Folder;  // absolute, with its trailing "/"
  bool Resume = false;
  int Jobs = 1;
  bool Affinity = false;  // each worker on a CPU of its own
  // Where the ranked standings go as CSV at the end (absolute); empty for nowhere.
  std::string StandingsFile;
  // Collect: the games come from these record files instead of being played.
  bool Collect = false;
  std::vector<std::string> Records;  // as given; read before anything changes directory
  // The report page kept up to date after every game; absolute. Empty: none.
  std::string Report;
};

class HeadlessTournament {
 public:
  explicit HeadlessTournament(Streams& io);
  int Run(const RunRequest& request);

 private:
  int Play(const RunRequest& request, const TResumePlan* plan);
  TPlayOptions PlayOptionsFor(const RunRequest& request);
  int Stopped();
  void ShowMessage(const TLoadMessage& message);
  void UpdateReport(bool live);

  Streams& io_;
  StopRequest stop_;
  TRoster roster_;
  TResultsTable table_;
  TTournament tournament_;
  TRunSession session_;
  std::optional<Progress> progress_;
  std::string reportFile_;
  std::string reportFolder_;
  std::string reportProblem_;  // the last one shown, so a lasting one is shown once
};

// The record files, read whole; TRecordsRefused naming a file that cannot be read.
std::vector<TRecordFile> ReadRecordFiles(const std::vector<std::string>& names);
// A box of the load as "CAPTION: TEXT", and the kit's reason on a line of its own.
void PrintLoadMessage(std::ostream& err, const TLoadMessage& message);

// The absolute form of FOLDER with its trailing "/"; a UsageError when it is no folder.
std::string AbsoluteFolder(const std::string& folder);

}  // namespace zolva::cli
