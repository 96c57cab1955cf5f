/*
 * Writes the GAMES.LOG and MOVES.LOG lines of a game and reads them back. ScanRecords cuts each
 * file into pairs of lines, and ReadRecordedGame checks a pair against the schedule and replays
 * its moves on an empty board. The readers build the expected start of a line with the functions
 * that write it, so a change of format there reaches both sides. ScanRecords gathers problems and
 * goes on; CollectRecords turns them, and missing games, into one TRecordsRefused. ReadTimedRecord
 * reads a single game with its move times.
 */
#include "zolva/GameRecord.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string_view>

namespace zolva {
namespace {

const std::string LineEnd = "\r\n";

// A text shorter than the prefix compares unequal, so callers need not check the length first.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// "Player 1 won." / "Player 2 won." / "Draw." / "Player p lost: " and one of the
// runner's failure texts: nothing else is a result a game of the kit ends with.
std::optional<TGameResult> ParseResultText(const std::string& text) {
  if (text == "Draw.") return TGameResult{OutcomeDraw, text, {}, {}};
  for (std::uint8_t side = 1; side <= 2; ++side) {
    if (text == OutcomeText(side)) return TGameResult{side, text, {}, {}};
    // With an empty reason LossText gives just the fixed start of a loss; what follows it must be
    // a known failure text. The loser is named, so the result is the opponent.
    const std::string lost = LossText(side, "");
    if (StartsWith(text, lost) && IsMoveFailureText(text.substr(lost.size())))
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
    // Looked at before each further move, so a game that ends on its last move passes. Here `i` is
    // the number of moves already played.
    if (outcome != OutcomeNone) {
      why = "its moves go on after move " + std::to_string(i) + " ended the game";
      return false;
    }
    // Relies on the caller having let only the digits 0 to 5 through; ReadRecordedGame checks that
    // first.
    const int col = columns[i] - '0';
    const int row = DropRow(board, col);
    if (row < 0) {
      why = "its move " + std::to_string(i + 1) + " drops into the full column " +
            std::to_string(col);
      return false;
    }
    board.At(row, col) = side;
    outcome = EvaluateBoard(board).Outcome;
    side = Opponent(side);
  }
  // A lost query leaves the board undecided, and the loser is the side whose turn it was. After
  // the columns "012" it is side 2's turn, so only a loss by player 2, with result 1, fits.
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
  std::string line = std::to_string(gameNumber) + ". " + Versus(firstFile, secondFile) + ":";
  // A game without moves ends at the colon, with no space after it; ReadRecordedGame accepts an
  // empty game only in that form.
  if (!columns.empty()) line += " " + columns;
  return line;
}

std::string MovesLogLine(const TRoster& roster, const TSchedule& schedule, int gameIndex,
                         const std::string& columns) {
  const TPairing& game = schedule.Game(gameIndex);
  return MovesLogLine(gameIndex + 1, roster.FileName(game.First), roster.FileName(game.Second),
                      columns);
}

// Only CR LF ends a line; a lone LF stays within it. `kept` receives the offset after the last
// whole line: "ab\r\ncd" gives the one line "ab" and 4, so a caller sees an unended tail when
// `kept` is not the size.
std::vector<std::string> CompleteLines(const std::string& bytes, std::size_t* kept) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find(LineEnd, start)) != std::string::npos;
       start = end + LineEnd.size())
    lines.push_back(bytes.substr(start, end - start));
  if (kept) *kept = start;
  return lines;
}

// Nine digits at most keep the value within what std::stoi can return; a tenth digit stands where
// ". " must be and the line is refused. "12. " gives 12, while "012. " and "0. " give nothing.
std::optional<int> RecordedGameNumber(const std::string& movesLine) {
  std::size_t digits = 0;
  while (digits < movesLine.size() && digits < 9 &&
         std::isdigit(static_cast<unsigned char>(movesLine[digits])))
    ++digits;
  if (digits == 0 || movesLine[0] == '0' || movesLine.compare(digits, 2, ". ") != 0)
    return std::nullopt;
  return std::stoi(movesLine.substr(0, digits));
}

// Takes the MOVES.LOG line that starts at `at` and moves `at` past its CR LF. When no whole line
// is there `at` stays where it was, so the caller still knows where the half record begins.
std::optional<std::string> NextMovesLine(const TRoster& roster, const TSchedule& schedule,
                                         const std::string& bytes, std::size_t& at) {
  // A line that does not start as its game's should is ended by its first CR LF; the checks on its
  // content come later.
  std::size_t search = at;
  // Twelve characters hold the longest number taken, nine digits, and the ". " after it.
  const std::optional<int> number = RecordedGameNumber(bytes.substr(at, 12));
  if (number && *number <= schedule.GameCount) {
    const std::string prefix = MovesLogLine(roster, schedule, *number - 1, "");
    const std::string_view rest = std::string_view(bytes).substr(at);
    // A CR LF inside a file name could otherwise pass for the end of this cut line.
    if (rest.size() < prefix.size() && prefix.compare(0, rest.size(), rest) == 0)
      return std::nullopt;  // cut inside the file names
    // File names may hold a CR LF themselves, so the search for the line's end starts only after
    // them.
    if (rest.compare(0, prefix.size(), prefix) == 0) search = at + prefix.size();
  }
  const std::size_t end = bytes.find(LineEnd, search);
  if (end == std::string::npos) return std::nullopt;
  std::string line = bytes.substr(at, end - at);
  at = end + LineEnd.size();
  return line;
}

