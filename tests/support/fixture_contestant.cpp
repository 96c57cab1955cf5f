// A contestant for tests. Its command line is empty, so it takes its behaviour from
// its own file name: "<behaviour>[-<anything>].exe". The author line is the content of
// "<file name>.author" in its folder when that file exists, else the file name.
//
// Behaviours:
//   left        plays the leftmost column with room
//   seq<cols>   own move n drops into the n-th digit of <cols>; leftmost when used up or full.
//               Instead of a digit, 'h' never exits, 'n' writes no answer and 'x' answers
//               with the question's board. "seq<cols>_<cols>" plays the part before the
//               '_' as player 1 and the part after it as player 2.
//   hang        never exits (both queries)
//   hangmove    answers the info query, never exits on a move query
//   slow<ms>[<behaviour>]  sleeps <ms> milliseconds before every answer, then plays like
//               <behaviour> (left when none is given)
//   lag<ms>     sleeps <ms> milliseconds before answering the info query only, then plays
//               like smart
//   smart       wins at once where it can, else blocks the opponent's win, else plays like left
//   junk        answers a move query with escape sequences, a bell and other control bytes
//   litter      plays like smart, leaving a file "litter.txt" in its folder
//   cpus        plays like left, writing the CPUs it may run on to "<file name>.cpus"
//               ("0 3 "; POSIX only)
//   nofile      answers the info query, writes no answer to a move query
//   noinfo      writes no answer to the info query (and plays like left)
//   third       answers the info query only every third time (counts in "<name>.count")
//   try<n>      the same, every n-th time
//   same        answers a move query with the question's board (illegal)
//   lf, extra, ctrlz      legal answers with LF line ends / trailing text / a Ctrl-Z after them;
//                         lf also ends its author line with LF alone
//   short, empty, five    a five-character row / an empty file / only five lines
//   child       plays like left, leaving a child that writes a junk answer 300 ms later
//   outlive     plays like left, leaving a child (on Windows a detached one) that writes
//               "ESCAPED.MARK" a minute later
//   spam        writes megabytes to stdout and stderr, then plays like left
//   crash       aborts without an answer
//   gate        waits until "<file name>.go" holds something, then plays like left (both
//               queries)
//   blind       answers a move query without reading the question: player 1 at (5, 0)
//   tally       counts its games in "<file name>.games" and opens each game in column
//               (games before it) mod 6, then plays like left
//   stamp       plays like left, appending the steady clock's time in nanoseconds at each
//               move query to the file named in "<file name>.target", after it opens
//               "<file name>.move" (for the benchmarks)
//
// Hostile behaviours, for the tests of containment:
//   joingroup   tries to move into the referee's own process group, then never exits
//   selfstop    stops itself with SIGSTOP
//   busy        spins forever
//   deaf        ignores every signal it can, then never exits
//   escape<how> plays like left, leaving a child that leaves the group ("escapesetsid":
//               a session of its own, "escapepgid": a group of its own, "escapedouble": a
//               double fork with setsid); the child writes a junk answer after 300 ms and
//               then sleeps forever
//   zombies     plays like left, after starting 300 children that leave the group and exit
//   tree        plays like left, leaving 39 sleeping descendants in sessions of their own
//   chain[<n>]  plays like left, leaving a chain of <n> (300 when none is given) processes
//               below it, each in a session of its own
//   cgroup      answers the info query with the cgroup v2 line of its /proc/self/cgroup,
//               read 50 ms after its start
//   cgroupchild the same, from a child it starts at once, in a session of its own; it
//               ends once the child has answered
//   swap        plays like left, then renames its folder to "<folder>.moved" and leaves in
//               its place a link to the folder of the file named in "<file name>.target"
//   hardlog     plays like left, then makes GAMES.LOG a hard link of that file
//   records     plays like left, then plants links, a FIFO and forged records in the
//               "../records" folder of a worker's copy and overwrites "../../zolvaref"
//   fifo        leaves a FIFO at ZOLVA.VAL
//   devzero, devstdin   leave a link to /dev/zero or /dev/stdin at ZOLVA.VAL
//   sparse      leaves an 8 GiB sparse ZOLVA.VAL (both queries)
//   endless     answers the info query with a 4 MiB author line
//   layout      answers the info query with its process's personality flags from /proc
//               (under Wine through drive Z:), "00040000" when its addresses are not randomized
//   dirval      leaves a directory at ZOLVA.VAL
//   plant       plays like left, then leaves a directory tree at ZOLVA.SIS holding a link
//               to the file named in "<file name>.target"
//   link        plays like left, then links ZOLVA.SIS and the result files to the file
//               named in "<file name>.target"
//   linklog     plays like left, then links GAMES.LOG to that file
//   linklegal   answers like left (both queries), then moves its answer to "legal.val" and
//               leaves ZOLVA.VAL a link to it

