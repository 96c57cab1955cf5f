/*
 * Plays the schedule's games in order and keeps the points table, the roster's totals, the
 * standings and the finished results in step. Run and Resume both go through RunFrom, which builds
 * the schedule, prepares the logs, passes a plan's results to Record and hands the remaining games
 * to PlayGame. The results and competitors files are written only when the loop ends without a
 * stop.
 */
#include "zolva/Tournament.h"

#include "zolva/GameRecord.h"
#include "zolva/TextFile.h"

namespace zolva {
namespace {

void Call(const std::function<void()>& hook) {
  if (hook) hook();
}

}  // namespace

TTournament::TTournament(TRoster& roster, TResultsTable& table) : roster_(roster), table_(table) {}

void TTournament::CreateLog(const char* fileName) const {
  // The folder is tested first, so that an error about it names the folder and not the log.
  RaiseIfFailed(FolderReachable(roster_.HeldPath()), roster_.Folder);
  RaiseIfFailed(ReplaceWhole(roster_.HeldPath() + fileName, "\r\n"), fileName);
}

void TTournament::AppendLogLine(const char* fileName, const std::string& line) const {
  RaiseIfFailed(FolderReachable(roster_.HeldPath()), roster_.Folder);
  // The log was created when the run started; a log that has gone since is an error.
  RaiseIfFailed(AppendWhole(roster_.HeldPath() + fileName, line + "\r\n"), fileName);
}

void TTournament::CutLog(const char* fileName, std::size_t length) const {
  RaiseIfFailed(FolderReachable(roster_.HeldPath()), roster_.Folder);
  RaiseIfFailed(CutTo(roster_.HeldPath() + fileName, length), fileName);
}

// A win is worth 3 points, a draw 1 to each side. Both games of a pair add to the same two cells:
// if A wins one and draws the other, A has 4 against B and B has 1 against A. A result that is
// neither a draw nor 1 counts as a win for the second contestant.
void TTournament::Score(const TPairing& game, TOutcome result) {
  auto& points = table_.Points;
  auto& totals = roster_.Totals;
  if (result == OutcomeDraw) {
    points[game.First][game.Second] += 1;
    points[game.Second][game.First] += 1;
    totals[game.First] += 1;
    totals[game.Second] += 1;
    return;
  }
  const int winner = result == 1 ? game.First : game.Second;
  const int loser = result == 1 ? game.Second : game.First;
  points[winner][loser] += 3;
  totals[winner] += 3;
}

void TTournament::RewriteCells(const TPairing& game) {
  const int a = game.First;
  const int b = game.Second;
  const int last = table_.ColCount() - 1;
  // SetCell takes the column first: row a, column b shows what a scored against b, and the last
  // column shows the total.
  table_.SetCell(b, a, std::to_string(table_.Points[a][b]));
  table_.SetCell(last, a, std::to_string(roster_.Totals[a]));
  table_.SetCell(a, b, std::to_string(table_.Points[b][a]));
  table_.SetCell(last, b, std::to_string(roster_.Totals[b]));
}

// Null for an index out of range and for a game without a result yet. The pointer leads into
// finished_, which Record can grow and a new run clears, so it should not be held across either.
const TGameResult* TTournament::Finished(int gameIndex) const {
  if (gameIndex < 0 || gameIndex >= static_cast<int>(finished_.size())) return nullptr;
  const auto& result = finished_[gameIndex];
  return result ? &*result : nullptr;
}

// Shared by played and restored games, so both are counted alike. It writes no log, because a
// restored game's lines are already there. Calling it twice for one game would count its points
// twice.
void TTournament::Record(int gameIndex, const TGameResult& result) {
  const TPairing game = Schedule.Game(gameIndex);
  Score(game, result.Result);
  RewriteCells(game);
  Standings.Record(game, result.Result);
  Standings.RecordTimes(game, result.MoveMs);
  if (gameIndex >= static_cast<int>(finished_.size()))
    finished_.resize(static_cast<std::size_t>(gameIndex) + 1);
  finished_[gameIndex] = result;
  if (Hooks.SetRowImage) Hooks.SetRowImage(gameIndex, result.Result);
}

std::optional<TGameResult> TTournament::PlayGame(int gameIndex) {
  if (Hooks.SetRowImage) Hooks.SetRowImage(gameIndex, RowImagePlaying);
  if (Hooks.ScrollToItem) Hooks.ScrollToItem(gameIndex);
  const std::string& caption = Schedule.Caption(gameIndex);
  if (Hooks.SetStatus) Hooks.SetStatus("Playing: " + caption);
  const TPairing game = Schedule.Game(gameIndex);
  // A PlayMatch hook replaces the local game entirely, and is then given only the index.
  const std::optional<TGameResult> result =
      Hooks.PlayMatch ? Hooks.PlayMatch(gameIndex)
                      : PlayMatch(roster_.Player(game.First), roster_.Player(game.Second),
                                  {Hooks.ShowBoard, Hooks.ProcessMessages, Hooks.Terminated});
  // A game without a result leaves no trace in the logs, the points or the standings.
  if (!result) return std::nullopt;
  // Logged before it is scored: if an append fails, the exception leaves the points and standings
  // without this game.
  AppendLogLine(GamesLogFileName, GamesLogLine(caption, result->Text));
  AppendLogLine(MovesLogFileName, MovesLogLine(roster_, Schedule, gameIndex, result->Columns));
  Record(gameIndex, *result);
  if (Hooks.GameFinished) Hooks.GameFinished(gameIndex, *result);
  return result;
}

// The logs of a new run, or those of a resumed one cut back to what it keeps.
void TTournament::Prepare(const TResumePlan* plan) {
  if (!plan || plan->GamesLogKept == 0) {
    CreateLog(GamesLogFileName);
  } else {
    CutLog(GamesLogFileName, plan->GamesLogKept);
  }
  // With no finished games to keep, the moves log starts anew whatever length the plan gives.
  if (!plan || plan->MovesLogKept == 0 || plan->Done.empty()) {
    CreateLog(MovesLogFileName);
  } else {
    CutLog(MovesLogFileName, plan->MovesLogKept);
  }
}

void TTournament::Restore(const TResumePlan& plan) {
  for (std::size_t k = 0; k < plan.Done.size(); ++k) Record(static_cast<int>(k), plan.Done[k]);
  if (Hooks.GamesRestored) Hooks.GamesRestored(static_cast<int>(plan.Done.size()));
}

bool TTournament::Run() { return RunFrom(nullptr); }

bool TTournament::Resume(const TResumePlan& plan) { return RunFrom(&plan); }

bool TTournament::RunFrom(const TResumePlan* plan) {
  // One run at a time: a second start from inside a wait would rebuild the schedule
  // under this run and query runners of which one is already waiting.
  if (running_ || roster_.Busy()) return false;
  running_ = true;
  if (Hooks.SetLoadEnabled) Hooks.SetLoadEnabled(false);
  bool completed = false;
  // Runs on every way out, a stop or an exception included; without it running_ would stay set and
  // refuse each later start.
  const auto finish = [&] {
    running_ = false;
    if (Hooks.SetLoadEnabled) Hooks.SetLoadEnabled(true);
    if (Hooks.SetStatus) Hooks.SetStatus("Finished");
  };
  try {
    table_.BuildTable(roster_);
    Standings.Reset(roster_.Count());
    finished_.clear();
    if (Hooks.SetStatus) Hooks.SetStatus("Creating tournament schedule...");
    Call(Hooks.ProcessMessages);
    Schedule.Clear();
    Call(Hooks.ScheduleCleared);
    Schedule.Build(roster_);
    if (Hooks.ScheduleRowAdded)
      for (int k = 0; k < Schedule.GameCount; ++k) Hooks.ScheduleRowAdded(k, Schedule.Caption(k));
    // Has to come before the first PlayGame, which only appends to the logs.
    Prepare(plan);
    if (plan) Restore(*plan);
    Call(Hooks.ShowResultsWindow);
    bool stopped = false;
    // The plan's games are the first ones of the schedule: with 5 done, indexes 0 to 4 are
    // restored and play goes on at 5.
    const int first = plan ? static_cast<int>(plan->Done.size()) : 0;
    for (int k = first; k < Schedule.GameCount && !stopped; ++k) {
      PlayGame(k);
      Call(Hooks.ProcessMessages);
      stopped = Hooks.Terminated && Hooks.Terminated();
    }
    // Also reached when a plan already holds every game: the loop is then skipped and the files
    // are still written.
    if (!stopped) {
      table_.SaveResults(ResultsFileName, roster_.HeldPath());
      roster_.SaveCompetitors(CompetitorsFileName, true);
      completed = true;
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return completed;
}

}  // namespace zolva