std::optional<TGameResult> ReadGamesLogLine(const TSchedule& schedule, int gameIndex,
                                            const std::string& gamesLine, std::string& why) {
  const std::string number = "game " + std::to_string(gameIndex + 1);
  // With an empty result the line is the caption and " - ", so whatever follows this prefix is the
  // result text.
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

// Checks one game's pair of lines in turn: the caption and result, the numbered file names, the
// columns, and last the replay. The first check that fails sets `why` and gives nothing.
std::optional<TGameResult> ReadRecordedGame(const TRoster& roster, const TSchedule& schedule,
                                            int gameIndex, const std::string& gamesLine,
                                            const std::string& movesLine, std::string& why) {
  std::optional<TGameResult> result = ReadGamesLogLine(schedule, gameIndex, gamesLine, why);
  if (!result) return std::nullopt;
  const std::string number = "game " + std::to_string(gameIndex + 1);
  const std::string prefix = MovesLogLine(roster, schedule, gameIndex, "");
  std::string columns;
  bool fits = StartsWith(movesLine, prefix);
  // A line equal to the prefix is a game without moves and leaves `columns` empty. Anything longer
  // needs one space and at least one column, so a bare trailing space is refused.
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
  // The result text alone says nothing of the moves, so the columns are filled in only once the
  // replay agrees with it.
  result->Columns = columns;
  return result;
}

namespace {

// "3, 5 and 7", at most ten numbers and then how many more.
std::string NumberList(const std::vector<int>& numbers) {
  constexpr std::size_t Shown = 10;
  std::string text;
  const std::size_t shown = std::min(numbers.size(), Shown);
  for (std::size_t i = 0; i < shown; ++i) {
    // The " and " before the last number is used only when all are shown. Twelve numbers give ten
    // with commas between them and then " and 2 more".
    if (i > 0) text += i + 1 == shown && numbers.size() <= Shown ? " and " : ", ";
    text += std::to_string(numbers[i]);
  }
  if (numbers.size() > Shown) text += " and " + std::to_string(numbers.size() - Shown) + " more";
  return text;
}

}  // namespace

namespace {

// A record line quoted in a message: a line of megabytes must not make one.
std::string Excerpt(const std::string& line) {
  constexpr std::size_t Quoted = 80;
  return line.size() <= Quoted ? line : line.substr(0, Quoted) + "...";
}

// The first few of `problems`, then how many more there are: a message, not megabytes.
std::string FirstFew(const std::vector<std::string>& problems) {
  constexpr std::size_t Listed = 5;
  std::string text;
  for (std::size_t i = 0; i < problems.size() && i < Listed; ++i)
    text += (i == 0 ? "" : "; ") + problems[i];
  if (problems.size() > Listed)
    text += "; and " + std::to_string(problems.size() - Listed) + " more problems";
  return text;
}

// A file's tail that is no whole record: an unended line, or a GAMES.LOG line whose
// MOVES.LOG line was never written. The game it was is named when the tail tells it.
std::string HalfRecord(const TRecordFile& file, std::size_t kept,
                       const std::vector<std::string>& lines) {
  std::string text = file.Name + (kept != file.Bytes.size()
                                      ? " ends in an incomplete line"
                                      : " ends in a GAMES.LOG line without its MOVES.LOG line");
  // Only a cut line that follows a whole GAMES.LOG line can be the start of a MOVES.LOG line,
  // which opens with the game's number. In the other cases the tail has no such number to read.
  const std::optional<int> number =
      kept != file.Bytes.size() && lines.size() % 2 == 1 ? RecordedGameNumber(file.Bytes.substr(kept))
                                                          : std::nullopt;
  return text + " (half a record" + (number ? " of game " + std::to_string(*number) : "") +
         ", not taken)";
}

}  // namespace

// Gives game numbers, counted from 1. A game whose record was refused is missing too, since its
// slot stays empty.
std::vector<int> TRecordScan::Missing() const {
  std::vector<int> missing;
  for (std::size_t k = 0; k < Games.size(); ++k)
    if (!Games[k]) missing.push_back(static_cast<int>(k) + 1);
  return missing;
}

// Reads all files into one slot per game of the schedule. Bad records are noted in Problems and
// passed over, so one scan reports the faults of every file.
TRecordScan ScanRecords(const TRoster& roster, const TSchedule& schedule,
                        const std::vector<TRecordFile>& files) {
  TRecordScan scan;
  scan.Games.resize(static_cast<std::size_t>(schedule.GameCount));
  std::vector<std::string> recordedIn(scan.Games.size());
  for (const TRecordFile& file : files) {
    // Pairs of lines: a GAMES.LOG line ends at its CR LF, a MOVES.LOG line after its
    // game's file names. What follows the last whole line is half a record.
    std::vector<std::string> lines;
    std::size_t kept = 0;
    while (kept < file.Bytes.size()) {
      // `kept` moves on only after a whole line, so it ends up at the start of whatever is left
      // over.
      std::size_t at = kept;
      std::optional<std::string> line;
      // An odd number of lines means a GAMES.LOG line is waiting for its MOVES.LOG line, whose
      // file names need the special search.
      if (lines.size() % 2 == 1) {
        line = NextMovesLine(roster, schedule, file.Bytes, at);
      } else if (const std::size_t end = file.Bytes.find(LineEnd, at); end != std::string::npos) {
        line = file.Bytes.substr(at, end - at);
        at = end + LineEnd.size();
      }
      if (!line) break;
      lines.push_back(std::move(*line));
      kept = at;
    }
    if (kept != file.Bytes.size() || lines.size() % 2 != 0)
      scan.Problems.push_back(HalfRecord(file, kept, lines));
    // An odd last line has no partner and is left out here; it was reported above as half a
    // record.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
      // The MOVES.LOG line says which game the pair is, as it alone starts with the number; the
      // GAMES.LOG line is then checked against that game.
      const std::optional<int> number = RecordedGameNumber(lines[i + 1]);
      if (!number || *number > schedule.GameCount) {
        scan.Problems.push_back(file.Name + ": \"" + Excerpt(lines[i + 1]) +
                                "\" is no MOVES.LOG line of a game of the schedule (1 to " +
                                std::to_string(schedule.GameCount) + ")");
        continue;
      }
      const auto k = static_cast<std::size_t>(*number - 1);
      // The first accepted record stays and a second is a problem even when it is the same. A
      // refused record leaves the slot empty, so a later one can still fill it.
      if (scan.Games[k]) {
        scan.Problems.push_back("game " + std::to_string(*number) + " is recorded twice (in " +
                                recordedIn[k] + " and " + file.Name + ")");
        continue;
      }
      std::string why;
      scan.Games[k] =
          ReadRecordedGame(roster, schedule, static_cast<int>(k), lines[i], lines[i + 1], why);
      if (scan.Games[k])
        recordedIn[k] = file.Name;
      else
        scan.Problems.push_back(file.Name + ": " + why);
    }
  }
  return scan;
}

