#include "zolva/RunRecord.h"

#include <chrono>
#include <filesystem>

#include "zolva/ContestantFolder.h"
#include "zolva/GameRecord.h"
#include "zolva/ResultsTable.h"
#include "zolva/Resume.h"
#include "zolva/Roster.h"
#include "zolva/TextFile.h"
#include "zolva/Tournament.h"

namespace zolva {
namespace {

bool EndsWithExe(const std::string& text) {
  if (text.size() < 4) return false;
  std::string tail = text.substr(text.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".exe";
}

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("-0123456789") == std::string::npos;
}

// "id,author,file" or, after a finished run, "id,author,file,total". The author may hold
// commas, so the file name is taken from the end; a name with a comma cannot be told apart.
std::optional<TRecordedContestant> RosterLine(const std::string& line, int id) {
  const std::string number = std::to_string(id) + ",";
  if (line.compare(0, number.size(), number) != 0) return std::nullopt;
  std::string rest = line.substr(number.size());
  const std::size_t last = rest.find_last_of(',');
  if (last == std::string::npos) return std::nullopt;
  if (!EndsWithExe(rest) && AllDigits(rest.substr(last + 1))) rest.erase(last);
  const std::size_t comma = rest.find_last_of(',');
  if (comma == std::string::npos) return std::nullopt;
  return TRecordedContestant{rest.substr(0, comma), rest.substr(comma + 1)};
}

std::vector<TRecordedContestant> ReadRoster(const std::string& bytes) {
  std::vector<TRecordedContestant> roster;
  const std::vector<std::string> lines = CompleteLines(bytes);
  if (lines.size() > MaxContestants)
    throw TNoRun("COMPETITORS.CSV lists " + std::to_string(lines.size()) +
                 " contestants; a run has at most " + std::to_string(MaxContestants));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::optional<TRecordedContestant> row = RosterLine(lines[i], static_cast<int>(i) + 1);
    if (!row)
      throw TNoRun("COMPETITORS.CSV line " + std::to_string(i + 1) + " is no roster line: \"" +
                   lines[i] + "\"");
    roster.push_back(*row);
  }
  if (roster.empty()) throw TNoRun("COMPETITORS.CSV lists no contestant");
  return roster;
}

// The columns of a MOVES.LOG line of game index k, when the line is that game's and its
// moves are all legal drops; `board` is the position they end in.
std::optional<std::string> ReplayedColumns(const std::vector<TRecordedContestant>& roster,
                                           const TPairing& players, int gameIndex,
                                           const std::string& line, TBoard& board) {
  const std::string prefix = MovesLogLine(gameIndex + 1, roster[players.First - 1].FileName,
                                          roster[players.Second - 1].FileName, "");
  if (line.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  if (line.size() == prefix.size()) return std::string();
  if (line[prefix.size()] != ' ') return std::nullopt;
  const std::string columns = line.substr(prefix.size() + 1);
  board = TBoard{};
  std::uint8_t side = 1;
  for (char c : columns) {
    if (c < '0' || c > '5') return std::nullopt;
    const int row = DropRow(board, c - '0');
    if (row < 0 || EvaluateBoard(board).Outcome != OutcomeNone) return std::nullopt;
    board.At(row, c - '0') = side;
    side = Opponent(side);
  }
  return columns;
}

long long WrittenAt(const std::string& path) {
  std::error_code error;
  const auto time = std::filesystem::last_write_time(path, error);
  if (error) return 0;
  const auto system = std::chrono::file_clock::to_sys(time);
  return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

std::string LastPart(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ReadGames(TRunRecord& run, const std::string& gamesLog,
               const std::optional<std::string>& movesLog) {
  std::vector<std::string> authors;
  for (const TRecordedContestant& c : run.Contestants) authors.push_back(c.Author);
  TSchedule schedule;
  schedule.Build(authors);
  run.GameCount = schedule.GameCount;
  std::vector<std::string> games = CompleteLines(gamesLog);
  // Both logs begin with an empty line.
  if (!games.empty() && games.front().empty()) games.erase(games.begin());
  std::vector<std::string> moves;
  if (movesLog) {
    moves = CompleteLines(*movesLog);
    if (!moves.empty() && moves.front().empty()) moves.erase(moves.begin());
  }
  int withoutReplay = 0;
  for (std::size_t k = 0; k < games.size(); ++k) {
    const int index = static_cast<int>(k);
    if (index >= schedule.GameCount) {
      run.Problems.push_back(
          "GAMES.LOG holds more lines than the schedule has games; the rest "
          "are left out");
      break;
    }
    std::string why;
    std::optional<TGameResult> result = ReadGamesLogLine(schedule, index, games[k], why);
    if (!result) {
      run.Problems.push_back(why + "; it and the games after it are left out");
      break;
    }
    TRecordedGame game{schedule.Game(index), schedule.Caption(index), *result, false, {}};
    TBoard board;
    std::optional<std::string> columns;
    if (k < moves.size())
      columns = ReplayedColumns(run.Contestants, game.Players, index, moves[k], board);
    if (columns) {
      game.Result.Columns = *columns;
      game.Replayable = true;
      if (result->Result != OutcomeDraw) game.WinningCells = WinningCells(board);
    } else {
      ++withoutReplay;
    }
    run.Games.push_back(std::move(game));
  }
  if (!movesLog)
    run.NoReplay =
        "The folder has no MOVES.LOG, so the games cannot be replayed; their "
        "results are those of GAMES.LOG.";
  else if (withoutReplay > 0)
    run.NoReplay =
        std::to_string(withoutReplay) + (withoutReplay == 1 ? " game has" : " games have") +
        " no replay: MOVES.LOG holds no line that fits " + (withoutReplay == 1 ? "it." : "them.");
}

}  // namespace

std::vector<int> WinningCells(const TBoard& board) {
  const TEvaluation evaluation = EvaluateBoard(board);
  std::vector<int> cells;
  if (evaluation.Outcome != 1 && evaluation.Outcome != 2) return cells;
  const TWinLine& line = evaluation.WinLine;
  int row = line.StartRow;
  int col = line.StartCol;
  while (row >= 0 && row < BoardRows && col >= 0 && col < BoardCols &&
         board.At(row, col) == evaluation.Outcome) {
    cells.push_back(row * BoardCols + col);
    row += line.RowStep;
    col += line.ColStep;
  }
  return cells;
}

TRunRecord ReadRunRecord(const std::string& folder) {
  const std::string path = WithTrailingSeparator(folder);
  const TRunFiles files = ReadRunFiles(path);
  if (!files.Unreadable.empty()) throw TNoRun(files.Unreadable);
  if (!files.Competitors)
    throw TNoRun("there is no run to report on: the folder has no COMPETITORS.CSV");
  if (!files.GamesLog)
    throw TNoRun(
        "there is no run to report on: the folder has no GAMES.LOG (no tournament "
        "was started)");
  TRunRecord run;
  run.FolderName = LastPart(folder);
  run.Contestants = ReadRoster(*files.Competitors);
  ReadGames(run, *files.GamesLog, files.MovesLog);
  run.LoggedAt = WrittenAt(path + GamesLogFileName);
  const AnswerFile results = ReadAnswer(path + ResultsFileName, 1);
  run.Finished = static_cast<int>(run.Games.size()) == run.GameCount &&
                 results.Kind == AnswerKind::Read && run.Problems.empty();
  return run;
}

}  // namespace zolva
