// Fair time under load: games played the way `zolvaref tournament --jobs N` plays them
// (one `zolvaref game --record --times` worker per game, N at once), in five settings:
//   --jobs 1                    one game at a time
//   --jobs cores                as many games as cores
//   --jobs cores, hogs          the same while rivals in other games burn every core: each
//                               hog starts 15 spinning threads during its moves
//   --jobs cores, session hogs  the hogs' 15 spinners are processes, each in a session of
//                               its own (the scheduler shares the CPU by session)
//   each of the last three again with --affinity (every worker and its contestants on a
//   core of their own)
// It reports the innocent contestant's measured move times (it computes for 40 ms of CPU
// time a move), their median and p99 on the referee's clock, and the false time-outs of a
// contestant that answers after 2,800 ms, within the 3,000 ms limit (target: none, and
// the innocent's p99 within 1.5 times its --jobs 1 figure).
//
// usage: fairness_bench CONTESTANT ZOLVAREF [CORES]

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MachineState.h"
#include "zolva/CpuAffinity.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const char* const Innocent = "burn40-innocent.exe";
const char* const Probe = "slow2800-probe.exe";
const char* const Opponent = "left-opponent.exe";
const char* const ThreadHog = "hog300-threads.exe";
const char* const SessionHog = "hogs300-sessions.exe";

using zolva::bench::LoadAverage;
using zolva::bench::Slurp;

void MakeFolder(const std::string& folder, const std::string& contestant) {
  std::filesystem::create_directories(folder);
  std::string competitors;
  int id = 0;
  for (const char* name : {Innocent, Probe, Opponent, ThreadHog, SessionHog}) {
    std::filesystem::copy_file(contestant, folder + name);
    competitors += std::to_string(++id) + "," + name + "," + name + "\r\n";
  }
  // The workers take the author lines from here instead of asking.
  std::ofstream(folder + "COMPETITORS.CSV", std::ios::binary) << competitors;
}

struct Setting {
  const char* Name;
  int Jobs;
  int Probes;           // games of the 2,800 ms contestant, played at once from the start
  const char* Hog;      // the hogs' program, or nullptr
  int HogSlots;         // workers that play hog games the whole time
  int InnocentGames;    // with no probes: how many innocent games to play
  bool Affinity;
};

struct Figures {
  std::vector<double> Innocent;
  std::vector<double> Probe;
  int TimeOuts = 0;
  int Games = 0;
  double Seconds = 0;
};

class Run {
 public:
  Run(std::string zolvaref, std::string folder, std::string work)
      : zolvaref_(std::move(zolvaref)), folder_(std::move(folder)), work_(std::move(work)) {}

  Figures Play(const Setting& setting) {
    figures_ = {};
    const auto start = Clock::now();
    std::vector<std::string> roles;  // per worker slot: what it plays
    for (int slot = 0; slot < setting.Jobs; ++slot)
      roles.push_back(slot < setting.Probes ? Probe
                      : slot < setting.Probes + setting.HogSlots ? setting.Hog
                                                                 : Innocent);
    std::map<pid_t, std::pair<int, int>> running;  // pid -> slot, game
    int probesToStart = setting.Probes, probesDone = 0, innocentLeft = setting.InnocentGames;
    // Probes play one game each; the other workers go on until the last probe is done.
    const auto more = [&](const std::string& role) {
      if (role == Probe) return probesToStart-- > 0;
      if (setting.Probes > 0) return probesDone < setting.Probes;
      return innocentLeft-- > 0;
    };
    for (int slot = 0; slot < setting.Jobs; ++slot)
      if (more(roles[slot])) running[Start(roles[slot], slot, setting.Affinity)] = {slot, game_};
    while (!running.empty()) {
      int status = 0;
      const pid_t pid = ::waitpid(-1, &status, 0);
      if (pid < 0) break;
      const auto [slot, game] = running[pid];
      running.erase(pid);
      Ended(roles[slot], game, status);
      if (roles[slot] == Probe) ++probesDone;
      if (more(roles[slot])) running[Start(roles[slot], slot, setting.Affinity)] = {slot, game_};
    }
    figures_.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return figures_;
  }

