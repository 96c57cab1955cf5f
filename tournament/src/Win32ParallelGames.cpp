// zolvaref.exe plays one game at a time: its workers would need a job object and a
// console of their own each, which the Windows build does not have yet. `--jobs` above 1
// is refused when the command line is read, so nothing here is reached in use.

#include "zolva/ParallelGames.h"

namespace zolva {

TParallelGames::TParallelGames(const TRoster& roster, int /*jobs*/, TStopCount stops,
                               TWorkerExits exits, const std::string& /*program*/,
                               TParallelHooks hooks, bool affinity,
                               const std::vector<std::string>& /*listed*/)
    : roster_(roster),
      jobs_(1),
      affinity_(affinity),
      stops_(std::move(stops)),
      exits_(exits),
      hooks_(std::move(hooks)),
      scratch_("zolvaref-jobs-") {
  throw TWorkerFailed("games at once are not available on Windows");
}

TParallelGames::~TParallelGames() = default;

std::optional<TGameResult> TParallelGames::Play(int /*gameIndex*/) {
  throw TWorkerFailed("games at once are not available on Windows");
}

void TParallelGames::Begin() {}

void TParallelGames::StartAt(int /*first*/) {}

void TParallelGames::TakePlayed(std::map<int, TGameResult> /*played*/) {}

int JobsForCores() { return 1; }

}  // namespace zolva
