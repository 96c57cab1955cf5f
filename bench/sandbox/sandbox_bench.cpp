// What the sandbox costs a move: MakeMove of an instant contestant in its sandbox against
// the same MakeMove without one, alternating move by move so both see the same machine
// (and, where the sandbox counts its memory in a cgroup, the sandbox that limits each
// process's address space instead, as where no cgroup can be made);
// and, apart, the first query of a contestant, which starts its sandbox.
//
// usage: sandbox_bench CONTESTANT [ROUNDS] [FIRSTS]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "zolva/Sandbox.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Ms(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

zolva::TSandboxSettings Settings(bool sandboxed, bool memoryCgroup = true) {
  zolva::TSandboxSettings settings;
  settings.Enabled = sandboxed;
  settings.MemoryCgroup = memoryCgroup;
  return settings;
}

// One move, timed; negative when it failed.
double TimedMove(zolva::TZolvaApp& runner) {
  const auto start = Clock::now();
  if (!runner.MakeMove(1, zolva::TBoard{})) {
    std::fprintf(stderr, "move failed: %s\n", runner.LastError().c_str());
    return -1;
  }
  return Ms(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CONTESTANT [ROUNDS] [FIRSTS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 400;
  const int firsts = argc > 3 ? std::atoi(argv[3]) : 30;
  zolva::FillTextTable();
  if (const std::string reason = zolva::SandboxUnavailableReason(); !reason.empty()) {
    std::fprintf(stderr, "no sandbox on this machine: %s\n", reason.c_str());
    return 1;
  }

  const std::filesystem::path work = std::filesystem::temp_directory_path() /
                                     ("zolva-sandbox-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(work);
  const std::string folder = work.string() + "/";
  const std::string program = folder + "left.exe";
  std::filesystem::copy_file(argv[1], program, std::filesystem::copy_options::overwrite_existing);

  // Where a memory cgroup can be made, the sandbox counts its memory there; the same
  // sandbox with each process's address space limited instead is measured beside it.
  const bool resident = zolva::SandboxCountsResidentMemory();
  std::vector<double> sandboxed, addressSpace, plain;
  {
    zolva::TZolvaApp inside(program, zolva::ContestantLauncher(Settings(true)));
    zolva::TZolvaApp limited(program, zolva::ContestantLauncher(Settings(true, false)));
    zolva::TZolvaApp outside(program, zolva::ContestantLauncher(Settings(false)));
    // The sandboxes start before the rounds; their start is timed with the first queries below.
    if (TimedMove(inside) < 0 || (resident && TimedMove(limited) < 0)) return 1;
    // Each round in a turned order, so that no kind always follows the same other.
    std::vector<std::pair<zolva::TZolvaApp*, std::vector<double>*>> kinds = {
        {&inside, &sandboxed}, {&outside, &plain}};
    if (resident) kinds.push_back({&limited, &addressSpace});
    for (int i = 0; i < rounds + 20; ++i) {
      for (std::size_t k = 0; k < kinds.size(); ++k) {
        const auto& [runner, times] = kinds[(i + k) % kinds.size()];
        const double took = TimedMove(*runner);
        if (took < 0) return 1;
        if (i >= 20) times->push_back(took);  // past the warm-up
      }
    }
  }
  // A new launcher each time: its first query starts the contestant's sandbox.
  std::vector<double> firstSandboxed, firstPlain;
  for (int i = 0; i < firsts; ++i) {
    for (const bool inSandbox : {true, false}) {
      zolva::TZolvaApp runner(program, zolva::ContestantLauncher(Settings(inSandbox)));
      const double took = TimedMove(runner);
      if (took < 0) return 1;
      (inSandbox ? firstSandboxed : firstPlain).push_back(took);
    }
  }
  std::filesystem::remove_all(work);

  const double in = Median(sandboxed), out = Median(plain);
  std::printf("rounds:                        %d\n", rounds);
  std::printf("run as:                        %s\n",
              ::getuid() == 0 ? "root" : ("uid " + std::to_string(::getuid())).c_str());
  std::printf("sandboxed MakeMove median:     %.3f ms\n", in);
  std::printf("unsandboxed MakeMove median:   %.3f ms\n", out);
  std::printf("ratio:                         %.3f (target <= 1.25)\n", in / out);
  std::printf("memory limit counted:          %s\n",
              resident ? "in a memory cgroup (resident)" : "per process (address space)");
  if (resident) {
    const double space = Median(addressSpace);
    std::printf("sandboxed, address space limit: %.3f ms, ratio %.3f\n", space, space / out);
  }
  std::printf("first query, sandboxed:        %.3f ms (median of %d, the sandbox's start included)\n",
              Median(firstSandboxed), firsts);
  std::printf("first query, unsandboxed:      %.3f ms\n", Median(firstPlain));
  return 0;
}
