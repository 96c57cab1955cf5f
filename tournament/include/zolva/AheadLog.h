#pragma once
// AHEAD.LOG: the records of games that workers played ahead of GAMES.LOG. A result is
// written to GAMES.LOG only once every game before it has been, so with games at once a
// game played ahead waits; its record goes here meanwhile, and a resumed run takes it from
// here instead of playing it again. The file goes once the run is finished, and when a new
// run starts.
//
// Each record is three lines, each ended by CR LF: the game's GAMES.LOG line, its MOVES.LOG
// line (which names the game's number) and its move times, as a worker reports them.

#include <map>
#include <string>

#include "zolva/Match.h"
#include "zolva/Roster.h"
#include "zolva/Schedule.h"

namespace zolva {

inline constexpr const char* AheadLogFileName = "AHEAD.LOG";

// The most of the file that is read: a record is about two hundred bytes, a run 870 games.
inline constexpr std::size_t AheadLogLimit = std::size_t{4} << 20;

// Appends one record to the folder's AHEAD.LOG, making the file where there is none; false
// when it could not be written (the game is then played again after a stop, as it would
// have been without the file).
bool AppendAheadRecord(const std::string& folder, const std::string& record);

// The games from game index `from` on that the records in `bytes` hold, each checked
// against its schedule entry like a log line; reading stops at the first record that is
// not one, and of two records of a game the first counts.
std::map<int, TGameResult> ReadAheadLog(const TRoster& roster, const TSchedule& schedule,
                                        const std::string& bytes, int from);

// The records in the folder's AHEAD.LOG, read as ReadAheadLog does; none where there is
// no such file.
std::map<int, TGameResult> ReadAheadLogFile(const TRoster& roster, const TSchedule& schedule,
                                            const std::string& folder, int from);

void RemoveAheadLog(const std::string& folder);

}  // namespace zolva
