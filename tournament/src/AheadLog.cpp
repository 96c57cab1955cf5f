/*
 * Stores finished game records in one log of the run's folder and turns them back into results
 * keyed by game index. Reading takes three lines at a time and stops at the first record that does
 * not fit the schedule or roster, keeping those before it.
 */
#include "zolva/AheadLog.h"

#include <vector>

#include "zolva/GameRecord.h"
#include "zolva/TextFile.h"

namespace zolva {

// `folder` must end with its separator, since the file name is joined straight on.
bool AppendAheadRecord(const std::string& folder, const std::string& record) {
  const std::string path = folder + AheadLogFileName;
  if (AppendWhole(path, record)) return true;
  return static_cast<bool>(CreateNew(path, record));
}

std::map<int, TGameResult> ReadAheadLog(const TRoster& roster, const TSchedule& schedule,
                                        const std::string& bytes, int from) {
  std::map<int, TGameResult> games;
  const std::vector<std::string> lines = CompleteLines(bytes);
  for (std::size_t at = 0; at + 3 <= lines.size(); at += 3) {
    const std::optional<int> number = RecordedGameNumber(lines[at + 1]);
    if (!number || *number < 1 || *number > schedule.GameCount) break;
    std::string why;
    std::optional<TGameResult> result = ReadTimedRecord(
        roster, schedule, *number - 1, {lines.begin() + at, lines.begin() + at + 3}, why);
    if (!result) break;
    // Records number games from 1, the map from 0: with `from` 4, game 5 is kept under key 4 and
    // game 4 is dropped.
    if (*number - 1 >= from) games.emplace(*number - 1, std::move(*result));
  }
  return games;
}

std::map<int, TGameResult> ReadAheadLogFile(const TRoster& roster, const TSchedule& schedule,
                                            const std::string& folder, int from) {
  const AnswerFile file = ReadAnswer(folder + AheadLogFileName, AheadLogLimit);
  if (file.Kind != AnswerKind::Read) return {};
  return ReadAheadLog(roster, schedule, file.Bytes, from);
}

void RemoveAheadLog(const std::string& folder) { DeleteFileIfPresent(folder + AheadLogFileName); }

}  // namespace zolva