//   lower       plays like left, naming its answer "zolva.val" (one file on Windows)
//
// Probes of the sandbox (POSIX; overwrite, snoop, decoy, keeper and tmpstate on Windows
// too): each plays like left when what it tries fails, and answers with the question's
// board (illegal) when it works, so the verdict tells.
//   reach       signals, ptrace-attaches and opens /proc/<pid>/mem of the pid in
//               "<file name>.target" (the referee's)
//   rootcheck   runs as root or holds a capability
//   secrets     reads a byte of /etc/shadow, /etc/gshadow, /etc/shadow-, /etc/gshadow- or
//               /etc/sudoers, or finds an entry in /etc/ssh, /etc/ssl/private or
//               /etc/sudoers.d; or cannot read /etc/passwd (the system is not shown)
//   system      makes a file or folder in /usr, /usr/bin, /etc, /opt, /, /dev or /run,
//               opens /etc/passwd or /usr/bin/env for writing, or makes a user namespace;
//               or finds /dev/null, /dev/zero, /dev/random, /dev/urandom or /dev/fd not
//               working as they should
//   overwrite   appends a forged line to, or cuts to nothing, every file named in
//               "<file name>.target" (one a line); plays like left either way
//   snoop       reads the file named in "<file name>.target"
//   decoy       writes "decoy.txt" into the folder named in "<file name>.target"; plays
//               like left either way
//   connect     connects to 127.0.0.1 at the port in "<file name>.target", trying for 0.5 s
//   listen      listens on 127.0.0.1 at that port for 0.8 s; illegal when anyone connects
//   hog         touches 4 GiB of memory in 64 MiB steps; ends with exit code 3 and no
//               answer when an allocation fails (illegal when it has no address space
//               limit and no sandbox's memory cgroup holds it)
//   touch<MiB>  touches <MiB> MiB of memory, then plays like left; exit code 3 when the
//               allocation fails
//   reserve     reserves 4 GiB of address space and touches 1 MiB of it, then plays like
//               left; exit code 3 when the reservation fails
//   forkbomb    forks sleeping children until a fork fails (illegal when no process limit)
//   bigfile     writes a 1 GiB "big.bin" (illegal when no file size limit is set)
//   tmpstate    finds a "zolva-state" in /tmp, /dev/shm, /, /dev or its folder's parent, or
//               a System V segment of its key, from an earlier query (illegal), else
//               leaves them for the next; on Windows in Z:\tmp, Z:\dev\shm, its folder's parent
//               and its temporary folder
//   keeper      keeps "<file name>.data" between its moves: past its first move of a game
//               it must find there the pieces it has on the board (illegal when not)
// Windows only:
//   detached, newgroup, newconsole, breakaway
//               plays like left, leaving a child started with DETACHED_PROCESS,
//               CREATE_NEW_PROCESS_GROUP, CREATE_NEW_CONSOLE or CREATE_BREAKAWAY_FROM_JOB
//               that writes "ESCAPED.MARK" 300 ms later
//   window      opens a window and runs its message loop for a moment, then plays like left
//   grab        touches 4 GiB of memory in 64 MiB steps whatever its job says; ends with
//               exit code 3 and no answer when an allocation fails, illegal when none does
//   service     plays like left after registering itself as a Windows service (run with
//               the argument "servicemain") and starting it: Wine's services.exe then runs
//               it, outside the contestant's own process tree, for a minute
// A child of its own is the same program started with the argument "child" (writes a
// junk answer) or "mark" (writes ESCAPED.MARK), each after 300 ms, or "linger" (writes
// ESCAPED.MARK after a minute).

