#include "zolva/RunSession.h"

#include "zolva/AheadLog.h"
#include "zolva/ListedRoster.h"

namespace zolva {

TRunSession::TRunSession(TRoster& roster, TResultsTable& table, TTournament& tournament)
    : roster_(roster), table_(table), tournament_(tournament) {}

TRunSession::~TRunSession() = default;

TLoadResult TRunSession::Load(const std::string& folder, const TLoadHooks& hooks,
                              bool saveRoster, const TPlayOptions* playing) {
  // Read before the load, which a contestant's info query could use to change them.
  found_ = ReadRunFiles(folder);
  collected_.reset();
  parallel_.reset();
  TLoadHooks load = hooks;
  if (playing && playing->Jobs > 1)
    load.Listed = [this, playing](const std::vector<std::string>& entries) {
      parallel_.emplace(roster_, playing->Jobs, playing->Stops, playing->Exits,
                        playing->WorkerProgram, playing->Hooks, playing->Affinity, entries);
    };
  TLoadResult result = TLoadResult::Empty;
  try {
    result = LoadContestants(roster_, table_, folder, load, saveRoster);
  } catch (...) {
    parallel_.reset();
    throw;
  }
  if (result != TLoadResult::Loaded) parallel_.reset();
  return result;
}

bool TRunSession::Resumable(std::string& why) const {
  why.clear();
  if (!found_.GamesLog) return false;
  try {
    PlanResume();
    return true;
  } catch (const TResumeRefused& refused) {
    why = refused.what();
    return false;
  }
}

TResumePlan TRunSession::PlanResume() const {
  TSchedule schedule;
  schedule.Build(roster_);
  TRunFiles files = ReadRunFiles(roster_.Folder);
  files.Competitors = found_.Competitors;
  return zolva::PlanResume(roster_, schedule, files);
}

void TRunSession::Collect(const std::vector<TRecordFile>& records) {
  TSchedule schedule;
  schedule.Build(roster_);
  // Only the roster is checked against the run's files: the logs are made anew.
  zolva::PlanResume(roster_, schedule, {found_.Competitors, std::nullopt, std::nullopt, {}});
  collected_ =
      std::make_shared<std::vector<TGameResult>>(CollectRecords(roster_, schedule, records));
}

void TRunSession::CollectListed(const std::string& folder,
                                const std::vector<TRecordFile>& records) {
  found_ = ReadRunFiles(folder);
  if (!found_.Unreadable.empty()) throw TResumeRefused(found_.Unreadable);
  LoadRunRoster(roster_, folder, found_.Competitors);
  table_.BuildTable(roster_);
  TSchedule schedule;
  schedule.Build(roster_);
  collected_ =
      std::make_shared<std::vector<TGameResult>>(CollectRecords(roster_, schedule, records));
}

bool TRunSession::Play(const TResumePlan* plan, const TPlayOptions& options) {
  auto& playMatch = tournament_.Hooks.PlayMatch;
  const auto before = playMatch;
  // The games an older run played ahead are not a new run's.
  if (!plan) RemoveAheadLog(roster_.HeldPath());
  if (collected_ || options.Jobs <= 1) parallel_.reset();
  if (collected_) {
    playMatch = [games = collected_](int k) { return (*games)[k]; };
  } else if (options.Jobs > 1) {
    // Workers started during the load play a new run only.
    if (parallel_ && !plan)
      parallel_->Begin();
    else
      parallel_.emplace(roster_, options.Jobs, options.Stops, options.Exits,
                        options.WorkerProgram, options.Hooks, options.Affinity);
    if (plan) {
      const int done = static_cast<int>(plan->Done.size());
      parallel_->StartAt(done);
      TSchedule schedule;
      schedule.Build(roster_);
      parallel_->TakePlayed(ReadAheadLogFile(roster_, schedule, roster_.HeldPath(), done));
    }
    playMatch = [this](int k) { return parallel_->Play(k); };
  }
  // However the run ends: the workers end (and their copies go), and what is left in the
  // folder is what a later resume would go on with.
  struct Restore {
    TRunSession& session;
    std::function<std::optional<TGameResult>(int)> previous;
    ~Restore() {
      session.parallel_.reset();
      session.tournament_.Hooks.PlayMatch = previous;
      session.found_ = ReadRunFiles(session.roster_.Folder);
    }
  } restore{*this, before};
  const bool completed = plan ? tournament_.Resume(*plan) : tournament_.Run();
  if (completed) RemoveAheadLog(roster_.HeldPath());
  return completed;
}

}  // namespace zolva
