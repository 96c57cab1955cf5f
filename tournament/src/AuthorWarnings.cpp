/*
 * Looks through the roster for author lines that would spoil the results and gives one warning
 * line for each program that has any problem, its problems joined with "; ". A program without
 * problems adds nothing.
 */
#include "zolva/AuthorWarnings.h"

#include "zolva/Roster.h"

namespace zolva {

std::vector<std::string> AuthorWarnings(const TRoster& roster) {
  std::vector<std::string> warnings;
  for (int id = 1; id <= roster.Count(); ++id) {
    const std::string& author = roster.Author(id);
    std::vector<std::string> problems;
    if (author.empty()) problems.push_back("its author line is empty, so the results name nobody");
    if (author.find(',') != std::string::npos)
      problems.push_back("its author line \"" + author +
                         "\" has a comma, which shifts the columns of its rows in "
                         "COMPETITORS.CSV and RESULTS.CSV");
    std::string same;
    // Every other id is compared, not just the later ones, so each program of a sharing group gets
    // a warning that names the rest. Two empty author lines match as well.
    for (int other = 1; other <= roster.Count(); ++other)
      if (other != id && roster.Author(other) == author)
        same += (same.empty() ? "" : ", ") + roster.FileName(other);
    if (!same.empty())
      problems.push_back("its author line \"" + author + "\" is also that of " + same +
                         ", so the results cannot tell them apart");
    if (problems.empty()) continue;
    std::string line = roster.FileName(id) + ": ";
    for (std::size_t i = 0; i < problems.size(); ++i) line += (i ? "; " : "") + problems[i];
    warnings.push_back(line);
  }
  return warnings;
}

}  // namespace zolva
