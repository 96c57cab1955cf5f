/*
 * Holds the contestants of a tournament as numbered rows of file name and author, with a runner
 * for each one that was added by asking its program. AddItem starts from a file name and keeps the
 * row only if the program names its author, while AddListed takes both as given. Ids begin at 1,
 * so row id - 1 and Players[id] belong together. Files are reached through a folder handle that is
 * kept for as long as Folder stays the same.
 */
#include "zolva/Roster.h"

#include "zolva/TextFile.h"

namespace zolva {
namespace {

void Notify(const std::function<void()>& hook) {
  if (hook) hook();
}

}  // namespace

// Returns the number of the attempt that was answered, or 0 when none was. The hook runs after
// every attempt, the answered one too; its false stops further tries but does not undo an answer.
int AskAuthor(TZolvaApp& runner, const std::function<bool()>& afterEach) {
  for (int attempt = 1; attempt <= AuthorQueryTries; ++attempt) {
    const bool answered = runner.QueryAuthor();
    const bool goOn = !afterEach || afterEach();
    if (answered) return attempt;
    if (!goOn) break;
  }
  return 0;
}

TRoster::TRoster(std::shared_ptr<IProcessLauncher> launcher) : launcher_(std::move(launcher)) {}

// Runners end their contestants when they go. No events: their listeners may be gone.
TRoster::~TRoster() {
  for (auto& player : Players) player.reset();
}

// The at() makes an id below 1 or above Count() throw std::out_of_range.
const std::string& TRoster::FileName(int id) const { return rows_.at(id - 1).FileName; }

const std::string& TRoster::Author(int id) const { return rows_.at(id - 1).Author; }

bool TRoster::Busy() const {
  for (int id = 1; id <= Count(); ++id)
    if (Players[id] && Players[id]->Running()) return true;
  return false;
}

void TRoster::ClearItems() {
  for (auto& player : Players) player.reset();
  // A new load opens the folder at its path anew.
  held_.reset();
  rows_.clear();
  Notify(Events.Cleared);
}

void TRoster::PrepareItems(const std::vector<std::string>& fileNames) const {
  if (!launcher_) return;
  // The program and folder as each runner will start them.
  const std::shared_ptr<const TFolderHandle> held = HeldFolder();
  const std::string folder = held->Held() ? held->Resolved() : Folder;
  std::vector<std::string> files;
  for (const std::string& name : fileNames) files.push_back(folder + name);
  launcher_->Prepare(files, folder);
}

// Returns false when the roster is full or the program gives no author. The row is announced
// before the query, so listeners of a refused contestant see RowAdded and then RowRemoved with the
// same id.
bool TRoster::AddItem(const std::string& fileName) {
  if (Count() >= MaxContestants) return false;
  rows_.push_back({fileName, ""});
  const int id = Count();
  if (Events.RowAdded) Events.RowAdded(id, fileName);
  auto runner = std::make_unique<TZolvaApp>(Folder + fileName, launcher_);
  runner->SetFolder(HeldFolder());
  // Through the roster, so a hook set after the load reaches every runner.
  runner->ProcessMessages = [this] { Notify(ProcessMessages); };
  runner->WaitServingEvents = WaitServingEvents;
  TZolvaApp& query = *runner;
  Players[id] = std::move(runner);

  // The new row is still the last one, so popping the back removes the right one and leaves the
  // other ids as they were.
  const auto removeRow = [&] {
    Players[id].reset();
    rows_.pop_back();
    if (Events.RowRemoved) Events.RowRemoved(id);
  };
  bool answered = false;
  try {
    answered = AskAuthor(query) > 0;
  } catch (const TInOutError&) {
    // Every row that later steps read must have an author, so a half-added row goes.
    removeRow();
    throw;
  }
  if (!answered) {
    // The reason must be fetched first: removeRow destroys the runner that `query` refers to.
    LastRefusal = query.FailureReason();
    removeRow();
    return false;
  }
  rows_.back().Author = query.Author();
  if (Events.AuthorSet) Events.AuthorSet(id, query.Author());
  return true;
}

// No runner is made here, so code that walks Players must allow for an empty entry at this id, as
// Busy does.
bool TRoster::AddListed(const std::string& fileName, const std::string& author) {
  if (Count() >= MaxContestants) return false;
  rows_.push_back({fileName, author});
  const int id = Count();
  if (Events.RowAdded) Events.RowAdded(id, fileName);
  if (Events.AuthorSet) Events.AuthorSet(id, author);
  return true;
}

std::string TRoster::CompetitorsText(bool withTotals) const {
  std::string text;
  for (int id = 1; id <= Count(); ++id) {
    text += std::to_string(id) + "," + Author(id) + "," + FileName(id);
    if (withTotals) text += "," + std::to_string(Totals[id]);
    text += "\r\n";
  }
  return text;
}

std::shared_ptr<const TFolderHandle> TRoster::HeldFolder() const {
  // Made on first use and again when Folder has changed; otherwise every caller shares one handle.
  if (!held_ || held_->Path() != Folder) held_ = std::make_shared<const TFolderHandle>(Folder);
  return held_;
}

std::string TRoster::HeldPath() const { return HeldFolder()->Where(); }

void TRoster::SaveCompetitors(const std::string& fileName, bool withTotals) const {
  // The path checked is the held one, but a failure is reported under the folder name the roster
  // was given.
  RaiseIfFailed(FolderReachable(HeldPath()), Folder);
  RaiseIfFailed(ReplaceWhole(HeldPath() + fileName, CompetitorsText(withTotals)), fileName);
}

}  // namespace zolva
