/*
 * Formats durations as clock text and estimates the time left from the average game so far.
 */
#include "zolva/Progress.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace zolva {

// 3725 seconds give "1:02:05" and 65 give "1:05"; negative times count as 0.
std::string ClockText(std::chrono::seconds time) {
  const long long total = std::max<long long>(time.count(), 0);
  const long long hours = total / 3600, minutes = total / 60 % 60, seconds = total % 60;
  std::ostringstream text;
  text << std::setfill('0');
  if (hours > 0) {
    text << hours << ':' << std::setw(2) << minutes;
  } else {
    text << minutes;
  }
  text << ':' << std::setw(2) << seconds;
  return text.str();
}

std::optional<std::chrono::milliseconds> TimeLeft(int played, int remaining,
                                                  std::chrono::milliseconds elapsed) {
  if (played <= 0 || remaining <= 0) return std::nullopt;
  // Multiplying before dividing keeps precision: 4 games in 10000 ms with 6 remaining give 15000.
  return elapsed * remaining / played;
}

}  // namespace zolva
