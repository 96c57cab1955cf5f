#pragma once
// What a folder's files say about its run, read without starting any program: the roster
// from COMPETITORS.CSV, the games so far from GAMES.LOG, their moves from MOVES.LOG. The
// report is made from this.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "zolva/Board.h"
#include "zolva/Match.h"
#include "zolva/Schedule.h"

namespace zolva {

// The folder holds no run to report on; the text says which file is missing or unreadable.
class TNoRun : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TRecordedContestant {
  std::string Author;
  std::string FileName;
};

struct TRecordedGame {
  TPairing Players;
  std::string Caption;
  TGameResult Result;  // Columns empty when the game has no replay
  bool Replayable = false;
  // The cells of the winning line at the end, row x 6 + column; empty for no win.
  std::vector<int> WinningCells;
};

struct TRunRecord {
  std::string FolderName;                        // the last part of the folder's path
  std::vector<TRecordedContestant> Contestants;  // id 1 first
  std::vector<TRecordedGame> Games;              // the games logged, in schedule order
  int GameCount = 0;                             // of the whole schedule
  // Every game logged and RESULTS.CSV written.
  bool Finished = false;
  // Why some or all games have no replay (no MOVES.LOG, a line that does not fit); empty
  // when every game has one.
  std::string NoReplay;
  // What the report leaves out and why (a log line that does not fit the roster).
  std::vector<std::string> Problems;
  // When GAMES.LOG was last written, in seconds since 1970 (UTC); 0 when unknown.
  long long LoggedAt = 0;
};

// Throws TNoRun for a folder without COMPETITORS.CSV or GAMES.LOG, or whose COMPETITORS.CSV
// lists no contestant.
TRunRecord ReadRunRecord(const std::string& folder);

// The cells a win's line covers on `board`, from its start on while the winner's pieces go
// on, row x 6 + column.
std::vector<int> WinningCells(const TBoard& board);

}  // namespace zolva
