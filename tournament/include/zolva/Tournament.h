#pragma once
// TTournament: the run of a whole tournament and its games (PlayGame), writing
// GAMES.LOG, the points, the grid and, at the end, RESULTS.CSV and COMPETITORS.CSV.

#include <functional>
#include <optional>
#include <string>

#include "zolva/Board.h"
#include "zolva/Match.h"
#include "zolva/ResultsTable.h"
#include "zolva/Roster.h"
#include "zolva/Schedule.h"

namespace zolva {

constexpr const char* GamesLogFileName = "GAMES.LOG";

// Images of the schedule rows; a row has none while its game waits.
constexpr int RowImageNone = -1;
constexpr int RowImagePlaying = 0;  // then 1, 2 or 3: the game's result

struct TTournamentHooks {
  // Shows the board and returns its outcome; EvaluateBoard when unset.
  std::function<TOutcome(const TBoard& board)> ShowBoard;
  std::function<void(const std::string& text)> SetStatus;
  std::function<void()> ScheduleCleared;
  std::function<void(int gameIndex, const std::string& caption)> ScheduleRowAdded;
  std::function<void(int gameIndex, int image)> SetRowImage;
  std::function<void(int gameIndex)> ScrollToItem;
  std::function<void()> ProcessMessages;
  // True once the quit request has been taken from the queue.
  std::function<bool()> Terminated;
  // After a game has been logged and scored.
  std::function<void(int gameIndex, const TGameResult& result)> GameFinished;
  std::function<void(bool enabled)> SetLoadEnabled;
  std::function<void()> ShowResultsWindow;
};

class TTournament {
 public:
  TTournament(TRoster& roster, TResultsTable& table);

  // The whole run. True when every game was played and both files were written (the
  // window then congratulates); false when stopped by a quit request or refused because
  // a run is already going on. A TInOutError ends the run and propagates once the load
  // command is enabled again and the status reads "Finished".
  bool Run();
  // Game index k plays Schedule.Game(k). nullopt when the game was abandoned; throws
  // TInOutError when its log line cannot be written, and then scores nothing.
  std::optional<TGameResult> PlayGame(int gameIndex);
  bool Running() const { return running_; }

  TSchedule Schedule;
  TTournamentHooks Hooks;

 private:
  void Score(const TPairing& game, TOutcome result);
  void RewriteCells(const TPairing& game);
  void AppendLogLine(const std::string& line) const;
  void CreateLog() const;

  TRoster& roster_;
  TResultsTable& table_;
  bool running_ = false;
};

}  // namespace zolva
