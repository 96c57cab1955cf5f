#pragma once
// Ctrl-C (and SIGTERM) for the long-running commands: the first request stops the way
// quitting the tournament window does, after the move being waited for; a second one
// also cuts that wait short.

namespace zolva::cli {

class StopRequest {
 public:
  StopRequest();   // installs the handlers
  ~StopRequest();  // restores the previous ones
  StopRequest(const StopRequest&) = delete;
  StopRequest& operator=(const StopRequest&) = delete;

  bool Requested() const { return Count() > 0; }
  bool Urgent() const { return Count() > 1; }
  int Count() const;
};

// The exit code of a command stopped by a request: the shell's for SIGINT.
constexpr int ExitStopped = 130;

}  // namespace zolva::cli
