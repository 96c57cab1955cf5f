// Cost of one refereed move of a 64-bit Windows contestant on Linux: TZolvaApp::MakeMove
// (through Wine, with the kit's server, sandbox off) against a bare `wine` run of the same
// program with a warm server, and the same move in the contestant's sandbox (Wine's server
// and services kept inside it) beside them, interleaved so all three see the same machine.
// The sandbox's first query (starting it, and Wine inside it) is given on its own. Then the
// bare run cold, with no server up, to show what the kit's persistent server saves. Runs
// in a prefix of its own.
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
#include "zolva/Sandbox.h"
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
  zolva::SetSandboxFailureNotice([](const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
  });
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

  const zolva::TBoard empty;
  // The fresh prefix, as the first Windows contestant of a kit prepares it.
  const auto f0 = Clock::now();
  std::string failure;
  if (!zolva::TWineHost::Shared().PreparePrefix(failure)) {
    std::fprintf(stderr, "no prefix: %s\n", failure.c_str());
    return 1;
  }
  const double prefixMade = Ms(Clock::now() - f0);

  const std::string noSandbox = zolva::SandboxUnavailableReason();
  zolva::TZolvaApp boxed(program, zolva::ContestantLauncher(zolva::TSandboxSettings{}));
  double firstBoxed = 0;
  if (noSandbox.empty()) {
    // Started before the unsandboxed launcher's first contestant, whose clean-up spares
    // only what is older than that.
    const auto b0 = Clock::now();
    if (!boxed.MakeMove(1, empty)) {
      std::fprintf(stderr, "first sandboxed move failed: %s\n", boxed.LastError().c_str());
      return 1;
    }
    firstBoxed = Ms(Clock::now() - b0);
    if (boxed.ExchangeDir() == folder) {
      std::fprintf(stderr, "the sandboxed move ran without a sandbox\n");
      return 1;
    }
  }

  zolva::TSandboxSettings off;
  off.Enabled = false;
  zolva::TZolvaApp runner(program, zolva::ContestantLauncher(off));
  const auto p0 = Clock::now();
  if (!runner.MakeMove(1, empty)) {
    std::fprintf(stderr, "first move failed: %s %s\n", runner.LastError().c_str(),
                 runner.StartRefusal().c_str());
    return 1;
  }
  const double preparation = Ms(Clock::now() - p0);

  std::vector<double> refereed, bare, sandboxed;
  for (int i = 0; i < rounds + 5; ++i) {
    const auto t0 = Clock::now();
    const bool moved = runner.MakeMove(1, empty);
    const auto t1 = Clock::now();
    const bool spawned = BareMove(wine.Wine, program, folder, empty);
    const auto t2 = Clock::now();
    const bool boxedMoved = !noSandbox.empty() || boxed.MakeMove(1, empty);
    const auto t3 = Clock::now();
    if (!moved || !spawned || !boxedMoved) {
      std::fprintf(stderr, "round %d failed: %s %s\n", i, runner.LastError().c_str(),
                   boxed.LastError().c_str());
      return 1;
    }
    if (i < 5) continue;  // warm-up
    refereed.push_back(Ms(t1 - t0));
    bare.push_back(Ms(t2 - t1));
    sandboxed.push_back(Ms(t3 - t2));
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
  std::printf("fresh prefix prepared:           %.0f ms (once, outside the limit)\n", prefixMade);
  std::printf("first move, prefix prepared:     %.0f ms (the server and its warm-up, outside the limit)\n",
              preparation);
  std::printf("MakeMove median (kit, warm):     %.3f ms\n", runnerMedian);
  std::printf("bare wine median, warm server:   %.3f ms\n", bareMedian);
  std::printf("bare wine median, cold server:   %.3f ms\n", Median(cold));
  std::printf("ratio kit / bare warm:           %.3f (target <= 1.25)\n",
              runnerMedian / bareMedian);
  if (!noSandbox.empty()) {
    std::printf("sandboxed:                       not measured: %s\n", noSandbox.c_str());
    return 0;
  }
  const double boxedMedian = Median(sandboxed);
  std::printf("first sandboxed move:            %.0f ms (the sandbox and Wine in it start)\n",
              firstBoxed);
  std::printf("MakeMove median, sandboxed:      %.3f ms\n", boxedMedian);
  std::printf("ratio sandboxed / kit:           %.3f\n", boxedMedian / runnerMedian);
  return 0;
}
