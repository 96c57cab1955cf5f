#pragma once
// TSchedule: every ordered pair of the roster once, first movers in id order.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zolva/Roster.h"

namespace zolva {

constexpr int MaxGames = MaxContestants * (MaxContestants - 1);

struct TPairing {
  std::int32_t First = 0;   // contestant id of player 1
  std::int32_t Second = 0;  // contestant id of player 2
};

// `first`, " VS ", `second`: authors in a game's caption, file names in MOVES.LOG.
std::string Versus(const std::string& first, const std::string& second);
// Author of `first`, " VS ", author of `second`.
std::string GameCaption(const TRoster& roster, int first, int second);
std::string GameCaption(const std::string& firstAuthor, const std::string& secondAuthor);

class TSchedule {
 public:
  void Clear();
  // (1, 2), (1, 3), ..., (2, 1), (2, 3), ...: n * (n - 1) games.
  void Build(const TRoster& roster);
  // The same for the contestants with these author lines, ids 1..authors.size().
  void Build(const std::vector<std::string>& authors);
  // Game index k (0-based) is Schedule[k + 1].
  const TPairing& Game(int gameIndex) const { return Schedule[gameIndex + 1]; }
  const std::string& Caption(int gameIndex) const { return captions_[gameIndex]; }

  // Indexed 1..GameCount; entry 0 is unused.
  std::array<TPairing, MaxGames + 1> Schedule{};
  std::int32_t GameCount = 0;

 private:
  std::vector<std::string> captions_;
};

}  // namespace zolva
