#pragma once
// Which games a worker of a parallel run plays. A worker keeps each contestant it has
// played (its sandbox, its copy) for the rest of the run, so every contestant new to a
// worker costs it a start. Each worker is given a share of the contestants whose pairs,
// taken over all the shares, are every pair of the roster; it plays its share's games
// first, of those near the schedule's front, and helps with the others' where there are
// none.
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

// How far past the first game not yet given out a worker may look for one of its share:
// a result is handed on only once every game before it has been, so what a stop request
// loses of the games played beyond (the resume plays them again) stays within that.
int ShareWindow(int workers);

// The game that a worker which holds `held` and was given `share` plays next, of those not
// yet given out (`open`, game indices) and within `window` of the first of them: the first
// of its share's, in schedule order; where there is none, the one that needs the fewest
// contestants new to it, the first of those. -1 when `open` is empty.
int NextGameFor(const TSchedule& schedule, const std::set<int>& open, const std::set<int>& share,
                const std::set<int>& held, int window);

// The contestants that a worker holding `held` lacks for the first open game of `share`
// within `window` that needs any: what it can get ready while it plays. None where there is
// no such game, and the game it gets next is anyone's guess.
std::vector<int> AheadFor(const TSchedule& schedule, const std::set<int>& open,
                          const std::set<int>& share, const std::set<int>& held, int window);

}  // namespace zolva
