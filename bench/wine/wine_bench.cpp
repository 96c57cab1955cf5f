// Cost of one refereed move of a 64-bit Windows contestant on Linux: TZolvaApp::MakeMove
// (through Wine, with the kit's server) against a bare `wine` run of the same program with
// a warm server, interleaved so both see the same machine. Then the bare run cold, with
// no server up, to show what the kit's persistent server saves. Runs in a prefix of its own.
//
// usage: wine_bench PE-CONTESTANT [ROUNDS]

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BareSpawn.h"
#include "zolva/ExchangeFiles.h"
#include "zolva/TextFile.h"
#include "zolva/WineHost.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// What any referee of a Windows program must do at the least: question, `wine`, answer.
bool BareMove(const std::string& wine, const std::string& program, const std::string& folder,
              const zolva::TBoard& board) {
  zolva::WriteFileBytes(folder + "ZOLVA.SIS", zolva::MoveQuestion(1, board),
                        zolva::WriteMode::Replace);
  ::unlink((folder + "ZOLVA.VAL").c_str());
  if (zolva::bench::SpawnAndWait({wine, program}, folder) != 0) return false;
  zolva::TBoard answer;
  return zolva::ReadMoveFile(folder + "ZOLVA.VAL", answer) && answer != board;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PE-CONTESTANT [ROUNDS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 100;
  const int coldRounds = 5;
  zolva::FillTextTable();

  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("zolva-wine-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(work);
  const std::string folder = work.string() + "/";
  const std::string program = folder + "left.exe";
  std::filesystem::copy_file(argv[1], program);
  // Both sides run in the same fresh prefix with the same settings.
  ::setenv("WINEPREFIX", (folder + "prefix").c_str(), 1);
  ::setenv("WINEDEBUG", "-all", 1);
  ::setenv("WINEDLLOVERRIDES", "winemenubuilder.exe=d", 1);
  const zolva::TWineInstall wine = zolva::FindWineInstall();
  if (wine.Wine.empty()) {
    std::fprintf(stderr, "Wine is not installed\n");
    return 1;
  }

  zolva::TZolvaApp runner(program);
  const zolva::TBoard empty;
  const auto p0 = Clock::now();
  if (!runner.MakeMove(1, empty)) {
    std::fprintf(stderr, "first move failed: %s %s\n", runner.LastError().c_str(),
                 runner.StartRefusal().c_str());
    return 1;
  }
  const double preparation = Ms(Clock::now() - p0);

  std::vector<double> refereed, bare;
  for (int i = 0; i < rounds + 5; ++i) {
    const auto t0 = Clock::now();
    const bool moved = runner.MakeMove(1, empty);
    const auto t1 = Clock::now();
    const bool spawned = BareMove(wine.Wine, program, folder, empty);
    const auto t2 = Clock::now();
    if (!moved || !spawned) {
      std::fprintf(stderr, "round %d failed: %s\n", i, runner.LastError().c_str());
      return 1;
    }
    if (i < 5) continue;  // warm-up
    refereed.push_back(Ms(t1 - t0));
    bare.push_back(Ms(t2 - t1));
  }

  // Cold: no server up, so the run starts one and Wine's services with it.
  std::vector<double> cold;
  for (int i = 0; i < coldRounds; ++i) {
    zolva::bench::SpawnAndWait({wine.Wineserver, "-k"}, folder);
    zolva::bench::SpawnAndWait({wine.Wineserver, "-w"}, folder);
    const auto t0 = Clock::now();
    if (!BareMove(wine.Wine, program, folder, empty)) {
      std::fprintf(stderr, "cold round %d failed\n", i);
      return 1;
    }
    cold.push_back(Ms(Clock::now() - t0));
  }
  zolva::bench::SpawnAndWait({wine.Wineserver, "-k"}, folder);
  zolva::bench::SpawnAndWait({wine.Wineserver, "-w"}, folder);
  std::filesystem::remove_all(work);

  const double runnerMedian = Median(refereed), bareMedian = Median(bare);
  std::printf("rounds:                          %d (cold %d)\n", rounds, coldRounds);
  std::printf("first move, fresh prefix:        %.0f ms (preparation, outside the limit)\n",
              preparation);
  std::printf("MakeMove median (kit, warm):     %.3f ms\n", runnerMedian);
  std::printf("bare wine median, warm server:   %.3f ms\n", bareMedian);
  std::printf("bare wine median, cold server:   %.3f ms\n", Median(cold));
  std::printf("ratio kit / bare warm:           %.3f (target <= 1.25)\n",
              runnerMedian / bareMedian);
  return 0;
}
