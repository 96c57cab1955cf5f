#pragma once
// The compliance check of one contestant program: a fixed battery of queries asked
// as the tournament asks them, each judged as the runner judges it, and what the
// program leaves behind, as one verdict a line.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zolva/Board.h"
#include "zolva/ProcessLauncher.h"
#include "zolva/ZolvaApp.h"

namespace zolva {

enum class TVerdict { Pass, Warn, Fail };

struct TCheckLine {
  TVerdict Verdict;
  std::string Check;               // what was checked, e.g. "move 3"
  std::string Detail;              // the finding, outside text escaped
  std::vector<std::string> Wrote;  // for a refused answer: what the program wrote, escaped
  // For a refused move: what a legal answer to its (first) position looks like, a title
  // line and then the rows of ZOLVA.VAL.
  std::vector<std::string> Legal = {};
};

// Where a report with a refused move sends the program's author.
inline constexpr const char* ContestantGuideNote =
    "\"The move query\" in the contestant guide tells what an answer must be: "
    "docs/contestant-guide.md, installed as /usr/share/doc/zolvadrop/docs/contestant-guide.md";

struct TCheckReport {
  std::string Program;
  std::vector<TCheckLine> Lines;
  bool Cancelled = false;  // ended early by its control: the lines are not the whole battery
  int Count(TVerdict verdict) const;
};

// "PASS", "WARN" or "FAIL".
const char* VerdictWord(TVerdict verdict);
// "N passed, N warnings, N failed".
std::string CheckSummary(const TCheckReport& report);
// The report as people read it: one line a check, what a refused answer wrote indented
// below it, then the summary; every line ended by LF.
std::string CheckReportText(const TCheckReport& report);

// What a front end lends the battery. Both may be left empty.
struct TCheckControl {
  // Serves a window during every query, as TZolvaApp::WaitServingEvents does.
  TZolvaApp::TEventWait WaitServingEvents;
  // Read during and between the queries: true aborts the query in hand and ends the check.
  std::function<bool()> Cancelled;
  // Before each step: the info query is step 0, the move queries 1 to CheckSteps() - 1.
  std::function<void(int step)> Starting;
};

// The number of query steps of the battery.
int CheckSteps();

// What a position asks of the program beyond a legal answer.
enum class TGoal { LegalMove, WinAtOnce, BlockTheWin };

struct TCheckPosition {
  const char* Name;
  std::uint8_t Player;
  const char* Rows[BoardRows];  // row 0 first
  TGoal Goal;
};

const std::vector<TCheckPosition>& CheckPositions();
TBoard BoardOf(const TCheckPosition& position);
// A legal answer to `position` (a piece of its player in the leftmost free column) as the
// lines TCheckLine::Legal holds.
std::vector<std::string> LegalAnswerLines(const TCheckPosition& position);

// Query times above this are warned of: a slower machine may push them over the limit.
constexpr std::uint32_t SlowQueryMs = 1500;

// The line about query times: median and longest of `times`.
TCheckLine TimeCheck(std::vector<std::uint32_t> times);
// The lines about an author line; `answer` is the start of the answer file as written.
std::vector<TCheckLine> AuthorChecks(const std::string& author, std::string_view answer);
// The line about files in the folder that were not there before, besides the exchange files.
TCheckLine LeftoverFilesCheck(const std::vector<std::string>& before,
                              const std::vector<std::string>& after);

// " (reason)" with the kit's words for why the last query got no answer (a Windows
// program it cannot run, a missing execute bit, an exit status), else nothing.
std::string RefusalNote(const TZolvaApp& runner);
// " (the file size limit (64 MiB))" when the last query's program ran into a sandbox limit.
std::string LimitNote(const TZolvaApp& runner);

// A warning when the program's file name does not end in ".exe", which no tournament
// enrols; nothing for a name that does.
std::optional<TCheckLine> FileNameCheck(const std::string& name);

// Why an info query gave no author, in words.
std::string WhyNoAuthor(const TZolvaApp& runner);

// Runs the whole battery on the program at `path` (absolute).
TCheckReport RunCheck(const std::string& path,
                      std::shared_ptr<IProcessLauncher> launcher = SystemProcessLauncher(),
                      const TCheckControl& control = {});

}  // namespace zolva
