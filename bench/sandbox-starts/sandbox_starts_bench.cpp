// Sandboxes started at once, as a tournament's workers start theirs: P processes, each
// making ROUNDS launchers in turn that prepare SANDBOXES sandboxes side by side, ask each
// contestant one move and end them all together, through the kit's own SandboxLauncher.
// Prints the starts per second of all processes together, with P = the machine's cores and
// with P = 1 (as many starts in all, one launcher after another), alternately, and their
// ratio. The contestants' folder is under $TMPDIR (or
// /tmp): its file system is printed, since the layers' disk is part of what a start costs.
//
// usage: sandbox_starts_bench CONTESTANT [TIMES] [ROUNDS] [SANDBOXES] [PROCESSES]
//        (a process of its own: sandbox_starts_bench --worker CONTESTANT FOLDER ROUNDS SANDBOXES INDEX)

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MachineState.h"
#include "zolva/Sandbox.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int Contestants = 30;
// Where a worker waits for the go: the read end of a pipe the parent closes.
constexpr int GoDescriptor = 3;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

std::string Program(const std::string& folder, int index) {
  return folder + "c" + std::to_string(index % Contestants + 1) + ".exe";
}

int Worker(const std::string& folder, int rounds, int sandboxes, int index) {
  zolva::FillTextTable();
  // Tried once per process: done before the go, so that it is not timed.
  if (const std::string reason = zolva::SandboxUnavailableReason(); !reason.empty()) {
    std::fprintf(stderr, "no sandbox on this machine: %s\n", reason.c_str());
    return 1;
  }
  char go = 0;
  while (::read(GoDescriptor, &go, 1) < 0 && errno == EINTR) {
  }
  double starting = 0, ending = 0;
  for (int round = 0; round < rounds; ++round) {
    const auto start = Clock::now();
    std::shared_ptr<zolva::IProcessLauncher> launcher =
        zolva::ContestantLauncher(zolva::TSandboxSettings{});
    std::vector<std::string> files;
    for (int i = 0; i < sandboxes; ++i) files.push_back(Program(folder, index * sandboxes + round + i));
    launcher->Prepare(files, folder);
    std::vector<std::unique_ptr<zolva::TZolvaApp>> runners;
    for (const std::string& file : files) {
      runners.push_back(std::make_unique<zolva::TZolvaApp>(file, launcher));
      if (!runners.back()->MakeMove(1, zolva::TBoard{})) {
        std::fprintf(stderr, "move failed: %s\n", runners.back()->LastError().c_str());
        return 1;
      }
    }
    const auto started = Clock::now();
    // The launcher goes with its last runner, and its sandboxes end together.
    runners.clear();
    launcher.reset();
    starting += Seconds(started - start);
    ending += Seconds(Clock::now() - started);
  }
  std::printf("%f %f\n", starting, ending);
  return 0;
}

struct Timing {
  double Seconds = -1;  // from the go to the last worker's end; negative when one failed
  double Starting = 0;  // the workers' time in all, starting sandboxes and asking the moves
  double Ending = 0;    // and ending them
};

Timing Run(const std::string& self, const std::string& contestant, const std::string& folder,
           int processes, int rounds, int sandboxes) {
  int go[2], told[2];
  if (::pipe(go) != 0 || ::pipe(told) != 0) return {};
  std::vector<pid_t> workers;
  for (int p = 0; p < processes; ++p) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, go[0], GoDescriptor);
    posix_spawn_file_actions_adddup2(&actions, told[1], 1);
    posix_spawn_file_actions_addclose(&actions, go[1]);
    posix_spawn_file_actions_addclose(&actions, told[0]);
    std::vector<std::string> words = {self, "--worker", contestant, folder, std::to_string(rounds),
                                      std::to_string(sandboxes), std::to_string(p)};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ) == 0)
      workers.push_back(pid);
    posix_spawn_file_actions_destroy(&actions);
  }
  ::close(go[0]);
  ::close(told[1]);
  // Each worker's own sandbox check takes a moment: the go comes after it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300 + 20 * processes));
  const auto start = Clock::now();
  ::close(go[1]);
  bool failed = workers.size() != static_cast<std::size_t>(processes);
  for (const pid_t pid : workers) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  }
  Timing timing;
  timing.Seconds = failed ? -1 : Seconds(Clock::now() - start);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(told[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  ::close(told[0]);
  std::istringstream lines(text);
  for (double starting, ending; lines >> starting >> ending;) {
    timing.Starting += starting;
    timing.Ending += ending;
  }
  return timing;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 7 && std::string(argv[1]) == "--worker")
    return Worker(argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CONTESTANT [TIMES] [ROUNDS] [SANDBOXES] [PROCESSES]\n", argv[0]);
    return 2;
  }
  const int times = argc > 2 ? std::atoi(argv[2]) : 5;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 4;
  const int sandboxes = argc > 4 ? std::atoi(argv[4]) : 4;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  const int processes = argc > 5 ? std::atoi(argv[5]) : cores;
  zolva::FillTextTable();
  if (const std::string reason = zolva::SandboxUnavailableReason(); !reason.empty()) {
    std::fprintf(stderr, "no sandbox on this machine: %s\n", reason.c_str());
    return 1;
  }
  const std::string self = fs::canonical("/proc/self/exe").string();
  const fs::path work = fs::temp_directory_path() / ("zolva-starts-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  const std::string folder = work.string() + "/";
  for (int i = 0; i < Contestants; ++i) fs::copy_file(argv[1], Program(folder, i));

  const std::string place = zolva::bench::FileSystemOf(folder);
  std::vector<double> many, one, manyEnding, oneEnding;
  for (int time = 0; time < times; ++time) {
    for (const int count : {processes, 1}) {
      // Alone, as many starts in all, one after another.
      const int each = count == 1 ? rounds * processes : rounds;
      const Timing timing = Run(self, argv[1], folder, count, each, sandboxes);
      const double seconds = timing.Seconds;
      if (seconds < 0) {
        std::fprintf(stderr, "a worker failed\n");
        fs::remove_all(work);
        return 1;
      }
      (count == 1 ? one : many).push_back(count * each * sandboxes / seconds);
      (count == 1 ? oneEnding : manyEnding)
          .push_back(timing.Ending / (timing.Starting + timing.Ending));
    }
  }
  fs::remove_all(work);
  std::printf("folder:                     %s, %s\n", folder.c_str(), place.c_str());
  std::printf("cores, load:                %d, %s\n", cores, zolva::bench::LoadAverage().c_str());
  std::printf("each process:               %d launchers in turn, %d sandboxes each, one move a sandbox\n",
              rounds, sandboxes);
  std::printf("starts per second, P = %-3d  median %.0f (runs:", processes, Median(many));
  for (double rate : many) std::printf(" %.0f", rate);
  std::printf(")\nstarts per second, P = 1    median %.0f (runs:", Median(one));
  for (double rate : one) std::printf(" %.0f", rate);
  std::printf(")\neach start at P = %d takes   %.2f times as long as alone\n", processes,
              processes * Median(one) / Median(many));
  std::printf("ending them, of the time:   %.0f %% at P = %d, %.0f %% alone\n",
              100 * Median(manyEnding), processes, 100 * Median(oneEnding));
  return 0;
}
