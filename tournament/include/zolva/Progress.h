#pragma once
// How far a run has come, as both front ends show it: the clock texts and the estimate of
// the time left from the games played so far.

#include <chrono>
#include <optional>
#include <string>

namespace zolva {

// "m:ss", or "h:mm:ss" from an hour on.
std::string ClockText(std::chrono::seconds time);

// `remaining` more games at the pace of the `played` ones that took `elapsed`; nullopt
// before the first game and after the last.
std::optional<std::chrono::milliseconds> TimeLeft(int played, int remaining,
                                                  std::chrono::milliseconds elapsed);

}  // namespace zolva
