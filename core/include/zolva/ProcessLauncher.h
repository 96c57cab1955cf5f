#pragma once
// Starting a contestant and waiting for it: the one place the runner meets the OS.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zolva {

// How a process ended, as far as the system told: for the kit's words beside a
// failure text, never for a verdict.
struct TProcessEnd {
  enum class TKind { Unknown, Exited, Signalled };
  TKind Kind = TKind::Unknown;
  int Code = 0;  // the exit status, or the signal's number
};

class IProcessLauncher {
 public:
  using Handle = std::intptr_t;
  static constexpr Handle NoProcess = -1;

  enum class WaitResult { Ended, TimedOut };

  virtual ~IProcessLauncher() = default;

  // Starts `file` with `parameters` as its command line in `folder`, with no
  // visible window unless `show`. Returns NoProcess when it cannot be started.
  virtual Handle Start(const std::string& file, const std::string& parameters, bool show,
                       const std::string& folder) = 0;

  // Waits at most `milliseconds` for the process to end; returns as soon as it has.
  virtual WaitResult Wait(Handle process, std::uint32_t milliseconds) = 0;

  // The tick (TickCount) at which the process was started, where the launcher did more
  // after that before Start returned; nullopt when Start returned right after the start.
  // The time limit runs from it.
  virtual std::optional<std::uint32_t> StartedAt(Handle /*process*/) const { return std::nullopt; }

  // A descriptor that becomes readable once the process has ended, so a caller can wait
  // for it among other events; -1 where the platform gives none. Valid until Close.
  virtual int EndDescriptor(Handle /*process*/) const { return -1; }

  // Ends the process (and whatever it started) with `exitCode`.
  virtual void Terminate(Handle process, std::uint32_t exitCode) = 0;

  // Releases the handle once the wait is over, leaving nothing of the process behind:
  // whatever the process started is ended too, within a bounded time.
  virtual void Close(Handle process) = 0;

  // How many processes other than the contestant itself the last Close found and ended.
  virtual std::uint32_t StrayProcesses() const { return 0; }

  // Why the last Start returned NoProcess, when the launcher itself refused the program
  // (a Windows program without Wine, say); empty when the system just failed to start it.
  virtual std::string StartRefusal() const { return {}; }

  // How the process the last Close released had ended before it was killed; Unknown
  // when it was still running or the platform does not say.
  virtual TProcessEnd LastEnd() const { return {}; }

  // Where the runner writes the question and reads the answer of `file`, which runs in
  // `folder`: the folder itself, or the program's own view of it where the launcher gives
  // each program one (a sandbox). Called before Start; prepares what that needs.
  virtual std::string ExchangeFolder(const std::string& /*file*/, const std::string& folder) {
    return folder;
  }

  // Gets ready to run each of `files` in `folder` at once, where that takes a time of its
  // own (a sandbox's start), so that their first queries need not each wait for it in
  // turn. A program that cannot be prepared fares as it would have at its first query.
  virtual void Prepare(const std::vector<std::string>& /*files*/, const std::string& /*folder*/) {}

  // Lets go, without waiting, of what is kept ready for the programs' next queries (their
  // sandboxes), for programs that will not be asked again for a while; a later query gets
  // ready anew.
  virtual void LetGo() {}

  // What the last Close found of a limit the program ran into ("the process limit
  // (256)"), for the verdict's details; empty when none.
  virtual std::string LimitReached() const { return {}; }
};

// The launcher of this platform: on POSIX, sandboxed as ZOLVA_SANDBOX and the machine
// allow (see zolva/Sandbox.h).
std::shared_ptr<IProcessLauncher> SystemProcessLauncher();

// A monotonic millisecond clock; callers compare readings as unsigned 32-bit numbers.
std::uint32_t TickCount();

}  // namespace zolva
