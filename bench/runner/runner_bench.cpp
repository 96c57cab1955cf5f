// Cost of one refereed move: TZolvaApp::MakeMove against a bare spawn-and-wait of the
// same instant contestant doing the same file work, interleaved so both see the same machine.
// The ratio is the kit's own cost, so it is taken with the sandbox off; the sandboxed move's
// median is printed beside it (bench-sandbox measures that one against the plain move).
//
// With ZOLVAREF, also a one-shot `zolvaref --no-sandbox move` (a whole referee process per
// move, as a script would run it) against the same bare spawn-and-wait, and the sandboxed
// one-shot's median beside it. With LEAST, the same for the least one-shot referee
// (bench/support/least_referee.c), in the same rounds: what any referee that is a process
// of its own costs here beside a bare launch.
//
// usage: runner_bench CONTESTANT [ROUNDS] [ZOLVAREF [LEAST]]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BareSpawn.h"
#include "MachineState.h"
#include "zolva/ExchangeFiles.h"
#include "zolva/Sandbox.h"
#include "zolva/TextFile.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes a copy, so sorting leaves the caller's samples in the order they were measured. Needs at
// least one value; for an even count it gives the upper of the two middle ones, so 400 samples
// yield index 200, the 201st smallest.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// What any referee must do at the least: question, launch, wait, answer.
bool BareMove(const std::string& program, const std::string& folder, const zolva::TBoard& board) {
  const std::string question = zolva::MoveQuestion(1, board);
  zolva::WriteFileBytes(folder + "ZOLVA.SIS", question, zolva::WriteMode::Replace);
  ::unlink((folder + "ZOLVA.VAL").c_str());
  // The old answer is deleted before the launch, so the file read below cannot be left over from
  // the previous round. Only a negative result stops here; any other exit value is left for the
  // answer file to settle.
  if (zolva::bench::SpawnAndWait({program}, folder) < 0) return false;
  zolva::TBoard answer;
  // An answer equal to the question counts as a failure, since no piece was played.
  return zolva::ReadMoveFile(folder + "ZOLVA.VAL", answer) && answer != board;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CONTESTANT [ROUNDS] [ZOLVAREF [LEAST]]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 400;
  // Taken before the runner makes its folder current.
  const std::string zolvaref = argc > 3 ? std::filesystem::absolute(argv[3]).string() : "";
  const std::string least = argc > 4 ? std::filesystem::absolute(argv[4]).string() : "";
  zolva::FillTextTable();
  const std::string loadBefore = zolva::bench::LoadAverage();

  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("zolva-runner-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(work);
  const std::string folder = work.string() + "/";
  const std::string program = folder + "left.exe";
  std::filesystem::copy_file(argv[1], program, std::filesystem::copy_options::overwrite_existing);

  const zolva::TBoard empty;
  std::vector<double> refereed, bare, sandboxed;
  {
    zolva::TSandboxSettings off;
    off.Enabled = false;
    zolva::TZolvaApp runner(program, zolva::ContestantLauncher(off));
    for (int i = 0; i < rounds + 20; ++i) {
      const auto t0 = Clock::now();
      const bool moved = runner.MakeMove(1, empty);
      const auto t1 = Clock::now();
      const bool spawned = BareMove(program, folder, empty);
      const auto t2 = Clock::now();
      if (!moved || !spawned) {
        std::fprintf(stderr, "round %d failed: %s\n", i, runner.LastError().c_str());
        return 1;
      }
      if (i < 20) continue;  // warm-up
      refereed.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      bare.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
  }
  {
    // Without a sandbox on this machine it is the plain runner once more.
    zolva::TZolvaApp sandboxedRunner(program, zolva::ContestantLauncher(zolva::TSandboxSettings{}));
    for (int i = 0; i < rounds / 2 + 10; ++i) {
      const auto t0 = Clock::now();
      const bool inSandbox = sandboxedRunner.MakeMove(1, empty);
      const auto t1 = Clock::now();
      if (!inSandbox) {
        std::fprintf(stderr, "sandboxed round %d failed: %s\n", i,
                     sandboxedRunner.LastError().c_str());
        return 1;
      }
      if (i >= 10) sandboxed.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }

  // The one-shot ratio is taken with the sandbox off, as the in-process one; the
  // sandboxed one-shot is timed in the same rounds and printed beside.
  std::vector<double> oneShot, oneShotBare, oneShotSandboxed, oneShotLeast;
  if (!zolvaref.empty()) {
    const std::string board = folder + "board.txt";
    zolva::WriteFileBytes(board, "000000\n000000\n000000\n000000\n000000\n000000\n",
                          zolva::WriteMode::Replace);
    for (int i = 0; i < rounds / 2 + 10; ++i) {
      const auto t0 = Clock::now();
      const int status = zolva::bench::SpawnAndWait(
          {zolvaref, "--no-sandbox", "move", program, "1"}, folder, board);
      const auto t1 = Clock::now();
      const bool spawned = BareMove(program, folder, empty);
      const auto t2 = Clock::now();
      const int leastStatus =
          least.empty() ? 0 : zolva::bench::SpawnAndWait({least, program, "1"}, folder, board);
      const auto t3 = Clock::now();
      if (status != 0 || !spawned || leastStatus != 0) {
        std::fprintf(stderr, "one-shot round %d failed: status %d, least %d\n", i, status,
                     leastStatus);
        return 1;
      }
      if (i < 10) continue;
      oneShot.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      oneShotBare.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
      if (!least.empty())
        oneShotLeast.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    }
    // Rounds of their own: a sandbox's end goes on in the kernel after the referee has
    // exited, and would slow whatever ran next.
    for (int i = 0; i < rounds / 4 + 5; ++i) {
      const auto t0 = Clock::now();
      const int status = zolva::bench::SpawnAndWait({zolvaref, "move", program, "1"}, folder, board);
      const auto t1 = Clock::now();
      if (status != 0) {
        std::fprintf(stderr, "sandboxed one-shot round %d failed: status %d\n", i, status);
        return 1;
      }
      if (i >= 5) oneShotSandboxed.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }
  std::filesystem::remove_all(work);

  const double runnerMedian = Median(refereed), bareMedian = Median(bare);
  std::printf("load average:           %s before, %s after\n", loadBefore.c_str(),
              zolva::bench::LoadAverage().c_str());
  std::printf("rounds:                 %d\n", rounds);
  std::printf("MakeMove median:        %.3f ms\n", runnerMedian);
  std::printf("bare spawn+wait median: %.3f ms\n", bareMedian);
  std::printf("ratio:                  %.3f (target <= 1.25)\n", runnerMedian / bareMedian);
  if (!oneShot.empty()) {
    const double shot = Median(oneShot), shotBare = Median(oneShotBare);
    std::printf("one-shot zolvaref move: %.3f ms\n", shot);
    std::printf("bare spawn+wait median: %.3f ms\n", shotBare);
    std::printf("one-shot ratio:         %.3f (target <= 1.5)\n", shot / shotBare);
    std::printf("sandboxed one-shot:     %.3f ms%s\n", Median(oneShotSandboxed),
                zolva::SandboxUnavailableReason().empty() ? "" : " (no sandbox here: plain)");
    if (!oneShotLeast.empty())
      std::printf("least one-shot referee: %.3f ms, ratio %.3f\n", Median(oneShotLeast),
                  Median(oneShotLeast) / shotBare);
  }
  std::printf("sandboxed MakeMove:     %.3f ms%s\n", Median(sandboxed),
              zolva::SandboxUnavailableReason().empty() ? "" : " (no sandbox here: plain)");
  return 0;
}
