#pragma once
// Which games a worker of a parallel run plays. A worker keeps each contestant it has
// played (its sandbox, its copy) for the rest of the run, so every contestant new to a
// worker costs it a start. Each worker is given a share of the contestants whose pairs,
// taken over all the shares, are every pair of the roster; it plays its share's games
// first and only then helps with the others'.
//
// The contestants are dealt into g groups, g the most for which each pair of groups can
// have a worker of its own (g * (g - 1) / 2 workers); a share is two groups. 30
// contestants on 15 workers: shares of 10, 150 starts where any game to any worker would
// come to 450.

#include <set>
#include <vector>

#include "zolva/Schedule.h"

namespace zolva {

// For each of `workers` workers, the contestants (ids 1..contestants) of its share.
std::vector<std::set<int>> WorkerShares(int contestants, int workers);

// The game that a worker which holds `held`, of which it has played `played`, and was given
// `share` plays next, of those not yet given out (`open`, game indices): the first of its
// share's games between contestants it has played, whose sandboxes are ready, while those
// it got ready for a later game still start; else the first of its share's games in
// schedule order; once there are none, the one that needs the fewest contestants new to
// it, the first of those. -1 when `open` is empty. A game played ahead of others waits for
// them to be handed on; its record is kept meanwhile (AheadLog.h), so a stop loses none.
int NextGameFor(const TSchedule& schedule, const std::set<int>& open, const std::set<int>& share,
                const std::set<int>& held, const std::set<int>& played);

// The contestants that a worker holding `held` lacks for the first open game of `share`
// that needs any: what it can get ready while it plays. None once its share is played out,
// where the game it gets next is anyone's guess.
std::vector<int> AheadFor(const TSchedule& schedule, const std::set<int>& open,
                          const std::set<int>& share, const std::set<int>& held);

}  // namespace zolva
