/*
 * Finds the programs in a folder, enrols them in the roster and tells the caller's hooks what
 * happens on the way. LoadContestants lists the names ending in .exe, has the roster query them in
 * sorted order and ends loaded, empty or with too many; only a loaded roster gets its results
 * table built. When no name qualifies, the other plain files are gathered to suggest what could be
 * renamed.
 */
#include "zolva/ContestantFolder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "zolva/ResultsTable.h"
#include "zolva/Roster.h"

namespace zolva {
namespace {

bool EndsWithExe(const std::string& name) {
  static const std::string suffix = ".exe";
  if (name.size() < suffix.size()) return false;
  // The suffix is in lower case already, so only the name's characters are folded: Bot.EXE
  // matches, and so does a file named just .exe.
  return std::equal(
      suffix.begin(), suffix.end(), name.end() - static_cast<long>(suffix.size()),
      [](char want, char have) { return want == std::tolower(static_cast<unsigned char>(have)); });
}

void Call(const std::function<void()>& hook) {
  if (hook) hook();
}

void Status(const TLoadHooks& hooks, const std::string& text) {
  if (hooks.SetStatus) hooks.SetStatus(text);
}

void Show(const TLoadHooks& hooks, TLoadBox box, std::string text, std::string caption,
          std::string reason = "") {
  if (hooks.ShowMessage)
    hooks.ShowMessage({box, std::move(text), std::move(caption), std::move(reason)});
}

// These files would otherwise be suggested as programs to rename. The comparison is exact, case
// included.
bool IsKitFile(const std::string& name) {
  static const char* const own[] = {CompetitorsFileName, "GAMES.LOG",    "MOVES.LOG",
                                    "RESULTS.CSV",       "AHEAD.LOG",    QuestionFileName,
                                    AnswerFileName};
  return std::any_of(std::begin(own), std::end(own),
                     [&](const char* kit) { return name == kit; });
}

std::string TooManyReason(std::size_t names) {
  return std::to_string(MaxContestants) +
         " programs were enrolled and a further name ending in .exe was left, which ends the "
         "load whether or not that program would answer; the folder has " +
         std::to_string(names) + " such names. Move the others out and load again.";
}

std::string NothingFoundReason(const std::string& folder) {
  const std::vector<std::string> others = NamesNotTaken(folder);
  if (others.empty()) return "Only files whose names end in .exe take part; there are none here.";
  std::string names;
  // Three names come out as "a, b and c": no separator before the first, " and " before the last,
  // a comma before the others.
  for (std::size_t i = 0; i < others.size(); ++i)
    names += (i == 0 ? "" : i + 1 == others.size() ? " and " : ", ") + others[i];
  return "Only files whose names end in .exe take part; rename " + names +
         " to end in .exe to enter " + (others.size() == 1 ? "it." : "them.");
}

}  // namespace

// Goes by name alone, so a folder whose name ends in .exe is listed too. A folder that cannot be
// opened gives the same empty list as one without programs.
std::vector<std::string> ListContestantEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (EndsWithExe(name)) names.push_back(name);
  }
  ::closedir(dir);
  // std::string compares as unsigned bytes (char_traits<char>::lt), whatever char's sign.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> NamesNotTaken(const std::string& folder, std::size_t most) {
  std::vector<std::string> executable, other;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return {};
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // The leading dot rules out "." and ".." along with hidden files.
    if (name.empty() || name[0] == '.' || EndsWithExe(name) || IsKitFile(name)) continue;
    const std::string path = WithTrailingSeparator(folder) + name;
#ifdef _WIN32
    struct _stat status {};
    if (::_stat(path.c_str(), &status) != 0 || !(status.st_mode & _S_IFREG)) continue;
    other.push_back(name);
#else
    // Only plain files, looked at without following a link.
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    ((status.st_mode & S_IXUSR) ? executable : other).push_back(name);
#endif
  }
  ::closedir(dir);
  std::sort(executable.begin(), executable.end());
  std::sort(other.begin(), other.end());
  // Executable files go first, so they are the last to be lost to the cut. With `most` 2,
  // executable b and others a and c give b, a. On Windows all names are in the second list.
  executable.insert(executable.end(), other.begin(), other.end());
  if (executable.size() > most) executable.resize(most);
  return executable;
}

// A folder that already ends in a separator comes back unchanged, so applying this twice adds
// nothing.
std::string WithTrailingSeparator(const std::string& folder) {
#ifdef _WIN32
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder;
  return folder + "\\";
#else
  if (!folder.empty() && folder.back() == '/') return folder;
  return folder + "/";
#endif
}

TLoadResult LoadContestants(TRoster& roster, TResultsTable& table, const std::string& folder,
                            const TLoadHooks& hooks, bool saveRoster) {
  roster.Folder = WithTrailingSeparator(folder);
  Status(hooks, "Initializing contestants...");
  Call(hooks.ShowRoster);
  roster.ClearItems();
  const std::vector<std::string> entries = ListContestantEntries(roster.Folder);
  // As many as are queried below: one past the limit stops the load.
  const std::vector<std::string> asked = {
      entries.begin(), entries.begin() + std::min<std::size_t>(entries.size(), MaxContestants)};
  roster.PrepareItems(asked);
  // Listed gets the names only when all of them fit within the limit; with more, the first
  // MaxContestants are still prepared.
  if (hooks.Listed && entries.size() <= MaxContestants) hooks.Listed(asked);
  for (const std::string& name : entries) {
    // Checked before each further entry: a 31st entry is too many even if it would be refused.
    if (roster.Count() >= MaxContestants) {
      Show(hooks, TLoadBox::TooMany, "Cannot have more than 30 participants in tournament!",
           "Error", TooManyReason(entries.size()));
      // Drops those already enrolled, so a load that found too many leaves no partial roster
      // behind.
      roster.ClearItems();
      Call(hooks.HideRoster);
      return TLoadResult::TooMany;
    }
    // A refused program takes no place. With 31 names and one of the first 30 refused, 29 are
    // enrolled when the last is reached, and the load goes on.
    if (!roster.AddItem(name))
      Show(hooks, TLoadBox::Refused,
           "Program " + name +
               " didn't provide author's name and will not be qualified for the tournament",
           "Note", roster.LastRefusal);
  }
  // Comes before the test for an empty roster, so a load that enrols nobody still saves; one with
  // too many has already returned.
  if (saveRoster) roster.SaveCompetitors(CompetitorsFileName, false);
  if (roster.Count() == 0) {
    // The reason is given only when no name qualified. If programs were found but all refused,
    // each has had its own message.
    Show(hooks, TLoadBox::NoOneToCompete, "No programs to compete found!", "Noone to compete!",
         entries.empty() ? NothingFoundReason(roster.Folder) : std::string());
    Call(hooks.HideRoster);
    Call(hooks.HideResults);
    return TLoadResult::Empty;
  }
  table.BuildTable(roster);
  Status(hooks, "Click \"Start Tournament\" to begin...");
  return TLoadResult::Loaded;
}

}  // namespace zolva
