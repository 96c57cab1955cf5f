// Games at every core against the file system: five back-to-back `zolvaref tournament
// --jobs 0` runs of 30 instant contestants, each after one run of the limit loops (a process per
// core, each doing the least a referee does per move: write ZOLVA.SIS, spawn, wait, read
// ZOLVA.VAL, as many times in all as the tournament asks questions). Prints each run's
// ratio, the median ratio and the slowest run against the fastest. Then the first move:
// the time from the start of `--jobs 1` and of `--jobs 8` to the first move, five times
// each, alternately. It is taken from outside (inotify, on the contestants' folder and on
// everything under the run's own TMPDIR: the workers' copies, the layers on disk) as the
// first ZOLVA.SIS holding a move question that the kit closes after writing, where it can
// be seen (not in a layer in a sandbox's memory); with the sandbox, as a stamping
// contestant's first open of its ".move", which it opens at a move question only (the
// folder beneath its layer sees the open); without it, also as the first move query a
// contestant sees (its own time stamp, which a sandboxed contestant keeps in its layer).
//
// Everything lies under $TMPDIR (or /tmp); its file system is printed, since a disk-backed
// one is what this measures. ZOLVA_SANDBOX=off in the environment measures the kit without
// its sandbox; the limit loops never use one. The machine's cores and load are printed too: other work on
// it changes the figures.
//
// usage: jobs_disk_bench CONTESTANT ZOLVAREF [RUNS]

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MachineState.h"
#include "BareSpawn.h"
#include "zolva/WorkerFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int Contestants = 30;
const std::string Question = "1\r\n000000\r\n000000\r\n000000\r\n000000\r\n000000\r\n000000\r\n";

using zolva::bench::FileSystemOf;
using zolva::bench::LoadAverage;
using zolva::bench::Slurp;

// A folder of `behaviour` contestants; with `target`, each names it in its ".target".
void MakeFolder(const std::string& folder, const std::string& fixture,
                const std::string& behaviour, const std::string& target = "") {
  fs::create_directories(folder);
  for (int i = 1; i <= Contestants; ++i) {
    const std::string name = behaviour + "-" + std::to_string(i) + ".exe";
    fs::copy_file(fixture, folder + name);
    std::ofstream(folder + name + ".author", std::ios::binary) << "Player " << i;
    if (!target.empty()) std::ofstream(folder + name + ".target", std::ios::binary) << target;
  }
}

pid_t Start(const std::vector<std::string>& args, const std::string& temporary = "") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // With `temporary`, the run's TMPDIR, so that what it makes there is its own.
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry)
    if (temporary.empty() || std::string(*entry).rfind("TMPDIR=", 0) != 0) entries.push_back(*entry);
  if (!temporary.empty()) entries.push_back("TMPDIR=" + temporary);
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed) {
    std::fprintf(stderr, "cannot start %s\n", args[0].c_str());
    std::exit(1);
  }
  return pid;
}

