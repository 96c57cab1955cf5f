#include "zolva/Resume.h"

#include <sstream>

#include "zolva/GameRecord.h"
#include "zolva/TextFile.h"

namespace zolva {
namespace {

// The run's files sit where contestants write too: a link, a FIFO or an endless file at
// one of the names must neither hang nor flood the resume.
constexpr std::size_t RunFileLimit = std::size_t{64} << 20;

std::optional<std::string> ReadWhole(const std::string& path, std::string& unreadable) {
  const AnswerFile file = ReadAnswer(path, RunFileLimit + 1);
  if (file.Kind == AnswerKind::Missing) return std::nullopt;
  std::string problem;
  const std::string name = path.substr(path.find_last_of('/') + 1);
  if (file.Kind == AnswerKind::NotAFile)
    problem = name + " is not a plain file";
  else if (!file.Status)
    problem = name + ": " + file.Status.Message();
  else if (file.Bytes.size() > RunFileLimit)
    problem = name + " is too large for a run's file";
  if (problem.empty()) return file.Bytes;
  if (unreadable.empty()) unreadable = problem;
  return std::nullopt;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string RosterLine(const TRoster& roster, int id) {
  return std::to_string(id) + "," + roster.Author(id) + "," + roster.FileName(id);
}

// `line` is `withoutTotals` and "," and a number, as a finished run writes it.
bool IsTotalsLine(const std::string& line, const std::string& withoutTotals) {
  if (line.size() <= withoutTotals.size() + 1 ||
      line.compare(0, withoutTotals.size(), withoutTotals) != 0 ||
      line[withoutTotals.size()] != ',')
    return false;
  return line.find_first_not_of("-0123456789", withoutTotals.size() + 1) == std::string::npos;
}

// What a line of the run's COMPETITORS.CSV says that the roster does not.
std::string RosterDifference(const TRoster& roster, int id, const std::string& line) {
  const auto listed = [&](const std::string& text) -> std::optional<TCompetitorsLine> {
    auto read = ReadCompetitorsLine(text, roster.FileName(id));
    if (read && read->Id != std::to_string(id)) read.reset();
    return read;
  };
  const auto sameFile = [&](const std::string& text) { return listed(text).has_value(); };
  // A finished run's line ends in its total.
  const std::size_t comma = line.find_last_of(',');
  if (!sameFile(line) && comma != std::string::npos &&
      line.find_first_not_of("-0123456789", comma + 1) == std::string::npos &&
      sameFile(line.substr(0, comma)))
    return RosterDifference(roster, id, line.substr(0, comma));
  if (const auto same = listed(line)) {
    const std::string& author = same->Author;
    return "contestant " + std::to_string(id) + " (" + roster.FileName(id) +
           ") now gives the author " + Quoted(roster.Author(id)) + ", the run's was " +
           Quoted(author);
  }
  return "contestant " + std::to_string(id) + " is now " + roster.FileName(id) + " (" +
         Quoted(roster.Author(id)) + "), the run's COMPETITORS.CSV line reads " + Quoted(line);
}

void CheckRoster(const TRoster& roster, const std::optional<std::string>& competitors) {
  if (!competitors)
    throw TResumeRefused("there is no run to resume: the folder has no COMPETITORS.CSV");
  if (*competitors == roster.CompetitorsText(false)) return;
  std::size_t kept = 0;
  const std::vector<std::string> lines = CompleteLines(*competitors, &kept);
  const int count = roster.Count();
  const int listed = static_cast<int>(lines.size());
  bool finished = count > 0 && listed == count && kept == competitors->size();
  for (int id = 1; finished && id <= count; ++id)
    finished = IsTotalsLine(lines[id - 1], RosterLine(roster, id));
  if (finished)
    throw TResumeRefused(
        "the run in this folder is finished: its COMPETITORS.CSV holds the final totals", true);
  for (int id = 1; id <= count && id <= listed; ++id)
    if (lines[id - 1] != RosterLine(roster, id) &&
        !IsTotalsLine(lines[id - 1], RosterLine(roster, id)))
      throw TResumeRefused("the roster differs from the run's: " +
                           RosterDifference(roster, id, lines[id - 1]));
  if (listed != count)
    throw TResumeRefused("the roster has " + std::to_string(count) +
                         " contestants, the run's COMPETITORS.CSV " + std::to_string(listed));
  throw TResumeRefused("the run's COMPETITORS.CSV has more than the roster's lines");
}

}  // namespace

TRunFiles ReadRunFiles(const std::string& folder) {
  TRunFiles files;
  files.Competitors = ReadWhole(folder + CompetitorsFileName, files.Unreadable);
  files.GamesLog = ReadWhole(folder + GamesLogFileName, files.Unreadable);
  files.MovesLog = ReadWhole(folder + MovesLogFileName, files.Unreadable);
  return files;
}

TResumePlan PlanResume(const TRoster& roster, const TSchedule& schedule, const TRunFiles& files) {
  if (!files.Unreadable.empty()) throw TResumeRefused(files.Unreadable);
  CheckRoster(roster, files.Competitors);
  TResumePlan plan;
  if (!files.GamesLog) return plan;
  std::size_t gamesKept = 0, movesKept = 0;
  std::vector<std::string> games = CompleteLines(*files.GamesLog, &gamesKept);
  if (games.empty() || !games[0].empty())
    throw TResumeRefused("GAMES.LOG does not begin with the empty line a run starts it with");
  games.erase(games.begin());
  if (static_cast<int>(games.size()) > schedule.GameCount)
    throw TResumeRefused("GAMES.LOG holds " + std::to_string(games.size()) +
                         " games, the schedule only " + std::to_string(schedule.GameCount));
  std::vector<std::string> moves;
  if (files.MovesLog) moves = CompleteLines(*files.MovesLog, &movesKept);
  // MOVES.LOG is made after GAMES.LOG, so with no game logged it may be missing or
  // still an earlier run's: it is made anew then.
  if (games.empty()) return plan;
  if (moves.empty() || !moves[0].empty())
    throw TResumeRefused("MOVES.LOG does not begin with the empty line a run starts it with");
  moves.erase(moves.begin());
  // Each game's MOVES.LOG line follows its GAMES.LOG line, so the logs differ by at
  // most that one line.
  if (moves.size() > games.size() || games.size() > moves.size() + 1)
    throw TResumeRefused("GAMES.LOG holds " + std::to_string(games.size()) +
                         " games but MOVES.LOG " + std::to_string(moves.size()) +
                         ": they are not of one run");
  std::string why;
  if (games.size() > moves.size() &&
      !ReadGamesLogLine(schedule, static_cast<int>(moves.size()), games.back(), why))
    throw TResumeRefused(why);
  for (std::size_t k = 0; k < moves.size(); ++k) {
    std::optional<TGameResult> game =
        ReadRecordedGame(roster, schedule, static_cast<int>(k), games[k], moves[k], why);
    if (!game) throw TResumeRefused(why);
    plan.Done.push_back(std::move(*game));
  }
  // Keep the empty first line and the paired games; anything after them is played again.
  plan.GamesLogKept = 2;
  for (std::size_t k = 0; k < moves.size(); ++k) plan.GamesLogKept += games[k].size() + 2;
  plan.MovesLogKept = movesKept;
  return plan;
}

}  // namespace zolva
