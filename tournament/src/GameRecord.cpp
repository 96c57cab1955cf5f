#include "zolva/GameRecord.h"

#include <cctype>

namespace zolva {
namespace {

const std::string LineEnd = "\r\n";

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// "Player 1 won." / "Player 2 won." / "Draw." / "Player p lost: " and a reason.
std::optional<TGameResult> ParseResultText(const std::string& text) {
  if (text == "Draw.") return TGameResult{OutcomeDraw, text, {}, {}};
  for (std::uint8_t side = 1; side <= 2; ++side) {
    if (text == OutcomeText(side)) return TGameResult{side, text, {}, {}};
    const std::string lost = LossText(side, "");
    if (StartsWith(text, lost) && text.size() > lost.size())
      return TGameResult{Opponent(side), text, {}, {}};
  }
  return std::nullopt;
}

// Whether the columns, dropped in turn from the empty board, end the way `result` says:
// a win or a draw on the last move and not before, or a loss by the side to move.
bool EndsAsRecorded(const std::string& columns, const TGameResult& result, std::string& why) {
  TBoard board;
  std::uint8_t side = 1;
  TOutcome outcome = OutcomeNone;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (outcome != OutcomeNone) {
      why = "its moves go on after move " + std::to_string(i) + " ended the game";
      return false;
    }
    const int col = columns[i] - '0';
    int row = BoardRows - 1;
    while (row >= 0 && board.At(row, col) != 0) --row;
    if (row < 0) {
      why = "its move " + std::to_string(i + 1) + " drops into the full column " +
            std::to_string(col);
      return false;
    }
    board.At(row, col) = side;
    outcome = EvaluateBoard(board).Outcome;
    side = Opponent(side);
  }
  const bool lostByQuery = result.Text.find(" lost: ") != std::string::npos;
  const TOutcome expected = lostByQuery ? OutcomeNone : result.Result;
  const bool endsRight = outcome == expected && (!lostByQuery || Opponent(side) == result.Result);
  if (!endsRight) why = "its moves do not end as GAMES.LOG says (" + Quoted(result.Text) + ")";
  return endsRight;
}

}  // namespace

std::string GamesLogLine(const std::string& caption, const std::string& resultText) {
  return caption + " - " + resultText;
}

std::string MovesLogLine(int gameNumber, const std::string& firstFile,
                         const std::string& secondFile, const std::string& columns) {
  std::string line = std::to_string(gameNumber) + ". " + firstFile + " VS " + secondFile + ":";
  if (!columns.empty()) line += " " + columns;
  return line;
}

std::string MovesLogLine(const TRoster& roster, const TSchedule& schedule, int gameIndex,
                         const std::string& columns) {
  const TPairing& game = schedule.Game(gameIndex);
  return MovesLogLine(gameIndex + 1, roster.FileName(game.First), roster.FileName(game.Second),
                      columns);
}

std::vector<std::string> CompleteLines(const std::string& bytes, std::size_t* kept) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find(LineEnd, start)) != std::string::npos;
       start = end + LineEnd.size())
    lines.push_back(bytes.substr(start, end - start));
  if (kept) *kept = start;
  return lines;
}

std::optional<int> RecordedGameNumber(const std::string& movesLine) {
  std::size_t digits = 0;
  while (digits < movesLine.size() && digits < 9 &&
         std::isdigit(static_cast<unsigned char>(movesLine[digits])))
    ++digits;
  if (digits == 0 || movesLine[0] == '0' || movesLine.compare(digits, 2, ". ") != 0)
    return std::nullopt;
  return std::stoi(movesLine.substr(0, digits));
}

std::optional<TGameResult> ReadGamesLogLine(const TSchedule& schedule, int gameIndex,
                                            const std::string& gamesLine, std::string& why) {
  const std::string number = "game " + std::to_string(gameIndex + 1);
  const std::string prefix = GamesLogLine(schedule.Caption(gameIndex), "");
  if (!StartsWith(gamesLine, prefix)) {
    why = "the GAMES.LOG line of " + number + " is not " + Quoted(schedule.Caption(gameIndex)) +
          " but " + Quoted(gamesLine);
    return std::nullopt;
  }
  std::optional<TGameResult> result = ParseResultText(gamesLine.substr(prefix.size()));
  if (!result)
    why =
        "the GAMES.LOG line of " + number + " has no result a game ends with: " + Quoted(gamesLine);
  return result;
}

std::optional<TGameResult> ReadRecordedGame(const TRoster& roster, const TSchedule& schedule,
                                            int gameIndex, const std::string& gamesLine,
                                            const std::string& movesLine, std::string& why) {
  std::optional<TGameResult> result = ReadGamesLogLine(schedule, gameIndex, gamesLine, why);
  if (!result) return std::nullopt;
  const std::string number = "game " + std::to_string(gameIndex + 1);
  const std::string prefix = MovesLogLine(roster, schedule, gameIndex, "");
  std::string columns;
  bool fits = StartsWith(movesLine, prefix);
  if (fits && movesLine.size() > prefix.size()) {
    columns = movesLine.substr(prefix.size() + 1);
    fits = movesLine[prefix.size()] == ' ' && !columns.empty() &&
           columns.find_first_not_of("012345") == std::string::npos;
  }
  if (!fits) {
    why = "the MOVES.LOG line of " + number + " is not " + Quoted(prefix + " ...") + " but " +
          Quoted(movesLine);
    return std::nullopt;
  }
  std::string how;
  if (!EndsAsRecorded(columns, *result, how)) {
    why = "the MOVES.LOG line of " + number + " does not fit its game: " + how;
    return std::nullopt;
  }
  result->Columns = columns;
  return result;
}

}  // namespace zolva
