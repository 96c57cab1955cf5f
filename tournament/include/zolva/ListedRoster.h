#pragma once
// The roster as a run's COMPETITORS.CSV lists it, for the steps that need the ids,
// authors and file names of a run but not its programs: collecting the records of games
// played on other machines, and listing the games still without one. The programs need
// not be there (an organiser's laptop) and are never started.

#include <optional>
#include <stdexcept>
#include <string>

#include "zolva/Roster.h"

namespace zolva {

// Why the listed roster cannot be read; the text says what does not fit.
class TListedRosterRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Fills `roster` (emptied first, its Folder set to `folder`) from `competitors`, the bytes
// of the run's COMPETITORS.CSV, with or without totals. An author line may hold commas,
// and so may a file name: of the ways to split a line, the one whose file name is an entry
// of `folder` is taken, else the one with the shortest file name ending in ".exe".
// Throws TListedRosterRefused for lines out of order, a line without a ".exe" file name,
// no contestant or more than 30.
void LoadListedRoster(TRoster& roster, const std::string& folder, const std::string& competitors);

// The same from the run's COMPETITORS.CSV as read (nullopt when the folder has none), which
// is what `zolvaref schedule` writes: a missing one is refused saying so.
void LoadRunRoster(TRoster& roster, const std::string& folder,
                   const std::optional<std::string>& competitors);

}  // namespace zolva