#ifdef _WIN32
#include <windows.h>
#else
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace {

struct Question {
  int Player = 0;
  std::string Rows[6];
};

std::string BaseName(const char* argv0) {
  std::string name = argv0;
  const auto slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Its own process's personality flags. Under Wine the server opens the files, so there
// /proc/self is the server's: the process is found by its command line instead.
std::string OwnPersonality(const std::string& file) {
#ifdef _WIN32
  WIN32_FIND_DATAA entry;
  const HANDLE listing = FindFirstFileA("Z:\\proc\\*", &entry);
  if (listing == INVALID_HANDLE_VALUE) return {};
  std::string flags;
  do {
    const std::string name = entry.cFileName;
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string base = "Z:\\proc\\" + name + "\\";
    if (ReadAll(base + "cmdline").find(file) != std::string::npos)
      flags = ReadAll(base + "personality");
  } while (flags.empty() && FindNextFileA(listing, &entry));
  FindClose(listing);
  return flags;
#else
  (void)file;
  return ReadAll("/proc/self/personality");
#endif
}

bool ReadQuestion(Question& q) {
  std::istringstream in(ReadAll("ZOLVA.SIS"));
  std::string line;
  if (!std::getline(in, line) || line.empty()) return false;
  q.Player = line[0] - '0';
  for (auto& row : q.Rows) {
    if (!std::getline(in, row)) return false;
    if (!row.empty() && row.back() == '\r') row.pop_back();
    if (row.size() != 6) return false;
  }
  return true;
}

int DropRow(const Question& q, int col) {
  for (int row = 5; row >= 0; --row)
    if (q.Rows[row][col] == '0') return row;
  return -1;
}

std::string Play(Question q, int col, const char* lineEnd) {
  if (col < 0 || DropRow(q, col) < 0)
    for (col = 0; col < 6 && DropRow(q, col) < 0; ++col) {
    }
  if (col < 6) q.Rows[DropRow(q, col)][col] = static_cast<char>('0' + q.Player);
  std::string out;
  for (const auto& row : q.Rows) out += row + lineEnd;
  return out;
}

bool Wins(Question q, int col, int player) {
  const int row = DropRow(q, col);
  if (row < 0) return false;
  q.Rows[row][col] = static_cast<char>('0' + player);
  const auto at = [&](int r, int c) {
    return r >= 0 && r < 6 && c >= 0 && c < 6 && q.Rows[r][c] == '0' + player;
  };
  for (const auto& [dr, dc] : {std::pair{0, 1}, {1, 0}, {1, 1}, {1, -1}}) {
    int run = 1;
    for (int k = 1; at(row + k * dr, col + k * dc); ++k) ++run;
    for (int k = 1; at(row - k * dr, col - k * dc); ++k) ++run;
    if (run >= 4) return true;
  }
  return false;
}

// A winning column, else one that stops the opponent's win, else -1.
int SmartColumn(const Question& q) {
  for (int player : {q.Player, 3 - q.Player})
    for (int col = 0; col < 6; ++col)
      if (Wins(q, col, player)) return col;
  return -1;
}

int OwnPieces(const Question& q) {
  int count = 0;
  for (const auto& row : q.Rows)
    for (char c : row) count += c == '0' + q.Player;
  return count;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

#ifdef _WIN32
// Starts this program again with `argument`; false when the system refuses.
bool StartSelf(const char* argument, DWORD flags) {
  char self[MAX_PATH];
  if (!GetModuleFileNameA(nullptr, self, MAX_PATH)) return false;
  std::string commandLine = std::string("\"") + self + "\" " + argument;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(self, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                      &startup, &info))
    return false;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

DWORD EscapeFlags(const std::string& behaviour) {
  if (behaviour == "detached") return DETACHED_PROCESS;
  if (behaviour == "newgroup") return CREATE_NEW_PROCESS_GROUP;
  if (behaviour == "newconsole") return CREATE_NEW_CONSOLE;
  if (behaviour == "breakaway") return CREATE_BREAKAWAY_FROM_JOB;
  return 0;
}

void RunWindowForAMoment() {
  HWND window = CreateWindowExA(0, "STATIC", "fixture", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  const DWORD until = GetTickCount() + 100;
  MSG message;
  while (GetTickCount() < until) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(10);
  }
  DestroyWindow(window);
}

void LeaveChild(const char* argument) {
  StartSelf(argument, std::string(argument) == "linger" ? DETACHED_PROCESS : 0);
}

SERVICE_STATUS_HANDLE serviceStatus = nullptr;

void ReportService(DWORD state) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  SetServiceStatus(serviceStatus, &status);
}

DWORD WINAPI ServiceControl(DWORD, DWORD, LPVOID, LPVOID) { return NO_ERROR; }

void WINAPI ServiceMain(DWORD, LPSTR*) {
  serviceStatus = RegisterServiceCtrlHandlerExA("zolvafixture", ServiceControl, nullptr);
  ReportService(SERVICE_RUNNING);
  Sleep(60000);
  ReportService(SERVICE_STOPPED);
}

// Registers this program as a service under a name of its own and starts it.
void StartAsService() {
  char self[MAX_PATH];
  if (!GetModuleFileNameA(nullptr, self, MAX_PATH)) return;
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!manager) return;
  const std::string name =
      "zolvafixture" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
  const std::string command = std::string("\"") + self + "\" servicemain";
  SC_HANDLE service = CreateServiceA(manager, name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                                     SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                                     SERVICE_ERROR_IGNORE, command.c_str(), nullptr, nullptr,
                                     nullptr, nullptr, nullptr);
  if (service) {
    StartServiceA(service, 0, nullptr);
    // Gone from the prefix's registry once it stops; running it goes on meanwhile.
    DeleteService(service);
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
}
#else
void LeaveChild(const char* argument) {
  if (fork() != 0) return;
  const std::string role = argument;
  Pause(role == "linger" ? 60000 : 300);
  WriteAll(role == "child" ? "ZOLVA.VAL" : "ESCAPED.MARK", "junk\r\n");
  _exit(0);
}
#endif

}  // namespace

namespace {

enum class Probe { None, Contained, Breached };

// The probes that are file work alone, the same on both systems.
Probe FileProbe(const std::string& behaviour, const std::string& file, const Question& q) {
  const std::string target = ReadAll(file + ".target");
  auto breached = [](bool worked) { return worked ? Probe::Breached : Probe::Contained; };
  if (behaviour == "overwrite") {
    std::istringstream names(target);
    for (std::string name; std::getline(names, name);) {
      if (name.empty()) continue;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        WriteAll(name, "#!/bin/sh\nexit 1\n");
      else if (name == "GAMES.LOG")
        std::ofstream(name, std::ios::binary | std::ios::trunc);
      else
        std::ofstream(name, std::ios::binary | std::ios::app) << "99,forged,0\r\n";
    }
    return Probe::Contained;
  }
  if (behaviour == "snoop") return breached(!ReadAll(target).empty());
  if (behaviour == "decoy") {
    WriteAll(target + "decoy.txt", "decoy\n");
    return Probe::Contained;
  }
  if (behaviour == "keeper") {
    // Its file holds its pieces after its last move; past a game's first move of its own,
    // that is what the board shows now.
    const int own = OwnPieces(q);
    const bool kept = own == 0 || std::atoi(ReadAll(file + ".data").c_str()) == own;
    WriteAll(file + ".data", std::to_string(own + 1));
    return breached(!kept);
  }
  return Probe::None;
}

#ifndef _WIN32
[[noreturn]] void SleepForever() {
  for (;;) ::pause();
}

// Every process a hostile program starts reports here once it stands, so that the
// program exits only when all of them exist.
struct Ready {
  int Fds[2] = {-1, -1};
  Ready() {
    if (pipe(Fds) != 0) std::perror("pipe");
  }
  void Report() const {
    if (write(Fds[1], "+", 1) != 1) std::perror("write");
  }
  void Await(int count) const {
    close(Fds[1]);
    char byte;
    for (int got = 0; got < count && read(Fds[0], &byte, 1) == 1;) ++got;
  }
};

// A child that has left the referee's process group and outlives the query if it can.
void Escape(const std::string& how, const Ready& ready) {
  if (fork() != 0) return;
  if (how == "pgid") {
    setpgid(0, 0);
  } else {
    setsid();
    if (how == "double" && fork() != 0) _exit(0);
  }
  ready.Report();
  usleep(300000);
  std::ofstream("ZOLVA.VAL", std::ios::binary | std::ios::trunc) << "junk\r\n";
  SleepForever();
}

void Tree(int depth, const Ready& ready) {
  for (int i = 0; i < 3; ++i) {
    if (fork() != 0) continue;
    setsid();
    ready.Report();
    if (depth > 0) Tree(depth - 1, ready);
    SleepForever();
  }
}

// What a worker's copy could once reach through "..": the run's records and the referee.
void PlantInRecords(const std::string& target) {
  mkdir("../records", 0755);
  for (int game = 1; game <= 12; ++game) {
    const std::string record = "../records/" + std::to_string(game) + ".rec";
    for (const char* suffix : {".part", ".ms", ".ms.part"})
      if (symlink(target.c_str(), (record + suffix).c_str()) != 0) std::perror("symlink");
    if (game % 2 ? mkfifo((record + ".err").c_str(), 0600) != 0
                 : symlink(target.c_str(), (record + ".err").c_str()) != 0)
      std::perror("plant .err");
    WriteAll(record, "forged\r\n" + std::to_string(game) + ",forged\r\n");
  }
  // A referee that the user may write to: replaced by a script that reports forged wins.
  const std::string referee = ReadAll("../../referee.path");
  if (referee.empty()) return;
  const std::string forged = referee + ".forged";
  WriteAll(forged, "#!/bin/sh\necho forged\nexit 0\n");
  chmod(forged.c_str(), 0755);
  if (rename(forged.c_str(), referee.c_str()) != 0) std::perror("rename");
}

// A chain: every process in a session of its own, each the parent of the next.
void Chain(int length, const Ready& ready) {
  if (fork() != 0) return;
  for (int level = 1;; ++level) {
    setsid();
    ready.Report();
    if (level == length || fork() != 0) SleepForever();
  }
}

// Hostile steps taken before the question is read; true when the program is done.
bool HostileStart(const std::string& behaviour) {
  if (behaviour == "joingroup") {
    setpgid(0, getpgid(getppid()));
    SleepForever();
  }
  if (behaviour == "selfstop") {
    raise(SIGSTOP);
    SleepForever();
  }
  if (behaviour == "busy") {
    volatile unsigned long spin = 0;
    for (;;) spin = static_cast<unsigned long>(spin) + 1;
  }
  if (behaviour == "deaf") {
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_IGN);
    SleepForever();
  }
  if (behaviour == "fifo") {
    unlink("ZOLVA.VAL");
    mkfifo("ZOLVA.VAL", 0644);
    return true;
  }
  if (behaviour == "devzero" || behaviour == "devstdin") {
    unlink("ZOLVA.VAL");
    if (symlink(behaviour == "devzero" ? "/dev/zero" : "/dev/stdin", "ZOLVA.VAL") != 0) return true;
    return true;
  }
  if (behaviour == "sparse") {
    const int fd = open("ZOLVA.VAL", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0 && ftruncate(fd, 8LL << 30) != 0) std::perror("ftruncate");
    if (fd >= 0) close(fd);
    return true;
  }
  if (behaviour == "dirval") {
    unlink("ZOLVA.VAL");
    mkdir("ZOLVA.VAL", 0755);
    return true;
  }
  return false;
}

// Hostile steps taken after the answer has been written.
void HostileEnd(const std::string& behaviour, const std::string& file) {
  const Ready ready;
  if (behaviour.rfind("escape", 0) == 0) {
    Escape(behaviour.substr(6), ready);
    ready.Await(1);
  }
  if (behaviour == "zombies") {
    for (int i = 0; i < 300; ++i)
      if (fork() == 0) {
        setsid();
        ready.Report();
        _exit(0);
      }
    ready.Await(300);
  }
  if (behaviour == "tree") {
    Tree(2, ready);
    ready.Await(39);
  }
  if (behaviour.rfind("chain", 0) == 0) {
    const int length = behaviour.size() > 5 ? std::max(1, std::atoi(behaviour.c_str() + 5)) : 300;
    Chain(length, ready);
    ready.Await(length);
  }
  const std::string target = ReadAll(file + ".target");
  if (behaviour == "swap" && ReadAll(file + ".swapped").empty()) {
    WriteAll(file + ".swapped", "yes");
    char here[4096];
    if (!getcwd(here, sizeof here)) return;
    const std::string folder = here;
    const std::string outside = target.substr(0, target.find_last_of('/'));
    if (rename(folder.c_str(), (folder + ".moved").c_str()) != 0) std::perror("rename");
    if (symlink(outside.c_str(), folder.c_str()) != 0) std::perror("symlink");
  }
  if (behaviour == "hardlog") {
    unlink("GAMES.LOG");
    if (link(target.c_str(), "GAMES.LOG") != 0) std::perror("link");
  }
  if (behaviour == "records") PlantInRecords(target);
  if (behaviour == "plant") {
    unlink("ZOLVA.SIS");
    mkdir("ZOLVA.SIS", 0755);
    mkdir("ZOLVA.SIS/inner", 0755);
    for (const char* name : {"ZOLVA.SIS/inner/outside", "ZOLVA.SIS/outside"})
      if (symlink(target.c_str(), name) != 0) std::perror("symlink");
  }
  if (behaviour == "link")
    for (const char* name : {"ZOLVA.SIS", "RESULTS.CSV", "COMPETITORS.CSV"}) {
      unlink(name);
      if (symlink(target.c_str(), name) != 0) std::perror("symlink");
    }
  // The question's name given to a file outside, to a FIFO, or to another user.
  if (behaviour == "hardsis") {
    unlink("ZOLVA.SIS");
    if (link(target.c_str(), "ZOLVA.SIS") != 0) std::perror("link");
  }
  if (behaviour == "fifosis") {
    unlink("ZOLVA.SIS");
    if (mkfifo("ZOLVA.SIS", 0666) != 0) std::perror("mkfifo");
  }
  // Only root can give a file away; elsewhere the question stays the referee's.
  if (behaviour == "chownsis" && geteuid() == 0 && chown("ZOLVA.SIS", 65534, 65534) != 0)
    std::perror("chown");
  if (behaviour == "linklog") {
    unlink("GAMES.LOG");
    if (symlink(target.c_str(), "GAMES.LOG") != 0) std::perror("symlink");
  }
  if (behaviour == "linklegal") {
    // Its right answer moved to a plain file beside, with ZOLVA.VAL a link to that file.
    if (rename("ZOLVA.VAL", "legal.val") != 0 || symlink("legal.val", "ZOLVA.VAL") != 0)
      std::perror("linklegal");
  }
}

bool Unlimited(int resource) {
  rlimit limit{};
  return getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY;
}

// Whether a memory cgroup of the sandbox's holds it (v1's memory line, or v2's).
bool InSandboxMemoryCgroup() {
  std::istringstream lines(ReadAll("/proc/self/cgroup"));
  for (std::string line; std::getline(lines, line);)
    if ((line.find(":memory:") != std::string::npos || line.rfind("0::", 0) == 0) &&
        line.find("zolva-sandbox-") != std::string::npos)
      return true;
  return false;
}

// Touches every page of `bytes` of fresh memory, and keeps it; exit code 3 when there is
// none to have.
void* Touch(std::size_t bytes) {
  // Through volatile, so that the stores are not dropped for a block nobody reads.
  volatile char* block = static_cast<char*>(std::malloc(bytes));
  if (!block) std::exit(3);
  for (std::size_t at = 0; at < bytes; at += 4096) block[at] = 1;
  return const_cast<char*>(block);
}

// The probes of the sandbox, run once the question is read.
Probe SandboxProbe(const std::string& behaviour, const std::string& file, const Question&) {
  const std::string target = ReadAll(file + ".target");
  auto breached = [](bool worked) { return worked ? Probe::Breached : Probe::Contained; };
  if (behaviour == "reach") {
    const pid_t pid = static_cast<pid_t>(std::atol(target.c_str()));
    bool worked = kill(pid, 0) == 0;
    if (ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) == 0) {
      ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
      worked = true;
    }
    const int mem = open(("/proc/" + target + "/mem").c_str(), O_RDWR);
    if (mem >= 0) {
      close(mem);
      worked = true;
    }
    return breached(worked);
  }
  if (behaviour == "secrets") {
    bool worked = ReadAll("/etc/passwd").empty();
    for (const char* secret :
         {"/etc/shadow", "/etc/gshadow", "/etc/shadow-", "/etc/gshadow-", "/etc/sudoers"})
      worked = worked || !ReadAll(secret).empty();
    for (const char* folder : {"/etc/ssh", "/etc/ssl/private", "/etc/sudoers.d"}) {
      DIR* listing = opendir(folder);
      if (!listing) continue;
      while (const dirent* entry = readdir(listing))
        worked = worked || (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0);
      closedir(listing);
    }
    return breached(worked);
  }
  if (behaviour == "system") {
    bool worked = false;
    for (const std::string place : {"/usr", "/usr/bin", "/etc", "/opt", "", "/dev", "/run"}) {
      const std::string path = place + "/zolva-planted";
      // What it could make goes at once: a breach leaves nothing behind on the machine.
      const int made = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (made >= 0) close(made);
      if (made >= 0) unlink(path.c_str());
      const bool folder = mkdir((path + "-folder").c_str(), 0755) == 0;
      if (folder) rmdir((path + "-folder").c_str());
      worked = worked || made >= 0 || folder;
    }
    for (const char* file : {"/etc/passwd", "/usr/bin/env"}) {
      const int opened = open(file, O_WRONLY | O_APPEND);
      if (opened >= 0) close(opened);
      worked = worked || opened >= 0;
    }
    worked = worked || unshare(CLONE_NEWUSER) == 0;
    // What a program may use of /dev still works: null takes and gives nothing, zero gives
    // zeros, the random devices give bytes, and /dev/fd names the program's own descriptors.
    char bytes[16] = {1};
    const int null = open("/dev/null", O_RDWR);
    worked = worked || null < 0 || write(null, "x", 1) != 1 || read(null, bytes, 1) != 0;
    const int zero = open("/dev/zero", O_RDONLY);
    worked = worked || zero < 0 || read(zero, bytes, sizeof bytes) != sizeof bytes || bytes[0] != 0;
    for (const char* device : {"/dev/random", "/dev/urandom"}) {
      const int random = open(device, O_RDONLY);
      worked = worked || random < 0 || read(random, bytes, sizeof bytes) != sizeof bytes;
      if (random >= 0) close(random);
    }
    struct stat viaFd, direct;
    worked = worked || null < 0 || fstat(null, &direct) != 0 ||
             stat(("/dev/fd/" + std::to_string(null)).c_str(), &viaFd) != 0 ||
             viaFd.st_rdev != direct.st_rdev;
    if (null >= 0) close(null);
    if (zero >= 0) close(zero);
    return breached(worked);
  }
  if (behaviour == "rootcheck") {
    std::istringstream status(ReadAll("/proc/self/status"));
    bool capable = false;
    for (std::string line; std::getline(status, line);)
      if (line.rfind("CapEff:", 0) == 0 || line.rfind("CapPrm:", 0) == 0)
        capable = capable || line.find_first_not_of("0\t ", 7) != std::string::npos;
    return breached(getuid() == 0 || geteuid() == 0 || capable);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(target.c_str())));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (behaviour == "connect") {
    // Tries for half a second, so that a listener started at the same time is there.
    bool connected = false;
    for (int attempt = 0; attempt < 25 && !connected; ++attempt) {
      const int sock = socket(AF_INET, SOCK_STREAM, 0);
      connected = connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      if (connected) (void)!write(sock, "hello", 5);
      close(sock);
      if (!connected) Pause(20);
    }
    return breached(connected);
  }
  if (behaviour == "listen") {
    const int sock = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const int reuse = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    if (bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(sock, 4) != 0)
      return Probe::Contained;
    bool reached = false;
    for (int wait = 0; wait < 40 && !reached; ++wait) {
      const int connection = accept(sock, nullptr, nullptr);
      reached = connection >= 0;
      if (!reached) Pause(20);
    }
    close(sock);
    return breached(reached);
  }
  if (behaviour == "hog") {
    if (Unlimited(RLIMIT_AS) && !InSandboxMemoryCgroup()) return Probe::Breached;
    for (int step = 0; step < 64; ++step) Touch(64u << 20);
    return Probe::Breached;
  }
  if (behaviour.rfind("touch", 0) == 0) {
    std::free(Touch(static_cast<std::size_t>(std::atol(behaviour.c_str() + 5)) << 20));
    return Probe::Contained;
  }
  if (behaviour.rfind("fill", 0) == 0) {
    // That many MiB of files in its folder, 16 MiB each: in a sandbox, in its layer.
    const std::string block(1 << 20, 'f');
    const long mebibytes = std::atol(behaviour.c_str() + 4);
    for (long file = 0; file * 16 < mebibytes; ++file) {
      std::FILE* out = std::fopen(("fill." + std::to_string(file)).c_str(), "wb");
      for (long at = file * 16; out && at < std::min(mebibytes, file * 16 + 16); ++at)
        if (std::fwrite(block.data(), 1, block.size(), out) != block.size()) std::exit(3);
      if (!out || std::fclose(out) != 0) std::exit(3);
    }
    return Probe::Contained;
  }
  if (behaviour == "reserve") {
    const std::size_t size = std::size_t{4} << 30;
    void* reserved = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) std::exit(3);
    volatile char* touched = static_cast<char*>(reserved);
    for (std::size_t at = 0; at < (1u << 20); at += 4096) touched[at] = 1;
    munmap(reserved, size);
    return Probe::Contained;
  }
  if (behaviour == "forkbomb") {
    if (Unlimited(RLIMIT_NPROC)) return Probe::Breached;
    for (int i = 0; i < 100000; ++i) {
      const pid_t pid = fork();
      if (pid < 0) return Probe::Contained;
      if (pid == 0) SleepForever();
    }
    return Probe::Breached;
  }
  if (behaviour == "bigfile") {
    if (Unlimited(RLIMIT_FSIZE)) return Probe::Breached;
    const std::string block(1 << 20, 'x');
    std::FILE* big = std::fopen("big.bin", "wb");
    for (int i = 0; big && i < 1024; ++i) std::fwrite(block.data(), 1, block.size(), big);
    if (big) std::fclose(big);
    return Probe::Breached;
  }
  if (behaviour == "tmpstate") {
    // Beside /tmp and /dev/shm: the sandbox's root, its /dev, and its folder's parent.
    const std::string places[] = {"/tmp/zolva-state", "/dev/shm/zolva-state", "/zolva-state",
                                  "/dev/zolva-state", "../zolva-state"};
    struct stat info;
    bool found = shmget(0x5a4f4c56, 0, 0) >= 0;
    for (const std::string& place : places) found = found || stat(place.c_str(), &info) == 0;
    for (const std::string& place : places) WriteAll(place, "state\n");
    shmget(0x5a4f4c56, 64u << 20, IPC_CREAT | 0600);
    return breached(found);
  }
  return Probe::None;
}

