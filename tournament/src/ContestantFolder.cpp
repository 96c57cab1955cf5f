/*
 * Loads a tournament's contestants from a folder and reports each stage through optional hooks.
 * LoadContestants normalises the path, empties the roster, then offers it the filtered, sorted
 * names one at a time. A refused program costs only a message, while an overfull folder discards
 * the whole load. The results table is rebuilt only once someone is enrolled.
 */
#include "zolva/ContestantFolder.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>

#include "zolva/ResultsTable.h"
#include "zolva/Roster.h"

namespace zolva {
namespace {

bool EndsWithExe(const std::string& name) {
  static const std::string suffix = ".exe";
  if (name.size() < suffix.size()) return false;
  // Only the name's side is folded, as the suffix is already lower case. The cast matters because
  // tolower is undefined for negative char values.
  return std::equal(
      suffix.begin(), suffix.end(), name.end() - static_cast<long>(suffix.size()),
      [](char want, char have) { return want == std::tolower(static_cast<unsigned char>(have)); });
}

// An unset hook is skipped, since calling an empty std::function throws.
void Call(const std::function<void()>& hook) {
  if (hook) hook();
}

void Status(const TLoadHooks& hooks, const std::string& text) {
  if (hooks.SetStatus) hooks.SetStatus(text);
}

void Show(const TLoadHooks& hooks, TLoadBox box, std::string text, std::string caption) {
  if (hooks.ShowMessage) hooks.ShowMessage({box, std::move(text), std::move(caption)});
}

}  // namespace

std::vector<std::string> ListContestantEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    // Copied at once, because the next readdir may overwrite the entry.
    const std::string name = entry->d_name;
    if (EndsWithExe(name)) names.push_back(name);
  }
  ::closedir(dir);
  // std::string compares as unsigned bytes (char_traits<char>::lt), whatever char's sign.
  std::sort(names.begin(), names.end());
  return names;
}

std::string WithTrailingSeparator(const std::string& folder) {
  if (!folder.empty() && folder.back() == '/') return folder;
  return folder + "/";
}

TLoadResult LoadContestants(TRoster& roster, TResultsTable& table, const std::string& folder,
                            const TLoadHooks& hooks, bool saveRoster) {
  // Set before any AddItem or SaveCompetitors call, as both build their paths from Folder.
  roster.Folder = WithTrailingSeparator(folder);
  Status(hooks, "Initializing contestants...");
  Call(hooks.ShowRoster);
  roster.ClearItems();
  for (const std::string& name : ListContestantEntries(roster.Folder)) {
    // Checked before each further entry: a 31st entry is too many even if it would be refused.
    if (roster.Count() >= MaxContestants) {
      Show(hooks, TLoadBox::TooMany, "Cannot have more than 30 participants in tournament!",
           "Error");
      roster.ClearItems();
      Call(hooks.HideRoster);
      return TLoadResult::TooMany;
    }
    if (!roster.AddItem(name))
      Show(hooks, TLoadBox::Refused,
           "Program " + name +
               " didn't provide author's name and will not be qualified for the tournament",
           "Note");
  }
  // Runs before the empty check, so a folder without contestants still gets its file written; the
  // TooMany return above skips it.
  if (saveRoster) roster.SaveCompetitors(CompetitorsFileName, false);
  if (roster.Count() == 0) {
    Show(hooks, TLoadBox::NoOneToCompete, "No programs to compete found!", "Noone to compete!");
    Call(hooks.HideRoster);
    Call(hooks.HideResults);
    return TLoadResult::Empty;
  }
  table.BuildTable(roster);
  Status(hooks, "Click \"Start Tournament\" to begin...");
  return TLoadResult::Loaded;
}

}  // namespace zolva
