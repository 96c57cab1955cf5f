#include "zolva/Tournament.h"

#include "zolva/TextFile.h"

namespace zolva {
namespace {

void Call(const std::function<void()>& hook) {
  if (hook) hook();
}

}  // namespace

TTournament::TTournament(TRoster& roster, TResultsTable& table) : roster_(roster), table_(table) {}

void TTournament::CreateLog() const {
  RaiseIfFailed(ChangeDirectory(roster_.Folder), roster_.Folder);
  RaiseIfFailed(ReplaceWhole(GamesLogFileName, "\r\n"), GamesLogFileName);
}

void TTournament::AppendLogLine(const std::string& line) const {
  RaiseIfFailed(ChangeDirectory(roster_.Folder), roster_.Folder);
  // The log was created when the run started; a log that has gone since is an error.
  RaiseIfFailed(AppendWhole(GamesLogFileName, line + "\r\n"), GamesLogFileName);
}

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
  table_.SetCell(b, a, std::to_string(table_.Points[a][b]));
  table_.SetCell(last, a, std::to_string(roster_.Totals[a]));
  table_.SetCell(a, b, std::to_string(table_.Points[b][a]));
  table_.SetCell(last, b, std::to_string(roster_.Totals[b]));
}

std::optional<TGameResult> TTournament::PlayGame(int gameIndex) {
  if (Hooks.SetRowImage) Hooks.SetRowImage(gameIndex, RowImagePlaying);
  if (Hooks.ScrollToItem) Hooks.ScrollToItem(gameIndex);
  const std::string& caption = Schedule.Caption(gameIndex);
  if (Hooks.SetStatus) Hooks.SetStatus("Playing: " + caption);
  const TPairing game = Schedule.Game(gameIndex);
  const std::optional<TGameResult> result =
      PlayMatch(roster_.Player(game.First), roster_.Player(game.Second),
                {Hooks.ShowBoard, Hooks.ProcessMessages, Hooks.Terminated});
  if (!result) return std::nullopt;
  AppendLogLine(caption + " - " + result->Text);
  Score(game, result->Result);
  RewriteCells(game);
  if (Hooks.SetRowImage) Hooks.SetRowImage(gameIndex, result->Result);
  if (Hooks.GameFinished) Hooks.GameFinished(gameIndex, *result);
  return result;
}

bool TTournament::Run() {
  // One run at a time: a second start from inside a wait would rebuild the schedule
  // under this run and query runners of which one is already waiting.
  if (running_ || roster_.Busy()) return false;
  running_ = true;
  if (Hooks.SetLoadEnabled) Hooks.SetLoadEnabled(false);
  bool completed = false;
  const auto finish = [&] {
    running_ = false;
    if (Hooks.SetLoadEnabled) Hooks.SetLoadEnabled(true);
    if (Hooks.SetStatus) Hooks.SetStatus("Finished");
  };
  try {
    table_.BuildTable(roster_);
    if (Hooks.SetStatus) Hooks.SetStatus("Creating tournament schedule...");
    Call(Hooks.ProcessMessages);
    Schedule.Clear();
    Call(Hooks.ScheduleCleared);
    Schedule.Build(roster_);
    if (Hooks.ScheduleRowAdded)
      for (int k = 0; k < Schedule.GameCount; ++k) Hooks.ScheduleRowAdded(k, Schedule.Caption(k));
    CreateLog();
    Call(Hooks.ShowResultsWindow);
    bool stopped = false;
    for (int k = 0; k < Schedule.GameCount && !stopped; ++k) {
      PlayGame(k);
      Call(Hooks.ProcessMessages);
      stopped = Hooks.Terminated && Hooks.Terminated();
    }
    if (!stopped) {
      table_.SaveResults(ResultsFileName, roster_.Folder);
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