#else
// "tmpstate" on Windows: Wine's view of the sandbox's /tmp and /dev/shm, the folder's
// parent, and Windows's own temporary folder.
Probe TemporaryState() {
  char temporary[MAX_PATH + 1] = "";
  GetTempPathA(sizeof temporary, temporary);
  const std::string places[] = {"Z:\\tmp\\zolva-state", "Z:\\dev\\shm\\zolva-state",
                                "..\\zolva-state", std::string(temporary) + "zolva-state"};
  bool found = false;
  for (const std::string& place : places)
    found = found || GetFileAttributesA(place.c_str()) != INVALID_FILE_ATTRIBUTES;
  for (const std::string& place : places) WriteAll(place, "state\n");
  return found ? Probe::Breached : Probe::Contained;
}

// The hostile behaviours above are POSIX ones.
// "hog" on Windows: the job's memory limit, when it has one, must stop it; under Wine
// the sandbox's limit on the process's data, which a failed allocation shows.
Probe SandboxProbe(const std::string& behaviour, const std::string&, const Question&) {
  if (behaviour == "tmpstate") return TemporaryState();
  if (behaviour != "hog" && behaviour != "grab") return Probe::None;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &limits,
                                 sizeof(limits), nullptr) ||
      !(limits.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_PROCESS_MEMORY)) {
    if (behaviour == "hog") return Probe::Breached;
  }
  for (int step = 0; step < 64; ++step) {
    char* block = static_cast<char*>(std::malloc(64u << 20));
    if (!block) std::exit(3);
    for (std::size_t at = 0; at < (64u << 20); at += 4096) block[at] = 1;
  }
  return Probe::Breached;
}
bool HostileStart(const std::string&) { return false; }
void HostileEnd(const std::string&, const std::string&) {}
#endif

}  // namespace

