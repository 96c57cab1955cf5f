#pragma once
// What a run and its long-lived workers (`zolvaref game --serve`) say to each other.
//
// Run to worker, on the worker's standard input, one request a game: the game's number,
// the first and the second program's paths, the file for its live moves (empty for none),
// how many programs follow (0 to 2) and their paths: programs of the worker's next game
// that it does not hold yet, to get ready while it plays this one. Each is ended by a NUL
// byte, since a path holds any byte but that one.
//
// Worker to run, on its standard output: "begin K\n" once it has taken game K, then
// "end K CODE LENGTH\n" and LENGTH bytes: CODE is the exit code a worker of one game gives
// (played, stopped or failed), the bytes what `--record - --times -` writes.

#include <optional>
#include <string>
#include <vector>

namespace zolva {

struct TGameRequest {
  int Number = 0;  // from 1
  std::string First;
  std::string Second;
  std::string Moves;
  std::vector<std::string> Ahead;
};

// The most programs a request names to get ready: a game's two.
inline constexpr std::size_t AheadLimit = 2;

struct TWorkerReply {
  bool End = false;  // else the game's begin
  int Number = 0;
  int Code = 0;
  std::string Bytes;
};

// The most a reply's bytes may hold: a record is two short lines and the times.
inline constexpr std::size_t WorkerReplyLimit = 1 << 16;

std::string RequestBytes(const TGameRequest& request);
std::string BeginBytes(int number);
std::string EndBytes(int number, int code, const std::string& bytes);

// Each takes the first whole message off the front of `buffer`: nullopt while none is
// whole yet, or with `error` set when the buffer starts with something else.
std::optional<TGameRequest> TakeRequest(std::string& buffer, std::string& error);
std::optional<TWorkerReply> TakeReply(std::string& buffer, std::string& error);

}  // namespace zolva
