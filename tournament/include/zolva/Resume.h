#pragma once
// Going on with an interrupted run: what its files in the folder say was played, checked
// against the roster loaded now, or the reason it cannot be resumed.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "zolva/Match.h"
#include "zolva/Roster.h"
#include "zolva/Schedule.h"

namespace zolva {

// The files of a run as they lie in the folder; nullopt for a file that is not there.
struct TRunFiles {
  std::optional<std::string> Competitors;
  std::optional<std::string> GamesLog;
  std::optional<std::string> MovesLog;
  // A name that holds no plain, readable file of a sane size; a resume is refused with it.
  std::string Unreadable;
};
TRunFiles ReadRunFiles(const std::string& folder);

// One line of a run's COMPETITORS.CSV: "id,author,file name", and ",total" once the run
// has ended.
struct TCompetitorsLine {
  int Id = 0;
  std::string Author;
  std::string FileName;
  std::optional<std::int32_t> Total;
};

// The lines of COMPETITORS.CSV `bytes` as long as they are a roster's: an author and a file
// name may hold commas, and a file name a CR LF, so each line's file name is found among
// `fileNames`, the folder's programs in the roster's order (ListContestantEntries); ids run
// 1, 2 and on. Reading stops at the first line of another form; `kept` is the length read.
std::vector<TCompetitorsLine> ReadCompetitors(const std::string& bytes,
                                              const std::vector<std::string>& fileNames,
                                              std::size_t* kept = nullptr);

// `line` (without its CR LF) when it is line `id` of the contestant whose file is
// `fileName`, with or without a total; nullopt for another's line or none at all.
std::optional<TCompetitorsLine> ReadCompetitorsLine(const std::string& line, int id,
                                                    const std::string& fileName);

// Why a run cannot be resumed; the text says what differs.
class TResumeRefused : public std::runtime_error {
 public:
  explicit TResumeRefused(const std::string& what, bool finished = false)
      : std::runtime_error(what), Finished(finished) {}
  // The folder holds a finished run: only a new run can go on from it.
  bool Finished;
};

struct TResumePlan {
  // The first games of the schedule, as logged.
  std::vector<TGameResult> Done;
  // The length of the part of each log that is kept; the rest (an unended or unpaired
  // last line) goes. 0 means the log is created anew.
  std::size_t GamesLogKept = 0;
  std::size_t MovesLogKept = 0;
};

// Throws TResumeRefused when the run's COMPETITORS.CSV is not the roster's (another
// program, another author, totals of a finished run) or a logged game is not its
// schedule entry's. A missing GAMES.LOG is a run with no game played yet.
TResumePlan PlanResume(const TRoster& roster, const TSchedule& schedule, const TRunFiles& files);

}  // namespace zolva