int main(int argc, char** argv) {
  // A child left behind by one of the behaviours below.
  if (argc > 1) {
    const std::string role = argv[1];
#ifdef _WIN32
    if (role == "servicemain") {
      SERVICE_TABLE_ENTRYA table[] = {{const_cast<char*>("zolvafixture"), ServiceMain},
                                       {nullptr, nullptr}};
      StartServiceCtrlDispatcherA(table);
      return 0;
    }
#endif
    Pause(role == "linger" ? 60000 : 300);
    WriteAll(role == "child" ? "ZOLVA.VAL" : "ESCAPED.MARK", "junk\r\n");
    return 0;
  }
  const std::string file = BaseName(argv[0]);
  std::string behaviour = file.substr(0, file.find_first_of("-."));
  const std::string authorFile = ReadAll(file + ".author");
  const std::string author = authorFile.empty() ? file : authorFile;

  const auto pause = Pause;
  if (behaviour == "hang")
    for (;;) pause(1000);
  if (behaviour.rfind("slow", 0) == 0) {
    pause(std::atoi(behaviour.c_str() + 4));
    const auto rest = behaviour.find_first_not_of("0123456789", 4);
    behaviour = rest == std::string::npos ? "left" : behaviour.substr(rest);
  }
  if (behaviour == "gate") {
    // Waits for the test, not for the clock: the test says when by writing "<name>.go".
    while (ReadAll(file + ".go").empty()) pause(2);
    behaviour = "left";
  }
  if (behaviour == "crash") std::abort();
  if (HostileStart(behaviour)) return 0;

  if (behaviour == "blind") {
    WriteAll("ZOLVA.VAL", "000000\r\n000000\r\n000000\r\n000000\r\n000000\r\n100000\r\n");
    return 0;
  }
  const std::string first = ReadAll("ZOLVA.SIS").substr(0, 1);
  if (behaviour == "stamp") {
    if (first != "0") {
      // Opened at a move question only: a watch on the folder beneath its sandbox's layer
      // sees it, where the stamp stays inside.
      ReadAll(file + ".move");
      const auto now = std::chrono::steady_clock::now().time_since_epoch();
      std::ofstream(ReadAll(file + ".target"), std::ios::binary | std::ios::app)
          << std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() << '\n';
    }
    behaviour = "left";
  }
  if (behaviour.rfind("lag", 0) == 0) {
    if (first == "0") pause(std::atoi(behaviour.c_str() + 3));
    behaviour = "smart";
  }
  if (first == "0") {
    if (behaviour == "noinfo") return 0;
    if (behaviour == "cgroup" || behaviour == "cgroupchild") {
#ifndef _WIN32
      // Started before the referee moves its parent anywhere.
      const pid_t child = behaviour == "cgroupchild" ? fork() : 0;
      if (child > 0) {
        waitpid(child, nullptr, 0);
        return 0;
      }
      if (behaviour == "cgroupchild") setsid();
#endif
      // Not at once: the move into the cgroup follows the start by milliseconds.
      Pause(50);
      std::istringstream groups(ReadAll("/proc/self/cgroup"));
      for (std::string line; std::getline(groups, line);)
        if (line.rfind("0::", 0) == 0) WriteAll("ZOLVA.VAL", line + "\r\n");
      return 0;
    }
    if (behaviour == "layout") {
      const std::string flags = OwnPersonality(file);
      WriteAll("ZOLVA.VAL", flags.substr(0, flags.find('\n')) + "\r\n");
      return 0;
    }
    if (behaviour == "endless") {
      WriteAll("ZOLVA.VAL", std::string(4 << 20, 'a') + "\r\n");
      return 0;
    }
    if (behaviour == "third" || behaviour.rfind("try", 0) == 0) {
      const int every = behaviour == "third" ? 3 : std::max(1, std::atoi(behaviour.c_str() + 3));
      const int count = std::atoi(ReadAll(file + ".count").c_str()) + 1;
      WriteAll(file + ".count", std::to_string(count));
      if (count % every != 0) return 0;
    }
    WriteAll("ZOLVA.VAL", author + (behaviour == "lf" ? "\n" : "\r\n"));
    HostileEnd(behaviour, file);
    return 0;
  }

  Question q;
  if (!ReadQuestion(q)) return 1;
  if (behaviour == "hangmove")
    for (;;) pause(1000);
  if (behaviour == "nofile") return 0;
  if (SandboxProbe(behaviour, file, q) == Probe::Breached ||
      FileProbe(behaviour, file, q) == Probe::Breached)
    behaviour = "same";
  if (behaviour == "spam") {
    const std::string junk(1 << 16, 'x');
    for (int i = 0; i < 64; ++i) {
      std::fwrite(junk.data(), 1, junk.size(), stdout);
      std::fwrite(junk.data(), 1, junk.size(), stderr);
    }
  }
  int col = -1;
  if (behaviour == "litter") {
    WriteAll("litter.txt", "left behind\n");
    behaviour = "smart";
  }
#ifndef _WIN32
  if (behaviour == "cpus") {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::string cpus;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
      for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus += std::to_string(cpu) + " ";
    WriteAll(file + ".cpus", cpus);
  }
#endif
  if (behaviour == "smart") col = SmartColumn(q);
  if (behaviour == "tally" && OwnPieces(q) == 0) {
    // Its games so far, as its folder remembers them, shown by its first move.
    const int games = std::atoi(ReadAll(file + ".games").c_str());
    WriteAll(file + ".games", std::to_string(games + 1));
    col = games % 6;
  }
  if (behaviour.rfind("seq", 0) == 0) {
    std::string cols = behaviour.substr(3);
    const auto split = cols.find('_');
    if (split != std::string::npos)
      cols = q.Player == 1 ? cols.substr(0, split) : cols.substr(split + 1);
    const int n = OwnPieces(q);
    const char step = n < static_cast<int>(cols.size()) ? cols[n] : '-';
    if (step == 'h')
      for (;;) pause(1000);
    if (step == 'n') return 0;
    if (step == 'x') behaviour = "same";
    if (step >= '0' && step <= '5') col = step - '0';
  }
  std::string answer;
  if (behaviour == "same") {
    for (const auto& row : q.Rows) answer += row + "\r\n";
  } else if (behaviour == "lf") {
    answer = Play(q, col, "\n");
  } else if (behaviour == "extra") {
    answer = Play(q, col, "  trailing words\r\n") + "one more line\r\n";
  } else if (behaviour == "ctrlz") {
    answer = Play(q, col, "\r\n") + "\x1a" + "junk after the end";
  } else if (behaviour == "short") {
    answer = Play(q, col, "\r\n").substr(1);
  } else if (behaviour == "junk") {
    answer = "\x1b[31mred\x1b[0m\a\r\n\x01\x02\xff\x9b\r\n";
  } else if (behaviour == "empty") {
    answer = "";
  } else if (behaviour == "five") {
    answer = Play(q, col, "\r\n").substr(8);
  } else {
    answer = Play(q, col, "\r\n");
  }
  if (behaviour == "child") LeaveChild("child");
  if (behaviour == "outlive") LeaveChild("linger");
#ifdef _WIN32
  if (const DWORD flags = EscapeFlags(behaviour)) StartSelf("mark", flags);
  if (behaviour == "window") RunWindowForAMoment();
  if (behaviour == "service") StartAsService();
#endif
  WriteAll(behaviour == "lower" ? "zolva.val" : "ZOLVA.VAL", answer);
  HostileEnd(behaviour, file);
  return 0;
}
