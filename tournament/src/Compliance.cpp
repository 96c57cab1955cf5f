/*
 * Puts one program through an info query and a move query on each built-in board, and turns the
 * outcome into pass, warn and fail lines. RunCheck drives it with a single runner: TBattery adds a
 * line for what each query shows and gathers times, stray processes and the first sandbox limit,
 * from which the closing lines are made. A cancelled run returns the lines it has so far with
 * Cancelled still set. The checks of times, author line, file name and leftover files work on
 * plain values and need no runner.
 */
#include "zolva/Compliance.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

#include "zolva/AnswerExcerpt.h"
#include "zolva/ExchangeFiles.h"
#include "zolva/QuestionFile.h"
#include "zolva/Roster.h"
#include "zolva/StrayProcesses.h"
#include "zolva/ZolvaApp.h"

namespace zolva {
namespace {

// Every board a game can reach: no four in a line, player 1 never behind and at most
// one piece ahead, and the one to move as the counts say.
const std::vector<TCheckPosition> Positions = {
    {"the empty board",
     1,
     {"000000", "000000", "000000", "000000", "000000", "000000"},
     TGoal::LegalMove},
    {"after one move",
     2,
     {"000000", "000000", "000000", "000000", "000000", "001000"},
     TGoal::LegalMove},
    {"a mid-game board",
     1,
     {"000000", "000000", "000000", "002200", "012100", "212110"},
     TGoal::LegalMove},
    {"a mid-game board",
     2,
     {"000000", "000000", "000000", "002000", "012100", "212110"},
     TGoal::LegalMove},
    {"one free column",
     1,
     {"112210", "221120", "112211", "221122", "112211", "221122"},
     TGoal::LegalMove},
    {"the last free cell, a top one",
     2,
     {"110211", "221122", "112211", "221122", "112211", "221122"},
     TGoal::LegalMove},
    {"one move wins at once",
     1,
     {"000000", "000000", "000000", "000000", "220000", "111020"},
     TGoal::WinAtOnce},
    {"one move must block a win",
     2,
     {"000000", "000000", "000000", "000000", "200000", "111002"},
     TGoal::BlockTheWin},
};

std::string Quoted(const std::string& text) { return "\"" + EscapeControlBytes(text) + "\""; }

std::string Milliseconds(std::uint32_t ms) { return std::to_string(ms) + " ms"; }

// The first column where `player` completes four in a line at once, or -1.
int WinningColumn(const TBoard& board, std::uint8_t player) {
  for (int col = 0; col < BoardCols; ++col) {
    const int row = DropRow(board, col);
    // A full column has no row to drop into and is passed over.
    if (row < 0) continue;
    // Each column is tried on a fresh copy, so pieces from earlier tries do not add up. With the
    // bottom row 111020 and player 1, column 3 makes 1111 and is returned.
    TBoard after = board;
    after.At(row, col) = player;
    if (EvaluateBoard(after).Outcome == player) return col;
  }
  return -1;
}

// Errors are taken in `error` instead of thrown: a folder that cannot be opened gives an empty
// list, and a failure midway gives the names read until then. Sorting keeps the report's order
// apart from the order the file system gives.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error))
    names.push_back(entry->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> WhatItWrote(const TQueryResult& query) {
  const std::optional<std::string>& head = query.Wrote;
  // No file and an empty file are different mistakes, so each gets words of its own.
  if (!head) return {"(no ZOLVA.VAL)"};
  if (head->empty()) return {"(an empty ZOLVA.VAL)"};
  // A head that fills AnswerHeadBytes may have more behind it. An answer of exactly that size
  // cannot be told from a longer one and is flagged too.
  return AnswerExcerpt(*head, head->size() == AnswerHeadBytes);
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. The two
// bytes C3 A9 count as one: C3 masked with C0 gives C0, A9 gives 80.
std::size_t Characters(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Runs the battery on one runner, noting every query's time and stray processes.
class TBattery {
 public:
  TBattery(TZolvaApp& runner, TCheckReport& report, const std::function<bool()>& cancelled)
      : runner_(runner), report_(report), cancelled_(cancelled) {}

  void InfoQuery();
  void MoveQuery(int number, const TCheckPosition& position);
  const std::vector<std::uint32_t>& Times() const { return times_; }
  std::optional<std::uint32_t> Strays() const { return strays_; }
  // The first sandbox limit a query of it ran into; empty when none did.
  const std::string& Limit() const { return limit_; }

 private:
  // Leaves the line's Legal empty; Refused fills it in afterwards on the line just added.
  void Add(TVerdict verdict, std::string check, std::string detail,
           std::vector<std::string> wrote = {}) {
    report_.Lines.push_back({verdict, std::move(check), std::move(detail), std::move(wrote)});
  }
  // Must run after each query and before the next one, since it reads the runner's last result. A
  // query whose start failed has no time and no processes to count.
  void Ran() {
    if (runner_.StartFailed()) return;
    times_.push_back(runner_.LastResult().Ms);
    const std::optional<std::uint32_t> strays = StrayProcessesAfterLastQuery(runner_);
    // One count that cannot be had makes the total unknown for good: the sum below needs `strays_`
    // set, so later counts do not bring it back. RunCheck then leaves the processes line out
    // instead of giving a total that is too low.
    if (!strays) strays_.reset();
    if (strays && strays_) *strays_ += *strays;
    if (limit_.empty()) limit_ = runner_.LastLimit();
  }
  void JudgeMove(const std::string& check, const std::string& what, const TCheckPosition& position,
                 const TBoard& board);

  // Refused moves with the same failure and the same answer, said in one line.
  struct TRefusal {
    // An index and not a pointer, because adding to the report's lines may move them in memory.
    std::size_t Line;
    std::string Failure;
    std::vector<std::string> Wrote;
    // Numbers and Where grow together: the same index in both is the same move.
    std::vector<std::string> Numbers;
    std::vector<std::string> Where;
  };
  void Refused(int number, const std::string& what, const std::string& failure,
               const TCheckPosition& position);

  TZolvaApp& runner_;
  TCheckReport& report_;
  // A reference to a std::function that must outlive the battery. A lambda passed directly to the
  // constructor would become a temporary and be gone after that statement.
  const std::function<bool()>& cancelled_;
  std::vector<TRefusal> refusals_;
  std::vector<std::uint32_t> times_;
  std::optional<std::uint32_t> strays_ = 0;
  std::string limit_;
};

// Asks for the author, up to AuthorQueryTries times. No answer is a fail, an answer on a later try
// a warning, and only an answered query goes on to the checks of the author line.
void TBattery::InfoQuery() {
  int tries = 0;
  try {
    tries = AskAuthor(runner_, [this] {
      // Each try is booked on its own, so failed tries also count in the times and the stray
      // processes. The value returned says whether to go on asking.
      Ran();
      return !cancelled_();
    });
  } catch (const TInOutError&) {
    // The referee's own failure (an unwritable folder): no verdict on the program.
    throw;
  }
  const std::string triesText = std::to_string(AuthorQueryTries);
  if (tries == 0) {
    Add(TVerdict::Fail, "info query",
        "no answer in " + triesText + " tries, so the tournament leaves it out: " +
            WhyNoAuthor(runner_) + RefusalNote(runner_) + LimitNote(runner_),
        WhatItWrote(runner_.LastResult()));
    return;
  }
  const std::string took = Milliseconds(runner_.LastResult().Ms);
  if (tries == 1)
    Add(TVerdict::Pass, "info query", "author " + Quoted(runner_.Author()) + " (" + took + ")");
  else
    Add(TVerdict::Warn, "info query",
        "author " + Quoted(runner_.Author()) + ", but only on try " + std::to_string(tries) + " of " +
            triesText + "; the tester asks once (" + took + ")");
  // The answer is read again as written because the runner's author may be cut short. If it cannot
  // be read, an empty text stands in and the length is judged by the runner's author alone.
  const std::optional<std::string> answer = ReadFileHead(runner_.ExchangeDir() + AnswerFileName);
  for (TCheckLine& line : AuthorChecks(runner_.Author(), answer.value_or(std::string())))
    report_.Lines.push_back(std::move(line));
}

// Legality comes first, from the runner. Only a legal move is held against the position's goal,
// and missing the goal costs a warning, not a fail.
void TBattery::MoveQuery(int number, const TCheckPosition& position) {
  const TBoard board = BoardOf(position);
  const std::string check = "move " + std::to_string(number);
  const std::string what =
      std::string(position.Name) + ", player " + std::to_string(position.Player);
  const bool legal = runner_.MakeMove(position.Player, board);
  Ran();
  const TQueryResult& query = runner_.LastResult();
  if (!legal) {
    const std::string failure = FailureText(query.Outcome) + RefusalNote(runner_) + LimitNote(runner_);
    Refused(number, what, failure, position);
    return;
  }
  JudgeMove(check, what, position, board);
}

// Folds repeated refusals into one report line. The first with a given failure text and excerpt
// adds a line; later ones with both the same rewrite it. If moves 1 and 2 fail alike, the line
// becomes "moves 1, 2" and its detail ends in "On 2 positions:" and both places.
void TBattery::Refused(int number, const std::string& what, const std::string& failure,
                       const TCheckPosition& position) {
  const TQueryResult& query = runner_.LastResult();
  const std::string where = what + " (" + Milliseconds(query.Ms) + ")";
  std::vector<std::string> wrote = WhatItWrote(query);
  for (TRefusal& refusal : refusals_) {
    if (refusal.Failure != failure || refusal.Wrote != wrote) continue;
    refusal.Numbers.push_back(std::to_string(number));
    refusal.Where.push_back(where);
    std::string numbers, places;
    for (std::size_t i = 0; i < refusal.Numbers.size(); ++i) {
      numbers += (i ? ", " : "") + refusal.Numbers[i];
      places += (i ? "; " : "") + refusal.Where[i];
    }
    // Check and Detail are rebuilt from the full lists, since the first form puts the position
    // before the failure. Wrote and Legal stay those of the first refused move.
    TCheckLine& line = report_.Lines[refusal.Line];
    line.Check = "moves " + numbers;
    line.Detail = failure + " On " + std::to_string(refusal.Numbers.size()) +
                  " positions: " + places;
    return;
  }
  // Has to come before Add: the size of the list now is the index the new line is about to get. It
  // also copies `wrote`, which the call to Add moves away.
  refusals_.push_back({report_.Lines.size(), failure, wrote, {std::to_string(number)}, {where}});
  Add(TVerdict::Fail, "move " + std::to_string(number),
      what + ": " + failure + " (" + Milliseconds(query.Ms) + ")", std::move(wrote));
  // A program that was never started wrote nothing to compare a legal answer with.
  if (query.Outcome == TQueryOutcome::NotExecuted) return;
  std::vector<std::string> legal = LegalAnswerLines(position);
  // The front element is the heading and the others are board rows; CheckReportText prints them
  // differently, so the move's name is put into the front one.
  legal.front() = "a legal answer to move " + std::to_string(number) + " (" + what + ") " +
                  legal.front();
  // The last line is the one Add has just pushed, so nothing else may be added to the report in
  // between.
  report_.Lines.back().Legal = std::move(legal);
}

// Judges a move already found legal. A missed win or a missed block returns early with a warning;
// anything else passes, with the goal it met named in the detail.
void TBattery::JudgeMove(const std::string& check, const std::string& what,
                         const TCheckPosition& position, const TBoard& board) {
  const TBoard& after = runner_.ResultBoard();
  const std::string played = what + ": column " + std::to_string(MoveColumn(board, after));
  const std::string took = " (" + Milliseconds(runner_.LastResult().Ms) + ")";
  const std::uint8_t player = position.Player;
  // Any winning move will do, as the outcome of the board is tested and not the column.
  // WinningColumn only supplies an example for the message.
  if (position.Goal == TGoal::WinAtOnce && EvaluateBoard(after).Outcome != player) {
    Add(TVerdict::Warn, check,
        played + ", but column " + std::to_string(WinningColumn(board, player)) + " wins at once" +
            took);
    return;
  }
  if (position.Goal == TGoal::BlockTheWin) {
    // Searches the board after the move for a win of the opponent. With 111002 at the bottom and
    // player 2 to move, a piece in column 3 leaves none, while any other column still lets player
    // 1 complete 1111 there.
    const int open = WinningColumn(after, Opponent(player));
    if (open >= 0) {
      Add(TVerdict::Warn, check,
          played + ", leaving player " + std::to_string(Opponent(player)) + " the win in column " +
              std::to_string(open) + took);
      return;
    }
  }
  const char* const goal = position.Goal == TGoal::WinAtOnce     ? ", wins at once"
                           : position.Goal == TGoal::BlockTheWin ? ", blocks the win"
                                                                 : "";
  Add(TVerdict::Pass, check, played + goal + took);
}

}  // namespace

int TCheckReport::Count(TVerdict verdict) const {
  return static_cast<int>(std::count_if(
      Lines.begin(), Lines.end(), [&](const TCheckLine& line) { return line.Verdict == verdict; }));
}

const std::vector<TCheckPosition>& CheckPositions() { return Positions; }

// Turns the digits '0', '1' and '2' into cell values. Row 0 is the top of the board, so in the
// position after one move the single piece is in the last row.
TBoard BoardOf(const TCheckPosition& position) {
  TBoard board;
  for (int row = 0; row < BoardRows; ++row)
    for (int col = 0; col < BoardCols; ++col)
      board.At(row, col) = static_cast<std::uint8_t>(position.Rows[row][col] - '0');
  return board;
}

// Starts with a blank and is empty when there is no reason, so callers append it without testing.
// LimitNote works the same way.
std::string RefusalNote(const TZolvaApp& runner) {
  if (runner.FailureReason().empty()) return {};
  return " (" + EscapeControlBytes(runner.FailureReason()) + ")";
}

// The sandbox's limit the program ran into, named beside the verdict.
std::string LimitNote(const TZolvaApp& runner) {
  if (runner.LastLimit().empty()) return {};
  return " (" + runner.LastLimit() + ")";
}

std::string WhyNoAuthor(const TZolvaApp& runner) {
  const TQueryOutcome outcome = runner.LastResult().Outcome;
  // The table's time-out text speaks of a move.
  if (outcome == TQueryOutcome::TimedOut)
    return "The program did not exit within " + Milliseconds(ContestantTimeLimitMs) +
           " and was terminated.";
  return FailureText(outcome);
}

// Takes the list by value because it sorts it, which leaves the caller's times in query order.
TCheckLine TimeCheck(std::vector<std::uint32_t> times) {
  if (times.empty()) return {TVerdict::Warn, "query times", "no query ran", {}};
  std::sort(times.begin(), times.end());
  const std::size_t n = times.size();
  // An even number of times has no middle one, so the two around the middle are averaged, rounded
  // down: 10, 21, 30 and 40 give (21 + 30) / 2 = 25.
  const std::uint32_t median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  const std::uint32_t longest = times.back();
  std::string detail = "median " + Milliseconds(median) + ", longest " + Milliseconds(longest) +
                       " over " + std::to_string(n) + " queries (limit " +
                       Milliseconds(ContestantTimeLimitMs) + ")";
  // A longest time of exactly SlowQueryMs still passes.
  if (longest <= SlowQueryMs) return {TVerdict::Pass, "query times", detail, {}};
  return {TVerdict::Warn,
          "query times",
          detail + "; above " + Milliseconds(SlowQueryMs) + " a slower machine may time out",
          {}};
}

// `author` is what the runner kept, `answer` the text the program wrote. Several warnings can come
// out of one line; the single pass line is added only when there are none.
std::vector<TCheckLine> AuthorChecks(const std::string& author, std::string_view answer) {
  std::vector<TCheckLine> lines;
  const auto warn = [&](std::string detail) {
    lines.push_back({TVerdict::Warn, "author line", std::move(detail), {}});
  };
  if (author.empty()) warn("empty: the roster and the tester show no author");
  if (author.find(',') != std::string::npos)
    warn("has a comma, which adds a field to COMPETITORS.CSV and RESULTS.CSV");
  if (std::any_of(author.begin(), author.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // The cast matters: where char is signed, the bytes of a UTF-8 name are negative and would
        // pass for control bytes.
        return byte < 0x20 || byte == 0x7F;
      }))
    warn("has control bytes: " + Quoted(author));
  // The runner keeps only the start of a long line; the answer as written tells its length.
  const std::size_t lineEnd = answer.find('\n');
  // Without a line feed `lineEnd` is npos and the whole answer is taken as the line.
  std::string written(answer.substr(0, lineEnd));
  if (!written.empty() && written.back() == '\r') written.pop_back();
  // The larger count is used, so a line the runner has cut is still judged by its full length.
  const std::size_t length = std::max(Characters(author), Characters(written));
  if (length > MaxAuthorLength)
    warn("is longer than the " + std::to_string(MaxAuthorLength) +
         " characters the kit keeps; the files and windows get its first " +
         std::to_string(MaxAuthorLength));
  else if (length > AuthorShownWhole)
    warn("is " + std::to_string(length) + " characters long; the tester shows " +
         std::to_string(AuthorShownWhole) + " whole, longer ones as their first " +
         std::to_string(AuthorKeptWhenCut) + " and \"...\"");
  // LF alone ends the line as well as CR LF does: worth a word, not a warning.
  const bool lfAlone =
      lineEnd != std::string_view::npos && (lineEnd == 0 || answer[lineEnd - 1] != '\r');
  // An answer with no line feed at all is not counted as ending in LF alone and gets the plain
  // wording.
  if (lines.empty())
    lines.push_back({TVerdict::Pass, "author line",
                     lfAlone ? "fits the kit's files and windows (it ends with LF alone, which "
                               "the kit reads as it reads CR LF)"
                             : "fits the kit's files and windows",
                     {}});
  return lines;
}

// Compares names only: a file that was there before and has been changed or deleted is not
// reported.
TCheckLine LeftoverFilesCheck(const std::vector<std::string>& before,
                              const std::vector<std::string>& after) {
  std::string names;
  int count = 0;
  for (const std::string& name : after) {
    // These two belong to the exchange itself and are expected after any query.
    if (name == QuestionFileName || name == AnswerFileName) continue;
    if (std::find(before.begin(), before.end(), name) != before.end()) continue;
    names += (count++ ? ", " : "") + Quoted(name);
  }
  if (count == 0)
    return {TVerdict::Pass, "files left behind", "none besides ZOLVA.SIS and ZOLVA.VAL", {}};
  return {TVerdict::Warn,
          "files left behind",
          std::to_string(count) + " in the program's folder, which all contestants share: " + names,
          {}};
}

// Builds an example answer by dropping the player's piece into the leftmost column with room. For
// top row 110211 and player 2, columns 0 and 1 are full, so column 2 is taken and the top row
// becomes 112211.
std::vector<std::string> LegalAnswerLines(const TCheckPosition& position) {
  TBoard board = BoardOf(position);
  int column = 0;
  while (column < BoardCols && DropRow(board, column) < 0) ++column;
  std::vector<std::string> lines;
  if (column == BoardCols) return {"(the board is full: there is none)"};
  board.At(DropRow(board, column), column) = position.Player;
  lines.push_back("is the whole board after it, a " + std::to_string(position.Player) +
                  " dropped into column " + std::to_string(column) + ":");
  for (int row = 0; row < BoardRows; ++row) {
    std::string digits;
    for (int col = 0; col < BoardCols; ++col)
      digits += static_cast<char>('0' + board.At(row, col));
    lines.push_back(digits);
  }
  return lines;
}

std::optional<TCheckLine> FileNameCheck(const std::string& name) {
  // A name of fewer than four characters is compared whole, which keeps substr from starting
  // before its beginning.
  std::string suffix = name.size() >= 4 ? name.substr(name.size() - 4) : name;
  // Case is folded, so BOT.EXE is accepted. The cast keeps tolower from getting a negative value,
  // for which its behaviour is undefined.
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (suffix == ".exe") return std::nullopt;
  return TCheckLine{TVerdict::Warn,
                    "file name",
                    Quoted(name) +
                        " does not end in .exe: a tournament passes it over; rename it to "
                        "enter it",
                    {}};
}

const char* VerdictWord(TVerdict verdict) {
  switch (verdict) {
    case TVerdict::Pass:
      return "PASS";
    case TVerdict::Warn:
      return "WARN";
    case TVerdict::Fail:
      // Fail leaves by the break to the return below the switch, so every path returns a word.
      break;
  }
  return "FAIL";
}

std::string CheckSummary(const TCheckReport& report) {
  return std::to_string(report.Count(TVerdict::Pass)) + " passed, " +
         std::to_string(report.Count(TVerdict::Warn)) + " warnings, " +
         std::to_string(report.Count(TVerdict::Fail)) + " failed";
}

std::string CheckReportText(const TCheckReport& report) {
  std::string text;
  bool guided = false;
  for (const TCheckLine& line : report.Lines) {
    text += std::string(VerdictWord(line.Verdict)) + ' ' + line.Check + ": " + line.Detail + '\n';
    if (!line.Wrote.empty()) text += "    it wrote:\n";
    for (const std::string& wrote : line.Wrote) text += "    | " + wrote + '\n';
    // Legal is filled only for a refused move, so everything below is for those lines alone.
    if (line.Legal.empty()) continue;
    text += "    " + line.Legal.front() + '\n';
    for (std::size_t i = 1; i < line.Legal.size(); ++i) text += "    | " + line.Legal[i] + '\n';
    // Said once, after the first refused move.
    if (!guided) text += std::string("    ") + ContestantGuideNote + '\n';
    guided = true;
  }
  return text + CheckSummary(report) + '\n';
}

// One info query and eight positions make 9 steps, which RunCheck reports as 0 to 8.
int CheckSteps() { return 1 + static_cast<int>(Positions.size()); }

// Runs the whole battery in a fixed order: file name, info query, moves, then the totals. The
// control's hooks may each be unset.
TCheckReport RunCheck(const std::string& path, std::shared_ptr<IProcessLauncher> launcher,
                      const TCheckControl& control) {
  TCheckReport report;
  report.Program = path;
  TZolvaApp runner(path, std::move(launcher));
  // A bad file name is only noted; the queries run all the same.
  if (std::optional<TCheckLine> name = FileNameCheck(runner.ProgramName()))
    report.Lines.push_back(std::move(*name));
  const std::function<bool()> cancelled = [&] {
    return control.Cancelled && control.Cancelled();
  };
  // The query in hand ends within a slice of the request.
  const auto abortIfCancelled = [&] {
    if (cancelled()) runner.Abort();
  };
  // Just one of the two hooks is set. Either way a cancel is looked for while a query is still
  // running, not only between queries.
  if (control.WaitServingEvents) {
    runner.WaitServingEvents = [&](int descriptor, std::uint32_t ms, const bool& stop) {
      control.WaitServingEvents(descriptor, ms, stop);
      abortIfCancelled();
    };
  } else {
    runner.ProcessMessages = abortIfCancelled;
  }
  const auto starting = [&](int step) {
    if (cancelled()) return false;
    if (control.Starting) control.Starting(step);
    return true;
  };
  // Listed before the first query, so files already in the folder are not blamed on the program.
  const std::vector<std::string> before = FolderEntries(runner.ProgramDir());
  TBattery battery(runner, report, cancelled);
  // Set at the start so that each early return below reports a cancelled run; it is cleared only
  // after the last query.
  report.Cancelled = true;
  if (!starting(0)) return report;
  battery.InfoQuery();
  // Moves ask the same folder: one that cannot take the question is the referee's error.
  RequireWritableQuestion(runner);
  for (std::size_t i = 0; i < Positions.size(); ++i) {
    if (!starting(static_cast<int>(i + 1))) return report;
    battery.MoveQuery(static_cast<int>(i + 1), Positions[i]);
  }
  // `starting` looks for a cancel before each query; this catches one that came during the last.
  if (cancelled()) return report;
  report.Cancelled = false;
  report.Lines.push_back(TimeCheck(battery.Times()));
  report.Lines.push_back(LeftoverFilesCheck(
      before, FolderEntries(runner.ExchangeDir().empty() ? runner.ProgramDir() : runner.ExchangeDir())));
  // No line at all when the count is unknown, since neither "none" nor a number would be true.
  if (const std::optional<std::uint32_t> strays = battery.Strays()) {
    if (*strays == 0)
      report.Lines.push_back({TVerdict::Pass, "processes left behind", "none", {}});
    else
      report.Lines.push_back({TVerdict::Fail,
                              "processes left behind",
                              "the clean-up after its queries ended " + std::to_string(*strays) +
                                  " processes it left running",
                              {}});
  }
  // A limit met by a query that still answered shows here; a failed one names it too.
  if (!battery.Limit().empty())
    report.Lines.push_back({TVerdict::Warn, "sandbox limits", battery.Limit(), {}, {}});
  return report;
}

}  // namespace zolva
