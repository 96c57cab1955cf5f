/*
 * Writes the ranked standings as comma-separated text, one CRLF-ended row per contestant under a
 * header, and saves it to a path. StandingsCsv only builds the string; SaveStandingsCsv puts it on
 * disk and raises an error if that fails.
 */
#include "zolva/StandingsCsv.h"

#include "zolva/TextFile.h"
#include "zolva/ZolvaApp.h"

namespace zolva {
namespace {

// Quotes a text only if it holds a comma, a quote or a line break, doubling inner quotes: a "b"
// becomes "a ""b""".
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

std::string StandingsCsv(const std::vector<TStanding>& standings, const TRoster& roster) {
  std::string csv = "Rank,ID,Program,Author,Points,Wins,Draws,Losses,Avg ms,Max ms,>" +
                    std::to_string(SlowMoveMs) + " ms\r\n";
  for (const TStanding& s : standings) {
    // Without timed moves the last three columns stay empty, since a 0 would read as a measured
    // time.
    const bool timed = s.TimedMoves > 0;
    csv += std::to_string(s.Rank) + "," + std::to_string(s.Id) + "," +
           Field(roster.FileName(s.Id)) + "," + Field(s.Author) + "," + std::to_string(s.Points) +
           "," + std::to_string(s.Wins) + "," + std::to_string(s.Draws) + "," +
           std::to_string(s.Losses) + "," + (timed ? std::to_string(s.AverageMs) : "") + "," +
           (timed ? std::to_string(s.LongestMs) : "") + "," +
           (timed ? std::to_string(s.SlowMoves) : "") + "\r\n";
  }
  return csv;
}

void SaveStandingsCsv(const std::string& path, const std::vector<TStanding>& standings,
                      const TRoster& roster) {
  // A folder that cannot be reached is named as the file would be.
  const TProgramPathParts parts = SplitProgramPath(path);
  // A bare file name has no folder part to test.
  if (!parts.Dir.empty()) RaiseIfFailed(FolderReachable(parts.Dir), path);
  RaiseIfFailed(ReplaceWhole(path, StandingsCsv(standings, roster)), path);
}

}  // namespace zolva
