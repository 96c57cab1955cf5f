#pragma once
// TTournament: the run of a whole tournament and its games (PlayGame), writing
// GAMES.LOG and MOVES.LOG, the points, the grid and, at the end, RESULTS.CSV and
// COMPETITORS.CSV; and the same run resumed after its first games.

#include <functional>
#include <optional>
#include <string>

#include "zolva/Board.h"
#include "zolva/GameRecord.h"
#include "zolva/Match.h"
#include "zolva/ResultsTable.h"
#include "zolva/Resume.h"
#include "zolva/Roster.h"
#include "zolva/Schedule.h"
#include "zolva/Standings.h"

namespace zolva {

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
  // After a resumed run has scored the games its logs hold (0 or more).
  std::function<void(int games)> GamesRestored;
  // Plays game index k instead of the roster's runners (another process, a record);
  // nullopt abandons it. Unset: PlayMatch on the runners.
  std::function<std::optional<TGameResult>(int gameIndex)> PlayMatch;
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
  // The run that `plan` describes: its logged games are scored and shown, its logs cut
  // to their complete part, and the remaining games played; the files then end as those
  // of a run never interrupted.
  bool Resume(const TResumePlan& plan);
  // Game index k plays Schedule.Game(k). nullopt when the game was abandoned; throws
  // TInOutError when its log line cannot be written, and then scores nothing.
  std::optional<TGameResult> PlayGame(int gameIndex);
  bool Running() const { return running_; }
  // The result of game index k once it is finished (played or resumed), else nullptr.
  const TGameResult* Finished(int gameIndex) const;

  TSchedule Schedule;
  TTournamentHooks Hooks;
  // Of the current run, updated after every game.
  TStandings Standings;

 private:
  bool RunFrom(const TResumePlan* plan);
  void Prepare(const TResumePlan* plan);
  void Restore(const TResumePlan& plan);
  void Record(int gameIndex, const TGameResult& result);
  void Score(const TPairing& game, TOutcome result);
  void RewriteCells(const TPairing& game);
  // The one way a line reaches a log: appended to an existing file in the folder.
  void AppendLogLine(const char* fileName, const std::string& line) const;
  void CreateLog(const char* fileName) const;
  void CutLog(const char* fileName, std::size_t length) const;

  TRoster& roster_;
  TResultsTable& table_;
  bool running_ = false;
  std::vector<std::optional<TGameResult>> finished_;
};

}  // namespace zolva
