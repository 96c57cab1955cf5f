// zolvaref.exe plays one game at a time: its workers would need a job object and a
// console of their own each, which the Windows build does not have yet. `--jobs` above 1
// is refused when the command line is read, so nothing here is reached in use.

#include "ParallelGames.h"

namespace zolva::cli {

TParallelGames::TParallelGames(const TRoster& roster, int /*jobs*/, const StopRequest& stop,
                               bool /*affinity*/)
    : roster_(roster), stop_(stop), scratch_("zolvaref-jobs-") {
  throw TWorkerFailed("games at once are not available on Windows");
}

TParallelGames::~TParallelGames() = default;

std::optional<TGameResult> TParallelGames::Play(int /*gameIndex*/) {
  throw TWorkerFailed("games at once are not available on Windows");
}

int JobsForCores() { return 1; }

}  // namespace zolva::cli
