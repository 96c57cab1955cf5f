// A worker of games at once that fails on purpose: it starts the real worker
// (`ZOLVAREF game --serve`, ZOLVAREF from ZOLVA_PROXY_WORKER) and passes the requests and
// replies between it and the run, until the failure that ZOLVA_PROXY_MODE names:
//   first    ends before its first game
//   after    ends after its first game, before the run asks for another
//   next     ends on its second request, without passing it on
//   midgame  ends in its second game, once that game has begun
//   split    fails at nothing, but hands on every reply a byte at a time
//   lose     the first worker to start (it takes ZOLVA_PROXY_TOKEN, a file it makes) ends
//            on its first request as a worker whose sandbox would fall back; every other
//            one holds its first game's end until that worker has been reaped, so that it
//            asks for its next game only after the run has seen the loss
// Its arguments are the run's for a worker ("game --serve [--cpu C]"), passed on.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "zolva/ParallelGames.h"
#include "zolva/WorkerProtocol.h"

extern char** environ;

namespace {

volatile pid_t worker = 0;

// A stop request for the run's worker reaches the real one.
void HandOn(int signal) {
  if (worker > 0) ::kill(worker, signal);
}

bool WriteAll(int fd, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t wrote = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    at += static_cast<std::size_t>(wrote);
  }
  return true;
}

// Reads more of `fd` into `buffer`; false at its end.
bool ReadMore(int fd, std::string& buffer) {
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
  }
}

void Pause(long ms) {
  timespec pause{ms / 1000, (ms % 1000) * 1000000};
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// Hands `bytes` on, a byte at a time when asked, so the run reads a reply in pieces.
bool HandOnReply(const std::string& bytes, bool split) {
  if (!split) return WriteAll(1, bytes);
  for (char byte : bytes) {
    if (!WriteAll(1, std::string(1, byte))) return false;
    Pause(1);
  }
  return true;
}

// Whether this process is the one that loses its sandbox: the first to make the token.
bool TakesTheToken(const char* token) {
  const int fd = ::open(token, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string pid = std::to_string(::getpid()) + "\n";
  WriteAll(fd, pid);
  ::close(fd);
  return true;
}

// Ends like a worker whose sandbox would fall back, once the run has asked it for a game.
int LoseTheSandbox() {
  std::string requests, error;
  while (!zolva::TakeRequest(requests, error))
    if (!error.empty() || !ReadMore(0, requests)) return 1;
  WriteAll(2, "zolvaref: bwrap: made to fail\n");
  return zolva::WorkerSandboxLost;
}

// Until the worker that took the token has ended and its parent, the run, has reaped it.
void AwaitTheLoss(const char* token) {
  for (;;) {
    pid_t loser = 0;
    std::ifstream(token) >> loser;
    if (loser > 0 && ::kill(loser, 0) != 0 && errno == ESRCH) return;
    Pause(1);
  }
}

int Finish(int requests) {
  if (worker > 0) {
    ::close(requests);
    ::kill(worker, SIGKILL);
    ::waitpid(worker, nullptr, 0);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* real = std::getenv("ZOLVA_PROXY_WORKER");
  const std::string mode = std::getenv("ZOLVA_PROXY_MODE") ? std::getenv("ZOLVA_PROXY_MODE") : "";
  const char* token = std::getenv("ZOLVA_PROXY_TOKEN");
  if (!real || mode == "first" || (mode == "lose" && !token)) return 1;
  if (mode == "lose" && TakesTheToken(token)) return LoseTheSandbox();
  struct sigaction action {};
  action.sa_handler = HandOn;
  ::sigaction(SIGTERM, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  // The real worker's parent is this process now.
  ::setenv(zolva::WorkerParentVariable, std::to_string(::getpid()).c_str(), 1);
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return 1;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, in[0], 0);
  posix_spawn_file_actions_adddup2(&files, out[1], 1);
  posix_spawn_file_actions_addclose(&files, in[1]);
  posix_spawn_file_actions_addclose(&files, out[0]);
  std::vector<char*> args = {const_cast<char*>(real)};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, real, &files, nullptr, args.data(), environ) != 0) return 1;
  worker = pid;
  ::close(in[0]);
  ::close(out[1]);
  std::string requests, replies;
  for (int game = 1;; ++game) {
    std::string error;
    std::optional<zolva::TGameRequest> request;
    while (!(request = zolva::TakeRequest(requests, error)))
      if (!error.empty() || !ReadMore(0, requests)) return Finish(in[1]);
    if (mode == "next" && game == 2) return Finish(in[1]);
    if (!WriteAll(in[1], zolva::RequestBytes(*request))) return Finish(in[1]);
    for (bool ended = false; !ended;) {
      std::optional<zolva::TWorkerReply> reply;
      while (!(reply = zolva::TakeReply(replies, error)))
        if (!error.empty() || !ReadMore(out[0], replies)) return Finish(in[1]);
      ended = reply->End;
      if (ended && game == 1 && mode == "lose") AwaitTheLoss(token);
      const std::string bytes = ended ? zolva::EndBytes(reply->Number, reply->Code, reply->Bytes)
                                      : zolva::BeginBytes(reply->Number);
      if (!HandOnReply(bytes, mode == "split")) return Finish(in[1]);
      if (mode == "midgame" && game == 2) return Finish(in[1]);
    }
    if (mode == "after") return Finish(in[1]);
  }
}