 private:
  pid_t Start(const std::string& first, int slot, bool affinity) {
    ++game_;
    std::vector<std::string> args = {zolvaref_, "game", "--number", std::to_string(game_ % 870 + 1),
                                     "--record", Record(game_), "--times", Record(game_) + ".ms"};
    if (affinity) {
      static const std::vector<int> cpus = zolva::AllowedCpus();
      args.push_back("--cpu");
      args.push_back(std::to_string(cpus[static_cast<std::size_t>(slot) % cpus.size()]));
    }
    args.push_back(folder_ + first);
    args.push_back(folder_ + Opponent);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      std::perror("posix_spawn");
      std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  void Ended(const std::string& first, int game, int status) {
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "a worker failed (status %d)\n", status);
      std::exit(1);
    }
    ++figures_.Games;
    const std::string record = Slurp(Record(game));
    if (first != Opponent && record.find("Player 1 lost") != std::string::npos &&
        first != ThreadHog && first != SessionHog)
      ++figures_.TimeOuts;
    std::istringstream times(Slurp(Record(game) + ".ms"));
    int move = 0;
    for (double ms; times >> ms; ++move)
      if (move % 2 == 0 && first == Innocent) figures_.Innocent.push_back(ms);
      else if (move % 2 == 0 && first == Probe) figures_.Probe.push_back(ms);
    std::filesystem::remove(Record(game));
    std::filesystem::remove(Record(game) + ".ms");
  }

  std::string Record(int game) const { return work_ + std::to_string(game) + ".rec"; }

  std::string zolvaref_, folder_, work_;
  Figures figures_;
  int game_ = 0;
};

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CONTESTANT ZOLVAREF [CORES]\n", argv[0]);
    return 2;
  }
  const std::string contestant = std::filesystem::absolute(argv[1]).string();
  const std::string zolvaref = std::filesystem::absolute(argv[2]).string();
  const int cores = argc > 3 ? std::atoi(argv[3]) : static_cast<int>(zolva::AllowedCpus().size());
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("zolva-fairness-bench-" + std::to_string(::getpid()));
  const std::string folder = work.string() + "/cup/", records = work.string() + "/";
  MakeFolder(folder, contestant);
  // The workers' copies go here too, and with it.
  ::setenv("TMPDIR", work.c_str(), 1);

  std::printf("cores:       %d\nload before: %s\n", cores, LoadAverage().c_str());
  std::fflush(stdout);
  const int probes = 3, hogs = cores / 2;
  const std::string cores_ = std::to_string(cores);
  const Setting settings[] = {
      {"--jobs 1", 1, 0, nullptr, 0, 30, false},
      {"--jobs cores", cores, probes, nullptr, 0, 0, false},
      {"--jobs cores, thread hogs", cores, probes, ThreadHog, hogs, 0, false},
      {"--jobs cores, session hogs", cores, probes, SessionHog, hogs, 0, false},
      {"--jobs cores --affinity", cores, probes, nullptr, 0, 0, true},
      {"--jobs cores --affinity, thread hogs", cores, probes, ThreadHog, hogs, 0, true},
      {"--jobs cores --affinity, session hogs", cores, probes, SessionHog, hogs, 0, true},
  };
  Run run(zolvaref, folder, records);
  double serialP99 = 0;
  bool met = true;
  std::printf("\n%-40s %6s %8s %8s %8s %7s %10s %9s\n", "setting", "moves", "median", "p99", "max",
              "p99/1", "2800 max", "time-outs");
  for (const Setting& setting : settings) {
    const Figures figures = run.Play(setting);
    const double p99 = Quantile(figures.Innocent, 0.99);
    if (setting.Jobs == 1) serialP99 = p99;
    const double ratio = serialP99 > 0 ? p99 / serialP99 : 0;
    const double probeMax =
        figures.Probe.empty() ? 0 : *std::max_element(figures.Probe.begin(), figures.Probe.end());
    std::printf("%-40s %6zu %6.0f ms %5.0f ms %5.0f ms %7.2f %7.0f ms %9d\n", setting.Name,
                figures.Innocent.size(), Quantile(figures.Innocent, 0.5), p99,
                Quantile(figures.Innocent, 1.0), ratio, probeMax, figures.TimeOuts);
    std::fflush(stdout);
    met = met && figures.TimeOuts == 0;
  }
  std::printf("\nload after:  %s\n", LoadAverage().c_str());
  std::printf("targets: no time-out at 2,800 ms; the innocent's p99 within 1.5 times its --jobs 1 figure\n");
  std::filesystem::remove_all(work);
  return met ? 0 : 1;
}
