#pragma once
// Finding the contestants of a folder and enrolling them: the Load Contestants command
// after the folder has been chosen, shared by the tournament window and the command line.

#include <functional>
#include <string>
#include <vector>

namespace zolva {

class TRoster;
class TResultsTable;

// The entries of `folder` whose names end in ".exe" in any letter case, of every kind
// (directories and hidden entries too), sorted by name in byte order so that the ids
// are the same on every run. An unreadable folder lists nothing.
std::vector<std::string> ListContestantEntries(const std::string& folder);

// `folder` with one "/" appended unless it already ends in one.
std::string WithTrailingSeparator(const std::string& folder);

enum class TLoadBox {
  TooMany,         // caption "Error", error icon, owned by the roster window
  Refused,         // caption "Note", warning icon, owned by the roster window
  NoOneToCompete,  // caption "Noone to compete!", warning icon, owned by the main window
};

struct TLoadMessage {
  TLoadBox Box;
  std::string Text;
  std::string Caption;
  // The kit's own words beside Text (why a program gave no author, what the limit of 30
  // counts, which files were passed over), shown after it; empty when there are none.
  std::string Reason;
};

// Up to `most` names in `folder` that are no contestants only because their names do not
// end in ".exe": plain files, not hidden, not the kit's own files, executable ones first.
std::vector<std::string> NamesNotTaken(const std::string& folder, std::size_t most = 3);

struct TLoadHooks {
  std::function<void(const std::string& text)> SetStatus;
  std::function<void()> ShowRoster;
  std::function<void()> HideRoster;
  std::function<void()> HideResults;
  // A box with an OK button only; the load goes on once it returns.
  std::function<void(const TLoadMessage& message)> ShowMessage;
  // The entries about to be asked for their author lines, once the folder is listed.
  std::function<void(const std::vector<std::string>& entries)> Listed;
};

enum class TLoadResult {
  Loaded,   // "Results", "Competitors" and "Start Tournament" become enabled
  TooMany,  // the roster was emptied; menu items keep their state
  Empty,    // "Results" and "Start Tournament" become disabled
};

// Empties the roster, offers every entry of `folder` to it, writes COMPETITORS.CSV
// without totals (unless `saveRoster` is false: a resume compares the run's file first)
// and, when someone was enrolled, builds the results table.
// A TInOutError (an info query or the save) propagates; the status text and the menu
// states are then left as they were.
TLoadResult LoadContestants(TRoster& roster, TResultsTable& table, const std::string& folder,
                            const TLoadHooks& hooks, bool saveRoster = true);

}  // namespace zolva
