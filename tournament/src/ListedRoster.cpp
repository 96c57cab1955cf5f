/*
 * Fills a roster from the text of COMPETITORS.CSV. LoadListedRoster first reads it with the help
 * of the names found in the folder, and takes that reading only if it covers the whole text and
 * gives an acceptable number of contestants. Otherwise it reads line by line, and what does not
 * fit is refused with a TListedRosterRefused that says why. LoadRunRoster also refuses when there
 * is no such text at all.
 */
#include "zolva/ListedRoster.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "zolva/ContestantFolder.h"
#include "zolva/GameRecord.h"
#include "zolva/Resume.h"

namespace zolva {
namespace {

// Upper and lower case count the same, and something must stand before the suffix: "A.EXE" passes,
// ".exe" alone does not.
bool EndsWithExe(const std::string& name) {
  static const std::string suffix = ".exe";
  return name.size() > suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<long>(suffix.size()),
                    [](char want, char have) {
                      return want == std::tolower(static_cast<unsigned char>(have));
                    });
}

// `folder` must end in a separator. The link itself is looked at, not its target, so a dangling
// link still counts as an entry.
bool IsEntry(const std::string& folder, const std::string& name) {
  std::error_code error;
  return name.find_first_of("/\\") == std::string::npos &&
         std::filesystem::exists(std::filesystem::symlink_status(folder + name, error));
}

// "author,file" or "author,file,total" split into author and file name.
bool SplitRow(const std::string& folder, std::string row, std::string& author,
              std::string& file) {
  // Drops a total at the end: "Ann,a.exe,-3" becomes "Ann,a.exe". A row that already ends in .exe
  // has none.
  const std::size_t last = row.find_last_of(',');
  if (!EndsWithExe(row) && last != std::string::npos && last + 1 < row.size() &&
      row.find_first_not_of("-0123456789", last + 1) == std::string::npos)
    row.erase(last);
  // Authors and file names may both hold commas, so several splits can fit. "Ann,a,b.exe" could
  // name "b.exe" or "a,b.exe"; the shortest name present in the folder wins, and the shortest of
  // all if none is there.
  std::vector<std::size_t> splits;  // shortest file name first
  for (std::size_t at = row.size(); at-- > 0;)
    if (row[at] == ',' && EndsWithExe(row.substr(at + 1))) splits.push_back(at);
  if (splits.empty()) return false;
  std::size_t chosen = splits.front();
  for (std::size_t at : splits)
    if (IsEntry(folder, row.substr(at + 1))) {
      chosen = at;
      break;
    }
  author = row.substr(0, chosen);
  file = row.substr(chosen + 1);
  return true;
}

}  // namespace

void LoadListedRoster(TRoster& roster, const std::string& folder, const std::string& competitors) {
  roster.ClearItems();
  roster.Folder = WithTrailingSeparator(folder);
  // Where the programs are, their names mark where each field ends, commas and CR LF
  // within them included.
  std::size_t kept = 0;
  const std::vector<TCompetitorsLine> known =
      ReadCompetitors(competitors, ListContestantEntries(roster.Folder), &kept);
  if (kept == competitors.size() && !known.empty() &&
      known.size() <= static_cast<std::size_t>(MaxContestants)) {
    for (const TCompetitorsLine& line : known) roster.AddListed(line.FileName, line.Author);
    return;
  }
  kept = 0;
  const std::vector<std::string> lines = CompleteLines(competitors, &kept);
  if (kept != competitors.size())
    throw TListedRosterRefused("COMPETITORS.CSV ends in an incomplete line");
  if (lines.empty()) throw TListedRosterRefused("COMPETITORS.CSV lists no contestant");
  if (lines.size() > static_cast<std::size_t>(MaxContestants))
    throw TListedRosterRefused("COMPETITORS.CSV lists " + std::to_string(lines.size()) +
                               " contestants, more than 30");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Each line must carry its own position, so a gap, a repeat or a changed order is refused.
    const std::string number = std::to_string(i + 1) + ",";
    std::string author, file;
    if (lines[i].compare(0, number.size(), number) != 0 ||
        !SplitRow(roster.Folder, lines[i].substr(number.size()), author, file))
      throw TListedRosterRefused("line " + std::to_string(i + 1) +
                                 " of COMPETITORS.CSV is not \"" + number +
                                 "AUTHOR,FILE.exe\" but \"" + lines[i] + "\"");
    roster.AddListed(file, author);
  }
}

void LoadRunRoster(TRoster& roster, const std::string& folder,
                   const std::optional<std::string>& competitors) {
  if (!competitors)
    throw TListedRosterRefused("there is no COMPETITORS.CSV in " + folder +
                               ": run `zolvaref schedule FOLDER` first");
  LoadListedRoster(roster, folder, *competitors);
}

}  // namespace zolva