// Its exit status; `systemSeconds` gets the system time it and what it waited for spent.
int WaitFor(pid_t pid, double* systemSeconds = nullptr) {
  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  if (systemSeconds)
    *systemSeconds = static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Played {
  double Seconds = 0;
  double SystemSeconds = 0;  // the file system's work shows here
};

Played Tournament(const std::string& zolvaref, const std::string& folder) {
  Played played;
  const auto start = Clock::now();
  const int exit =
      WaitFor(Start({zolvaref, "tournament", "--jobs", "0", folder}), &played.SystemSeconds);
  if (exit != 0) {
    std::fprintf(stderr, "zolvaref --jobs 0 exited %d\n", exit);
    std::exit(1);
  }
  played.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return played;
}

// The move queries a run asked: one per digit after ": " in MOVES.LOG.
long MovesOf(const std::string& folder) {
  std::istringstream log(Slurp(folder + "MOVES.LOG"));
  long moves = 0;
  for (std::string line; std::getline(log, line);) {
    const std::size_t colon = line.rfind(": ");
    if (colon == std::string::npos) continue;
    for (std::size_t i = colon + 2; i < line.size(); ++i) moves += line[i] >= '0' && line[i] <= '9';
  }
  return moves;
}

// One limit loop: `queries` times the least a referee does per question, in `folder`. The
// question is written over in place, as the kit does (the same bytes every time); cutting the
// file first would free and rewrite its block at every question.
int LimitLoop(const std::string& folder, long queries) {
  const std::string program = folder + "left-1.exe";
  for (long i = 0; i < queries; ++i) {
    const int out = ::open((folder + "ZOLVA.SIS").c_str(), O_WRONLY | O_CREAT, 0644);
    if (out < 0 || ::write(out, Question.data(), Question.size()) < 0) return 1;
    ::close(out);
    if (zolva::bench::SpawnAndWait({program}, folder) != 0) return 1;
    char answer[256];
    const int in = ::open((folder + "ZOLVA.VAL").c_str(), O_RDONLY);
    if (in < 0 || ::read(in, answer, sizeof answer) <= 0) return 1;
    ::close(in);
  }
  return 0;
}

// One loop per core, `queries` in all, each a process of its own as the kit's workers are:
// threads of one process would share its address space, and every spawn's stack mapping
// and unmapping would then wait on the others' (and on their processors' flushes).
double LimitLoops(const std::string& self, const std::string& fixture, const std::string& work,
                  long queries, unsigned loops) {
  std::vector<std::string> folders;
  for (unsigned i = 0; i < loops; ++i) {
    folders.push_back(work + "/loop-" + std::to_string(i) + "/");
    fs::create_directories(folders.back());
    std::error_code ignored;
    fs::copy_file(fixture, folders.back() + "left-1.exe", fs::copy_options::overwrite_existing,
                  ignored);
  }
  const auto start = Clock::now();
  std::vector<pid_t> started;
  for (unsigned i = 0; i < loops; ++i) {
    const long share = queries / loops + (i < queries % loops ? 1 : 0);
    started.push_back(Start({self, "--limit-loop", folders[i], std::to_string(share)}));
  }
  bool failed = false;
  for (const pid_t pid : started) failed = WaitFor(pid) != 0 || failed;
  if (failed) {
    std::fprintf(stderr, "a limit loop failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The first move question the kit writes anywhere under the folders it watches: a
// ZOLVA.SIS closed after writing whose first line is a player's number (an info question's
// is 0). Folders made under a watched one are watched as they come, and looked through
// once watched, for what came before the watch. A sandbox's layer in memory is not seen
// from here; the stamping contestant's first open of its ".move", which it opens at a move
// question only, is: the folder beneath the layer shows the open.
class QuestionWatch {
 public:
  QuestionWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~QuestionWatch() { ::close(fd_); }
  void Add(const std::string& folder) {
    const int wd =
        ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_OPEN | IN_ONLYDIR);
    if (wd < 0) return;
    folders_[wd] = folder;
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    std::vector<std::string> inside;
    while (const dirent* entry = ::readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") inside.push_back(name);
    }
    ::closedir(listing);
    for (const std::string& name : inside) Seen(folder + "/" + name, name, false, false);
  }
  // Waits up to `micros` for events.
  void Wait(int micros) {
    pollfd event{fd_, POLLIN, 0};
    const timespec wait{0, micros * 1000L};
    if (::ppoll(&event, 1, &wait, nullptr) <= 0) return;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;)
      for (char* at = buffer; at < buffer + got;) {
        const auto* change = reinterpret_cast<const inotify_event*>(at);
        at += sizeof(inotify_event) + change->len;
        const auto folder = folders_.find(change->wd);
        if (folder == folders_.end() || change->len == 0) continue;
        const std::string name = change->name;
        Seen(folder->second + "/" + name, name, (change->mask & IN_ISDIR) != 0,
             (change->mask & IN_OPEN) != 0);
      }
  }
  bool Asked() const { return found_; }
  bool Read() const { return opened_; }
  Clock::time_point When() const { return when_; }
  Clock::time_point Opened() const { return openedWhen_; }

 private:
  void Seen(const std::string& path, const std::string& name, bool folder, bool open) {
    const std::string marker = ".move";
    if (open) {
      if (!opened_ && name.size() > marker.size() &&
          name.compare(name.size() - marker.size(), marker.size(), marker) == 0) {
        opened_ = true;
        openedWhen_ = Clock::now();
      }
      return;
    }
    struct stat info {};
    if (folder || (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
      Add(path);
      return;
    }
    if (found_ || name != "ZOLVA.SIS") return;
    const std::string first = Slurp(path).substr(0, 1);
    if (first == "1" || first == "2") {
      found_ = true;
      when_ = Clock::now();
    }
  }
  int fd_;
  std::map<int, std::string> folders_;
  bool found_ = false;
  Clock::time_point when_;
  bool opened_ = false;
  Clock::time_point openedWhen_;
};

struct FirstMoves {
  double Question = -1;  // ms to the first move question the kit wrote; -1 if not seen
  double Opened = -1;    // ms to a contestant's first open of its ".move"
  double Stamp = -1;     // ms to the first move query a contestant saw; -1 if none came out
};

// From the start of `--jobs N` to its first move question and to the first move query a
// contestant saw, in ms.
FirstMoves FirstMove(const std::string& zolvaref, const std::string& fixture, const std::string& work,
                     int jobs, int run, bool stampsComeOut) {
  const std::string tag = std::to_string(jobs) + "-" + std::to_string(run);
  const std::string folder = work + "/first-" + tag + "/";
  const std::string stamps = work + "/stamps-" + tag;
  const std::string temporary = work + "/tmp-" + tag;
  MakeFolder(folder, fixture, "stamp", stamps);
  for (int i = 1; i <= Contestants; ++i)
    std::ofstream(folder + "stamp-" + std::to_string(i) + ".exe.move", std::ios::binary);
  fs::create_directories(temporary);
  QuestionWatch questions;
  questions.Add(folder.substr(0, folder.size() - 1));
  questions.Add(temporary);
  const auto start = Clock::now();
  const pid_t pid =
      Start({zolvaref, "tournament", "--jobs", std::to_string(jobs), folder}, temporary);
  const auto giveUp = start + std::chrono::seconds(20);
  long long first = 0;
  // Without the sandbox a worker's copy reads every ".move" as it is made: there the kit's
  // question and the contestant's stamp tell the first move.
  const auto done = [&] {
    return stampsComeOut ? questions.Asked() && first != 0 : questions.Read();
  };
  while (!done() && Clock::now() < giveUp) {
    questions.Wait(200);
    if (stampsComeOut && first == 0) std::istringstream(Slurp(stamps)) >> first;
  }
  // Two requests: the run stops at once, its workers with it.
  ::kill(pid, SIGINT);
  ::kill(pid, SIGINT);
  WaitFor(pid);
  FirstMoves moves;
  const auto since = [&start](Clock::time_point when) {
    return std::chrono::duration<double, std::milli>(when - start).count();
  };
  if (questions.Asked()) moves.Question = since(questions.When());
  if (questions.Read() && !stampsComeOut) moves.Opened = since(questions.Opened());
  const auto began = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         start.time_since_epoch()).count();
  if (first != 0) moves.Stamp = static_cast<double>(first - began) / 1e6;
  return moves;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--limit-loop")
    return LimitLoop(argv[2], std::atol(argv[3]));
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CONTESTANT ZOLVAREF [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string fixture = fs::absolute(argv[1]).string();
  const std::string zolvaref = fs::absolute(argv[2]).string();
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const std::string self = fs::canonical("/proc/self/exe").string();
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::string work =
      (fs::temp_directory_path() / ("zolva-disk-bench-" + std::to_string(::getpid()))).string();
  const std::string tournaments = work + "/t";
  fs::create_directories(tournaments);
  // The loops' folders lie apart on the disk, as the workers' copies do.
  zolva::SpreadSubfolders(work);

  std::printf("TMPDIR file system:     %s\n", FileSystemOf(work).c_str());
  const char* sandbox = std::getenv("ZOLVA_SANDBOX");
  std::printf("ZOLVA_SANDBOX:          %s\n", sandbox ? sandbox : "(not set: the sandbox on)");
  std::printf("cores:                  %u\n", cores);
  std::printf("load before:            %s\n", LoadAverage().c_str());
  std::fflush(stdout);

  // The first run tells how many questions a run asks: the loops then ask as many.
  std::vector<double> times, ratios;
  long queries = 0;
  for (int run = 1; run <= runs; ++run) {
    const std::string folder = tournaments + "/" + std::to_string(run) + "/";
    MakeFolder(folder, fixture, "left");
    double limit = 0;
    if (queries > 0) limit = LimitLoops(self, fixture, work, queries, cores);
    const Played result = Tournament(zolvaref, folder);
    const double played = result.Seconds;
    if (queries == 0) {
      queries = MovesOf(folder) + Contestants;
      limit = LimitLoops(self, fixture, work, queries, cores);
      std::printf("questions per run:      %ld (the moves and the info queries)\n", queries);
    }
    times.push_back(played);
    ratios.push_back(played / limit);
    std::printf("run %d:                  --jobs 0 %.2f s (system time %.1f s), limit loops %.2f s, "
                "ratio %.2f, load %s\n",
                run, played, result.SystemSeconds, limit, played / limit, LoadAverage().c_str());
    std::fflush(stdout);
    fs::remove_all(folder);
  }
  std::printf("median ratio:           %.2f\n", Median(ratios));
  std::printf("slowest / fastest run:  %.2f\n",
              *std::max_element(times.begin(), times.end()) /
                  *std::min_element(times.begin(), times.end()));

  // A sandboxed contestant's stamps stay in its layer; the kit's questions are seen anyway.
  const std::string setting = sandbox ? sandbox : "";
  const bool stampsComeOut =
      setting == "off" || setting == "0" || setting == "no" || setting == "false";
  std::vector<double> serialAsked, parallelAsked, serialOpened, parallelOpened, serialSeen,
      parallelSeen;
  std::printf("load before first move: %s\n", LoadAverage().c_str());
  for (int run = 1; run <= runs; ++run) {
    for (const int jobs : {1, 8}) {
      const FirstMoves moves = FirstMove(zolvaref, fixture, work, jobs, run, stampsComeOut);
      if (stampsComeOut ? moves.Question < 0 || moves.Stamp < 0 : moves.Opened < 0) {
        std::printf("first move:             not seen at --jobs %d\n", jobs);
        fs::remove_all(work);
        return 1;
      }
      if (moves.Question >= 0) (jobs == 1 ? serialAsked : parallelAsked).push_back(moves.Question);
      if (moves.Opened >= 0) (jobs == 1 ? serialOpened : parallelOpened).push_back(moves.Opened);
      if (stampsComeOut) (jobs == 1 ? serialSeen : parallelSeen).push_back(moves.Stamp);
    }
  }
  const auto print = [runs](const char* what, const std::vector<double>& serial,
                            const std::vector<double>& parallel, const char* how) {
    // The figures in one column, as long as "question" is.
    const int pad = 8 - static_cast<int>(std::strlen(what));
    std::printf("first move %s --jobs 1 / --jobs 8: %*s%.1f / %.1f ms (medians of %d), ratio %.2f "
                "(%s)\n",
                what, pad, "", Median(serial), Median(parallel), runs,
                Median(parallel) / Median(serial), how);
  };
  if (serialAsked.size() == static_cast<std::size_t>(runs) && parallelAsked.size() == serialAsked.size())
    print("question", serialAsked, parallelAsked, "the kit's ZOLVA.SIS");
  else
    std::printf("first move question:    not seen (a sandboxed contestant's layer is in its "
                "sandbox's memory)\n");
  if (!stampsComeOut)
    print("read", serialOpened, parallelOpened, "a contestant's first open of its .move");
  if (stampsComeOut)
    print("seen", serialSeen, parallelSeen, "the contestant's stamp");
  else
    std::printf("first move seen:        not measured (a sandboxed contestant's stamps stay in "
                "its layer)\n");
  std::printf("load after:             %s\n", LoadAverage().c_str());
  fs::remove_all(work);
  return 0;
}
