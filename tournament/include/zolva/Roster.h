#pragma once
// TRoster: the contestants of one tournament, numbered 1..Count() in the order they
// were accepted, each with its runner, file name, author line and total points.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zolva/ProcessLauncher.h"
#include "zolva/ZolvaApp.h"

namespace zolva {

constexpr int MaxContestants = 30;
constexpr int AuthorQueryTries = 3;
constexpr const char* CompetitorsFileName = "COMPETITORS.CSV";

// The info query as a tournament asks it: up to AuthorQueryTries tries, until one is
// answered. `afterEach` runs after every try; false from it ends the asking. The number of
// the answered try, 0 when none was; the author is then the runner's. Throws TInOutError
// as QueryAuthor does.
int AskAuthor(TZolvaApp& runner, const std::function<bool()>& afterEach = {});

// Lets a list view mirror the roster while AddItem waits for an info query.
struct TRosterEvents {
  std::function<void(int id, const std::string& fileName)> RowAdded;
  std::function<void(int id, const std::string& author)> AuthorSet;
  std::function<void(int id)> RowRemoved;  // always the last row
  std::function<void()> Cleared;
};

class TRoster {
 public:
  explicit TRoster(std::shared_ptr<IProcessLauncher> launcher = SystemProcessLauncher());
  ~TRoster();
  TRoster(const TRoster&) = delete;
  TRoster& operator=(const TRoster&) = delete;

  int Count() const { return static_cast<int>(rows_.size()); }
  // Contestant id 1..Count().
  const std::string& FileName(int id) const;
  const std::string& Author(int id) const;
  TZolvaApp& Player(int id) const { return *Players[id]; }
  // True while one of the runners waits for its contestant: the roster must not change then.
  bool Busy() const;

  // The launcher of the runners AddItem makes from now on (a window's sandbox setting,
  // applied at the next load).
  void SetLauncher(std::shared_ptr<IProcessLauncher> launcher) { launcher_ = std::move(launcher); }

  // Destroys every runner (ending a contestant still running) and removes all rows.
  void ClearItems();
  // Enrols Folder + fileName as the next contestant when it answers one of three info
  // queries; false (roster unchanged) when the roster is full or the program stays silent.
  // A TInOutError from the query leaves the roster unchanged too, and propagates.
  bool AddItem(const std::string& fileName);
  // Gets the launcher ready for Folder + each of `fileNames` at once (their sandboxes
  // start side by side), before AddItem queries them one by one.
  void PrepareItems(const std::vector<std::string>& fileNames) const;
  // Lets go of what the launcher keeps ready for the contestants' next queries (their
  // sandboxes), while others play them.
  void LetPlayersGo() const { launcher_->LetGo(); }
  // Adds a contestant as a run's COMPETITORS.CSV lists it, without a runner: for steps
  // that only read a run's records and never start its programs. False when full.
  bool AddListed(const std::string& fileName, const std::string& author);
  // Writes the roster to Folder + fileName; throws TInOutError on the first failed step.
  void SaveCompetitors(const std::string& fileName, bool withTotals) const;
  // The bytes SaveCompetitors writes.
  std::string CompetitorsText(bool withTotals) const;
  // Folder, opened at the first use after a load and held from then on: the runners and
  // the run's files stay in it whatever a contestant puts at its path.
  std::shared_ptr<const TFolderHandle> HeldFolder() const;
  // Where the held folder's files are reached (ending in a separator).
  std::string HeldPath() const;

  // The contestants' folder, ending in "/".
  std::string Folder;
  // The kit's words for why the program AddItem last refused gave no author, if any.
  std::string LastRefusal;
  // Indexed by contestant id; entry 0 is unused.
  std::array<std::unique_ptr<TZolvaApp>, MaxContestants + 1> Players;
  std::array<std::int32_t, MaxContestants + 1> Totals{};
  // Handed to every runner as its hook between wait slices.
  std::function<void()> ProcessMessages;
  // Given to every runner enrolled while it is set, to wait on it among the window
  // events instead of in slices (TZolvaApp::WaitServingEvents).
  TZolvaApp::TEventWait WaitServingEvents;
  TRosterEvents Events;

 private:
  struct Row {
    std::string FileName;
    std::string Author;
  };
  std::vector<Row> rows_;
  std::shared_ptr<IProcessLauncher> launcher_;
  mutable std::shared_ptr<const TFolderHandle> held_;
};

}  // namespace zolva
