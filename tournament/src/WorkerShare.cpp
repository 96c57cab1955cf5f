/*
 * Divides the contestants into overlapping shares, one per worker, and picks a worker's next open
 * game so that it needs few contestants the worker does not hold yet. With at least one worker,
 * every two contestants meet in some share, so each pairing has a worker it suits. NextGameFor
 * chooses the game to play now, while AheadFor names the contestants still lacking for a game
 * within the share. No state is kept between calls.
 */
#include "zolva/WorkerShare.h"

#include <algorithm>

namespace zolva {

std::vector<std::set<int>> WorkerShares(int contestants, int workers) {
  // Ends at the most groups whose g * (g - 1) / 2 pairs the workers can cover: 3 workers give 3
  // groups, and so do 5, since 4 groups need 6.
  int groups = 1;
  while (groups < contestants && (groups + 1) * groups / 2 <= workers) ++groups;
  std::vector<std::set<int>> pairs;
  for (int a = 0; a < groups; ++a)
    for (int b = a + 1; b < groups; ++b) {
      pairs.emplace_back();
      // Dealt in turn, so the groups differ in size by one at most.
      for (int id = 1; id <= contestants; ++id)
        if ((id - 1) % groups == a || (id - 1) % groups == b) pairs.back().insert(id);
    }
  if (pairs.empty()) {  // one group: one share of everyone
    pairs.emplace_back();
    for (int id = 1; id <= contestants; ++id) pairs.back().insert(id);
  }
  std::vector<std::set<int>> shares;
  for (int w = 0; w < workers; ++w) shares.push_back(pairs[static_cast<std::size_t>(w) % pairs.size()]);
  return shares;
}

int NextGameFor(const TSchedule& schedule, const std::set<int>& open, const std::set<int>& share,
                const std::set<int>& held, const std::set<int>& played) {
  const auto inShare = [&share](const TPairing& game) {
    return share.count(game.First) && share.count(game.Second);
  };
  for (const int gameIndex : open) {
    const TPairing& game = schedule.Game(gameIndex);
    if (inShare(game) && played.count(game.First) && played.count(game.Second)) return gameIndex;
  }
  int best = -1;
  int bestNew = 3;
  // Ties go to the lowest game index. At most 2 contestants are fresh, so any game beats the
  // starting 3, and -1 means that nothing is open.
  for (const int gameIndex : open) {
    const TPairing& game = schedule.Game(gameIndex);
    if (inShare(game)) return gameIndex;
    const int fresh = (held.count(game.First) ? 0 : 1) + (held.count(game.Second) ? 0 : 1);
    if (fresh < bestNew) {
      best = gameIndex;
      bestNew = fresh;
    }
  }
  return best;
}

std::vector<int> AheadFor(const TSchedule& schedule, const std::set<int>& open,
                          const std::set<int>& share, const std::set<int>& held) {
  for (const int gameIndex : open) {
    const TPairing& game = schedule.Game(gameIndex);
    if (!share.count(game.First) || !share.count(game.Second)) continue;
    std::vector<int> lacking;
    for (const int id : {game.First, game.Second})
      if (!held.count(id)) lacking.push_back(id);
    if (!lacking.empty()) return lacking;
  }
  return {};
}

}  // namespace zolva
