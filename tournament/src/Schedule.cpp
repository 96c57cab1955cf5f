#include "zolva/Schedule.h"

namespace zolva {

std::string Versus(const std::string& first, const std::string& second) {
  return first + " VS " + second;
}

std::string GameCaption(const TRoster& roster, int first, int second) {
  return Versus(roster.Author(first), roster.Author(second));
}

void TSchedule::Clear() {
  GameCount = 0;
  captions_.clear();
}

void TSchedule::Build(const TRoster& roster) {
  Clear();
  const int n = roster.Count();
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (j == i) continue;
      Schedule[++GameCount] = {i, j};
      captions_.push_back(GameCaption(roster, i, j));
    }
  }
}

}  // namespace zolva
