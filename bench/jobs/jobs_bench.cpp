// A tournament of 8 contestants that each think 40 ms per move (56 games), played by
// `zolvaref tournament --jobs 1` and then `--jobs 8` in one run of this program; the wall
// times, their ratio, and whether the two gave the same files. The machine's cores and
// its load before and after are printed, since other work on it changes the figures.
//
// usage: jobs_bench CONTESTANT ZOLVAREF [JOBS]

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "MachineState.h"
#include "BareSpawn.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Contestants = 8;

using zolva::bench::LoadAverage;
using zolva::bench::Slurp;

void MakeFolder(const std::string& folder, const std::string& fixture) {
  std::filesystem::create_directories(folder);
  for (int i = 1; i <= Contestants; ++i) {
    const std::string name = "slow40-" + std::to_string(i) + ".exe";
    std::filesystem::copy_file(fixture, folder + name);
    std::ofstream(folder + name + ".author", std::ios::binary) << "Thinker " << i;
  }
}

double Run(const std::string& zolvaref, const std::string& folder, int jobs) {
  const auto start = Clock::now();
  const int exit = zolva::bench::SpawnAndWait(
      {zolvaref, "tournament", "--jobs", std::to_string(jobs), folder}, "/");
  if (exit != 0) {
    std::fprintf(stderr, "zolvaref --jobs %d exited %d\n", jobs, exit);
    std::exit(1);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CONTESTANT ZOLVAREF [JOBS]\n", argv[0]);
    return 2;
  }
  const std::string fixture = std::filesystem::absolute(argv[1]).string();
  const std::string zolvaref = std::filesystem::absolute(argv[2]).string();
  const int jobs = argc > 3 ? std::max(2, std::atoi(argv[3])) : 8;
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("zolva-jobs-bench-" + std::to_string(::getpid()));
  const std::string serial = work.string() + "/serial/", parallel = work.string() + "/parallel/";
  MakeFolder(serial, fixture);
  MakeFolder(parallel, fixture);

  std::printf("cores:                  %u\n", std::thread::hardware_concurrency());
  std::printf("load before:            %s\n", LoadAverage().c_str());
  std::fflush(stdout);
  const double one = Run(zolvaref, serial, 1);
  const double many = Run(zolvaref, parallel, jobs);
  std::printf("load after:             %s\n", LoadAverage().c_str());
  bool same = true;
  for (const char* file : {"GAMES.LOG", "MOVES.LOG", "RESULTS.CSV", "COMPETITORS.CSV"})
    same = same && Slurp(serial + file) == Slurp(parallel + file);
  std::filesystem::remove_all(work);

  std::printf("games:                  %d, contestants thinking 40 ms a move\n",
              Contestants * (Contestants - 1));
  std::printf("--jobs 1:               %.2f s\n", one);
  std::printf("--jobs %d:               %.2f s\n", jobs, many);
  std::printf("speed-up:               %.2f (target >= 6 on 8 cores or more)\n", one / many);
  std::printf("same files:             %s\n", same ? "yes" : "NO");
  return same ? 0 : 1;
}
