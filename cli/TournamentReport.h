#pragma once
// What zolvaref tournament prints: progress while the games run, then the standings
// and the cross table.

#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

#include "zolva/ResultsTable.h"
#include "zolva/Standings.h"

namespace zolva::cli {

// One line per game for logs and pipes; a bar redrawn in place on a terminal.
class Progress {
 public:
  // `done` games of `games` were played before (a resumed run).
  Progress(std::ostream& out, bool terminal, int games, int done = 0);
  // After game `done` (1-based) with its log line.
  void GameFinished(int done, const std::string& logLine);
  // Ends the bar's line, if one is shown.
  void Close();

 private:
  std::ostream& out_;
  bool terminal_;
  int games_;
  int before_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_;
};

// `text` with every control byte (C0, DEL, C1) and every byte that is no UTF-8 shown as
// '?': author lines and file names come from
// outside and must neither break the one-line-per-game output nor drive the terminal.
std::string Printable(const std::string& text);

// The bar line for `done` of `games` games, `elapsed` after the first `before` of them,
// without a line end.
std::string ProgressBar(int done, int games, std::chrono::milliseconds elapsed, int before = 0);

void PrintStandings(std::ostream& out, const std::vector<TStanding>& standings);
void PrintCrossTable(std::ostream& out, const TResultsTable& table);

}  // namespace zolva::cli
