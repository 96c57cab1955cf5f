// Cost of one refereed move: TZolvaApp::MakeMove against a bare spawn-and-wait of the
// same instant contestant doing the same file work, interleaved so both see the same machine.
//
// usage: runner_bench CONTESTANT [ROUNDS]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BareSpawn.h"
#include "zolva/ExchangeFiles.h"
#include "zolva/TextFile.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// What any referee must do at the least: question, launch, wait, answer.
bool BareMove(const std::string& program, const std::string& folder, const zolva::TBoard& board) {
  const std::string question = zolva::MoveQuestion(1, board);
  zolva::WriteFileBytes(folder + "ZOLVA.SIS", question, zolva::WriteMode::Replace);
  ::unlink((folder + "ZOLVA.VAL").c_str());
  if (zolva::bench::SpawnAndWait({program}, folder) < 0) return false;
  zolva::TBoard answer;
  return zolva::ReadMoveFile(folder + "ZOLVA.VAL", answer) && answer != board;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CONTESTANT [ROUNDS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 400;
  zolva::FillTextTable();

  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("zolva-runner-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(work);
  const std::string folder = work.string() + "/";
  const std::string program = folder + "left.exe";
  std::filesystem::copy_file(argv[1], program, std::filesystem::copy_options::overwrite_existing);

  zolva::TZolvaApp runner(program);
  const zolva::TBoard empty;
  std::vector<double> refereed, bare;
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
  std::filesystem::remove_all(work);

  const double runnerMedian = Median(refereed), bareMedian = Median(bare);
  std::printf("rounds:                 %d\n", rounds);
  std::printf("MakeMove median:        %.3f ms\n", runnerMedian);
  std::printf("bare spawn+wait median: %.3f ms\n", bareMedian);
  std::printf("ratio:                  %.3f (target <= 1.25)\n", runnerMedian / bareMedian);
  return 0;
}
