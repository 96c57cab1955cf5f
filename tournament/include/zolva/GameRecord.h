#pragma once
// The lines a finished game leaves in GAMES.LOG and MOVES.LOG, and reading them back:
// a recorded game is checked against its schedule entry and replayed to its result.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "zolva/Match.h"
#include "zolva/Roster.h"
#include "zolva/Schedule.h"

namespace zolva {

constexpr const char* GamesLogFileName = "GAMES.LOG";
constexpr const char* MovesLogFileName = "MOVES.LOG";

// Caption, " - ", result text.
std::string GamesLogLine(const std::string& caption, const std::string& resultText);
// "7. greedy.exe VS solver.exe: 2233441"; nothing after the colon without a move.
std::string MovesLogLine(int gameNumber, const std::string& firstFile,
                         const std::string& secondFile, const std::string& columns);
// The MOVES.LOG line of game index k of the roster's schedule.
std::string MovesLogLine(const TRoster& roster, const TSchedule& schedule, int gameIndex,
                         const std::string& columns);

// The complete lines of a log (each ended by CR LF), without their line ends; an
// unended last line is left out. `kept` is the length of the complete part.
std::vector<std::string> CompleteLines(const std::string& bytes, std::size_t* kept = nullptr);

// The game number a MOVES.LOG line starts with; nullopt when it starts with none.
std::optional<int> RecordedGameNumber(const std::string& movesLine);

// The MOVES.LOG line that starts at `at`, without its CR LF, with `at` moved past it. A file
// name may hold a CR LF, so a line that begins as the schedule's game it names ends at the
// first CR LF after that game's file names, any other line at its first CR LF. nullopt,
// `at` unmoved, when no CR LF ends it.
std::optional<std::string> NextMovesLine(const TRoster& roster, const TSchedule& schedule,
                                         const std::string& bytes, std::size_t& at);

// Game index k as its two log lines give it (the lines without their CR LF): its result,
// its result text and its columns. nullopt with `why` naming what does not fit: a line of
// another game, a result text no game ends with, moves that are not legal or do not end
// as the result says.
std::optional<TGameResult> ReadRecordedGame(const TRoster& roster, const TSchedule& schedule,
                                            int gameIndex, const std::string& gamesLine,
                                            const std::string& movesLine, std::string& why);

// A worker's record of game index k, its three lines without their CR LF: the two log
// lines as ReadRecordedGame reads them, then its move times (at most one a cell).
std::optional<TGameResult> ReadTimedRecord(const TRoster& roster, const TSchedule& schedule,
                                           int gameIndex, const std::vector<std::string>& lines,
                                           std::string& why);

// The GAMES.LOG line alone checked against game index k; nullopt with `why` otherwise.
std::optional<TGameResult> ReadGamesLogLine(const TSchedule& schedule, int gameIndex,
                                            const std::string& gamesLine, std::string& why);

// Records of games played elsewhere (`zolvaref game --record`) that a collect rejects; the
// text names the files and games.
class TRecordsRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TRecordFile {
  std::string Name;   // as the operator gave it, for the messages
  std::string Bytes;  // pairs of lines: a game's GAMES.LOG line, then its MOVES.LOG line
};

// What a set of record files holds for each game of the schedule.
struct TRecordScan {
  // By game index; nullopt for a game without a complete record of its own.
  std::vector<std::optional<TGameResult>> Games;
  // A record cut short (a killed game or copy; never taken as a result), a record that is
  // not its game's, a game recorded twice: each named with its file.
  std::vector<std::string> Problems;
  // The numbers (from 1) of the games without a complete record.
  std::vector<int> Missing() const;
};
TRecordScan ScanRecords(const TRoster& roster, const TSchedule& schedule,
                        const std::vector<TRecordFile>& files);

// Every game of the schedule, in schedule order, from the records. Throws TRecordsRefused
// naming every problem of the scan and the games that are missing.
std::vector<TGameResult> CollectRecords(const TRoster& roster, const TSchedule& schedule,
                                        const std::vector<TRecordFile>& files);

}  // namespace zolva
