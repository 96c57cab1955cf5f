#pragma once
// The ranked standings as a CSV file of its own, for publishing: the three files of a run
// keep their fixed layout, so the ranking goes here. Unlike them, a field with a comma, a
// quote or a line break is quoted (RFC 4180), since this file is meant for spreadsheets.

#include <string>
#include <vector>

#include "zolva/Roster.h"
#include "zolva/Standings.h"

namespace zolva {

// A header line, then one line per contestant in the order given, CR LF after each:
// Rank,ID,Program,Author,Points,Wins,Draws,Losses,Avg ms,Max ms,>2000 ms. The times
// are empty for a contestant none of whose moves was timed.
std::string StandingsCsv(const std::vector<TStanding>& standings, const TRoster& roster);

// Writes StandingsCsv to `path` whole (a new file renamed over the old one), making its
// folder the current one; throws TInOutError naming `path` on a failed step.
void SaveStandingsCsv(const std::string& path, const std::vector<TStanding>& standings,
                      const TRoster& roster);

}  // namespace zolva