// All or nothing: the results come back in schedule order only if there was no problem and no game
// is missing. Otherwise the one exception names both.
std::vector<TGameResult> CollectRecords(const TRoster& roster, const TSchedule& schedule,
                                        const std::vector<TRecordFile>& files) {
  TRecordScan scan = ScanRecords(roster, schedule, files);
  const std::vector<int> missing = scan.Missing();
  std::string refusal = FirstFew(scan.Problems);
  if (!missing.empty())
    refusal += std::string(refusal.empty() ? "" : "; ") +
               (missing.size() == 1 ? "game " : "games ") + NumberList(missing) +
               (missing.size() == 1 ? " is" : " are") + " missing (of " +
               std::to_string(schedule.GameCount) + ")";
  if (!refusal.empty()) throw TRecordsRefused(refusal);
  std::vector<TGameResult> results;
  // Each slot holds a game here, because an empty one would have been in `missing` and led to the
  // throw.
  for (auto& game : scan.Games) results.push_back(std::move(*game));
  return results;
}

std::optional<TGameResult> ReadTimedRecord(const TRoster& roster, const TSchedule& schedule,
                                           int gameIndex, const std::vector<std::string>& lines,
                                           std::string& why) {
  // The three lines are the game's GAMES.LOG line, its MOVES.LOG line and its move times.
  if (lines.size() != 3) {
    why = "the record holds " + std::to_string(lines.size()) + " lines, not 3";
    return std::nullopt;
  }
  std::optional<TGameResult> result =
      ReadRecordedGame(roster, schedule, gameIndex, lines[0], lines[1], why);
  if (!result) return std::nullopt;
  std::istringstream in(lines[2]);
  // Reading stops at the first thing that is no number, or after as many times as the board has
  // cells. The count is not compared with the moves, so an empty third line gives a game without
  // times.
  for (std::uint32_t ms; result->MoveMs.size() < static_cast<std::size_t>(BoardCells) && in >> ms;)
    result->MoveMs.push_back(ms);
  return result;
}

}  // namespace zolva
