/*
 * Rebuilds a tournament from the files in its folder, for a report. ReadRunRecord needs
 * COMPETITORS.CSV and GAMES.LOG and throws TNoRun without them. The roster gives the authors, from
 * which ReadGames builds the schedule; each GAMES.LOG line is then read as the scheduled game at
 * its place. MOVES.LOG is optional and only adds replays, each one played through on a board
 * before it is accepted.
 */
#include "zolva/RunRecord.h"

#include <chrono>
#include <filesystem>

#include "zolva/ContestantFolder.h"
#include "zolva/GameRecord.h"
#include "zolva/ListedRoster.h"
#include "zolva/ResultsTable.h"
#include "zolva/Resume.h"
#include "zolva/Roster.h"
#include "zolva/TextFile.h"
#include "zolva/Tournament.h"

namespace zolva {
namespace {

// The roster as COMPETITORS.CSV lists it, read as every step that needs a run's roster
// reads it: where the programs are still in the folder, their names tell where each line's
// author ends, commas and all.
std::vector<TRecordedContestant> ReadRoster(const std::string& folder, const std::string& bytes) {
  TRoster listed;
  try {
    LoadListedRoster(listed, folder, bytes);
  } catch (const TListedRosterRefused& refused) {
    // Callers thus meet one exception type for a roster that is refused and for files that are
    // missing.
    throw TNoRun(refused.what());
  }
  std::vector<TRecordedContestant> roster;
  for (int id = 1; id <= listed.Count(); ++id)
    roster.push_back({listed.Author(id), listed.FileName(id)});
  return roster;
}

// The columns of a MOVES.LOG line of game index k, when the line is that game's and its
// moves are all legal drops; `board` is the position they end in.
std::optional<std::string> ReplayedColumns(const std::vector<TRecordedContestant>& roster,
                                           const TPairing& players, int gameIndex,
                                           const std::string& line, TBoard& board) {
  // Made by the same function with no moves, so the comparison covers the game's number and both
  // file names.
  const std::string prefix = MovesLogLine(gameIndex + 1, roster[players.First - 1].FileName,
                                          roster[players.Second - 1].FileName, "");
  if (line.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  // A line that ends after the names is a game without moves: it yields an empty text, which
  // differs from the nullopt of a line that does not fit.
  if (line.size() == prefix.size()) return std::string();
  if (line[prefix.size()] != ' ') return std::nullopt;
  const std::string columns = line.substr(prefix.size() + 1);
  board = TBoard{};
  // Side 1 is the contestant listed as First and the sides alternate: "012" puts side 1 in column
  // 0, its opponent in column 1 and side 1 in column 2.
  std::uint8_t side = 1;
  for (char c : columns) {
    if (c < '0' || c > '5') return std::nullopt;
    const int row = DropRow(board, c - '0');
    // The board is judged before the piece is placed, so the move that ends a game passes and any
    // move after it rejects the line.
    if (row < 0 || EvaluateBoard(board).Outcome != OutcomeNone) return std::nullopt;
    board.At(row, c - '0') = side;
    side = Opponent(side);
  }
  return columns;
}

// Seconds since the system clock's epoch, or 0 when the file's time cannot be read.
long long WrittenAt(const std::string& path) {
  std::error_code error;
  const auto time = std::filesystem::last_write_time(path, error);
  if (error) return 0;
  const auto system = std::chrono::file_clock::to_sys(time);
  return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

// Trailing separators go first, or nothing would be left after the last one: "runs/may/" gives
// "may". A lone "/" gives an empty name.
std::string LastPart(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Fills GameCount, Games, Problems and NoReplay; Contestants must be set before, since their
// authors shape the schedule. Reading stops at the first bad GAMES.LOG line, because a line's
// place decides which game it is. A bad MOVES.LOG line costs only that game its replay.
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
      // The replayed board supplies the cells, while the result itself stays that of GAMES.LOG.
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

// Walks from the start of the winning line while the cells belong to the winner, so a line longer
// than needed is returned whole. Cells are numbered row by row, row * BoardCols + col; without a
// winner the list is empty.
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
  run.Contestants = ReadRoster(path, *files.Competitors);
  ReadGames(run, *files.GamesLog, files.MovesLog);
  run.LoggedAt = WrittenAt(path + GamesLogFileName);
  // Only whether the file can be read matters here, so one byte is enough as the limit.
  const AnswerFile results = ReadAnswer(path + ResultsFileName, 1);
  // A run counts as finished only when every scheduled game was read, nothing was left out and the
  // results file is there.
  run.Finished = static_cast<int>(run.Games.size()) == run.GameCount &&
                 results.Kind == AnswerKind::Read && run.Problems.empty();
  return run;
}

}  // namespace zolva
