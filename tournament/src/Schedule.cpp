/*
 * Turns the list of contestants into a double round robin: every ordered pair of different
 * contestants plays, so two of them meet twice, each going first once. The order depends only on
 * the order of the authors, so rebuilding from the same list gives every game the same index.
 */
#include "zolva/Schedule.h"

#include <algorithm>

namespace zolva {

std::string Versus(const std::string& first, const std::string& second) {
  return first + " VS " + second;
}

std::string GameCaption(const TRoster& roster, int first, int second) {
  return GameCaption(roster.Author(first), roster.Author(second));
}

std::string GameCaption(const std::string& firstAuthor, const std::string& secondAuthor) {
  return Versus(firstAuthor, secondAuthor);
}

void TSchedule::Clear() {
  GameCount = 0;
  captions_.clear();
}

void TSchedule::Build(const TRoster& roster) {
  std::vector<std::string> authors;
  for (int id = 1; id <= roster.Count(); ++id) authors.push_back(roster.Author(id));
  Build(authors);
}

void TSchedule::Build(const std::vector<std::string>& authors) {
  Clear();
  // Three contestants give 3 * 2 = 6 games: 1-2, 1-3, 2-1, 2-3, 3-1, 3-2.
  const int n = static_cast<int>(std::min<std::size_t>(authors.size(), MaxContestants));
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (j == i) continue;
      Schedule[++GameCount] = {i, j};
      captions_.push_back(GameCaption(authors[i - 1], authors[j - 1]));
    }
  }
}

}  // namespace zolva
