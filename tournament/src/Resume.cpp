#include "zolva/Resume.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

#include "zolva/GameRecord.h"
#include "zolva/TextFile.h"

namespace zolva {
namespace {

// The run's files sit where contestants write too: a link, a FIFO or an endless file at
// one of the names must neither hang nor flood the resume.
constexpr std::size_t RunFileLimit = std::size_t{64} << 20;

// A missing file gives nothing and no problem, since some of the files may rightly be absent.
// Other failures also fill `unreadable`, where the first problem found stays.
std::optional<std::string> ReadWhole(const std::string& path, std::string& unreadable) {
  // One byte above the limit is asked for, so that a file of exactly the limit can be told from a
  // longer one.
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
  // At least one character must follow the comma. With "1,A,B" as the start, "1,A,B,7" passes,
  // while "1,A,B," and "1,A,B" do not.
  if (line.size() <= withoutTotals.size() + 1 ||
      line.compare(0, withoutTotals.size(), withoutTotals) != 0 ||
      line[withoutTotals.size()] != ',')
    return false;
  return line.find_first_not_of("-0123456789", withoutTotals.size() + 1) == std::string::npos;
}

// What a line of the run's COMPETITORS.CSV says that the roster does not.
std::string RosterDifference(const TRoster& roster, int id, const std::string& line) {
  const auto listed = [&](const std::string& text) -> std::optional<TCompetitorsLine> {
    return ReadCompetitorsLine(text, id, roster.FileName(id));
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

// Refuses the run's COMPETITORS.CSV, whose first lines are the roster's, saying why it is not
// the file of a run that has not ended; `read` is the length of those lines.
[[noreturn]] void RefuseRunOfTheRoster(const std::vector<TCompetitorsLine>& lines,
                                       const std::string& bytes, std::size_t read) {
  const int count = static_cast<int>(lines.size());
  const std::size_t more = CompleteLines(bytes.substr(read)).size();
  if (more > 0)
    throw TResumeRefused("the roster has " + std::to_string(count) +
                         " contestants, the run's COMPETITORS.CSV " + std::to_string(count + more));
  if (read != bytes.size()) {
    constexpr std::size_t Shown = 40;
    throw TResumeRefused("the run's COMPETITORS.CSV goes on after its last line with " +
                         Quoted(bytes.substr(read, Shown)) +
                         (bytes.size() - read > Shown ? "..." : ""));
  }
  int totals = 0;
  for (const TCompetitorsLine& line : lines) totals += line.Total.has_value();
  if (totals == count)
    throw TResumeRefused(
        "the run in this folder is finished: its COMPETITORS.CSV holds the final totals", true);
  throw TResumeRefused("the run's COMPETITORS.CSV has totals on " + std::to_string(totals) +
                       " of its " + std::to_string(count) +
                       " lines: a run writes them on every line when it ends, before on none");
}

void CheckRoster(const TRoster& roster, const std::optional<std::string>& competitors) {
  if (!competitors)
    throw TResumeRefused("there is no run to resume: the folder has no COMPETITORS.CSV");
  if (*competitors == roster.CompetitorsText(false)) return;
  const int count = roster.Count();
  std::vector<std::string> names;
  for (int id = 1; id <= count; ++id) names.push_back(roster.FileName(id));
  std::size_t read = 0;
  const std::vector<TCompetitorsLine> run = ReadCompetitors(*competitors, names, &read);
  bool sameRoster = static_cast<int>(run.size()) == count;
  for (int id = 1; sameRoster && id <= count; ++id)
    sameRoster =
        run[id - 1].FileName == roster.FileName(id) && run[id - 1].Author == roster.Author(id);
  if (sameRoster) RefuseRunOfTheRoster(run, *competitors, read);
  // Another roster: the first line that differs says how.
  const std::vector<std::string> lines = CompleteLines(*competitors);
  const int listed = static_cast<int>(lines.size());
  for (int id = 1; id <= count && id <= listed; ++id)
    if (lines[id - 1] != RosterLine(roster, id) &&
        !IsTotalsLine(lines[id - 1], RosterLine(roster, id)))
      throw TResumeRefused("the roster differs from the run's: " +
                           RosterDifference(roster, id, lines[id - 1]));
  if (listed != count)
    throw TResumeRefused("the roster has " + std::to_string(count) +
                         " contestants, the run's COMPETITORS.CSV " + std::to_string(listed));
  throw TResumeRefused("the run's COMPETITORS.CSV is not a file of this roster");
}

// A total as SaveCompetitors writes it: a whole number that fits its type.
std::optional<std::int32_t> ReadTotal(const std::string& text) {
  const std::size_t digits = text.rfind('-', 0) == 0 ? 1 : 0;
  if (text.size() <= digits || text.size() > digits + 10 ||
      text.find_first_not_of("0123456789", digits) != std::string::npos)
    return std::nullopt;
  const long long total = std::stoll(text);
  if (total < INT32_MIN || total > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(total);
}

// Line `id` of COMPETITORS.CSV at `at`, its file name one of `fileNames` from `next` on;
// both move past it.
std::optional<TCompetitorsLine> CompetitorsLineAt(const std::string& bytes, std::size_t& at, int id,
                                                  const std::vector<std::string>& fileNames,
                                                  std::size_t& next) {
  const std::string number = std::to_string(id) + ",";
  if (bytes.compare(at, number.size(), number) != 0) return std::nullopt;
  const std::size_t authorStart = at + number.size();
  // An author line holds no line feed, so the file name starts before the first.
  const std::size_t authorEnd = std::min(bytes.find('\n', authorStart), bytes.size());
  for (std::size_t i = next; i < fileNames.size(); ++i) {
    const std::string& name = fileNames[i];
    for (std::size_t comma = bytes.find(',', authorStart); comma < authorEnd;
         comma = bytes.find(',', comma + 1)) {
      std::size_t end = comma + 1;
      if (bytes.compare(end, name.size(), name) != 0) continue;
      end += name.size();
      std::optional<std::int32_t> total;
      if (bytes.compare(end, 1, ",") == 0) {
        const std::size_t lineEnd = bytes.find("\r\n", end);
        if (lineEnd == std::string::npos) continue;
        total = ReadTotal(bytes.substr(end + 1, lineEnd - end - 1));
        if (!total) continue;
        end = lineEnd;
      }
      if (bytes.compare(end, 2, "\r\n") != 0) continue;
      at = end + 2;
      next = i + 1;
      return TCompetitorsLine{id, bytes.substr(authorStart, comma - authorStart), name, total};
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<TCompetitorsLine> ReadCompetitors(const std::string& bytes,
                                              const std::vector<std::string>& fileNames,
                                              std::size_t* kept) {
  std::vector<TCompetitorsLine> lines;
  std::size_t at = 0, next = 0;
  while (auto line =
             CompetitorsLineAt(bytes, at, static_cast<int>(lines.size()) + 1, fileNames, next))
    lines.push_back(std::move(*line));
  if (kept) *kept = at;
  return lines;
}

std::optional<TCompetitorsLine> ReadCompetitorsLine(const std::string& line, int id,
                                                    const std::string& fileName) {
  const std::string bytes = line + "\r\n";
  std::size_t at = 0, next = 0;
  auto read = CompetitorsLineAt(bytes, at, id, {fileName}, next);
  if (at != bytes.size()) return std::nullopt;
  return read;
}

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
  if (files.MovesLog)
    for (std::size_t at = 0; auto line = NextMovesLine(roster, schedule, *files.MovesLog, at);
         movesKept = at)
      moves.push_back(std::move(*line));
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
