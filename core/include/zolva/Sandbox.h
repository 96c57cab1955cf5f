#pragma once
// The sandbox every contestant query runs in where the machine allows it without root,
// and the limits it sets. The front ends read the settings from their options and from
// ZOLVA_SANDBOX, and build their launcher with ContestantLauncher.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "zolva/ProcessLauncher.h"

namespace zolva {

struct TSandboxSettings {
  bool Enabled = true;
  // What the sandbox's processes hold in memory together, where a memory cgroup can be
  // made; else what each process reserves (its address space).
  std::uint64_t MemoryBytes = 1ull << 30;
  std::uint32_t Processes = 256;             // alive at once in one sandbox
  std::uint64_t FileBytes = 64ull << 20;     // the largest file a contestant may write
  std::uint32_t OpenFiles = 256;             // per process
  // False: the memory limit is each process's address space even where a memory cgroup
  // could be made.
  bool MemoryCgroup = true;
};

// The defaults, turned off when ZOLVA_SANDBOX is "off" (or "0", "no").
TSandboxSettings SandboxSettingsFromEnvironment();

// "512M", "1G", "1073741824", "2GiB": a byte count with an optional K, M or G (powers of
// 1024); nullopt for anything else, and for 0.
std::optional<std::uint64_t> ParseByteSize(const std::string& text);
// A whole number of at least 1 and at most 1000000; nullopt for anything else.
std::optional<std::uint32_t> ParseCount(const std::string& text);
// "1 GiB", "64 MiB", "300 KiB", "17 bytes".
std::string ByteSizeText(std::uint64_t bytes);

// Whether a sandbox's memory limit counts resident memory here: whether this user may
// make a memory cgroup. Tries once per process and remembers the answer.
bool SandboxCountsResidentMemory();

// Why this machine cannot sandbox, as one line that says what to install or enable;
// empty when it can. Tries a sandbox once per process and remembers the answer; a process
// whose parent has tried already (SandboxTriedVariable set to "works") takes its word.
inline constexpr const char* SandboxTriedVariable = "ZOLVAREF_SANDBOX_TRIED";
// Set to "yes" by a parent that started sandboxes before this process: its launcher has
// cleared what killed referees left (their layers and cgroups), so the sandboxes here
// leave that to it instead of all looking at once.
inline constexpr const char* SandboxSweptVariable = "ZOLVAREF_SANDBOX_SWEPT";
std::string SandboxUnavailableReason();

// Told, once for each launcher, when a sandbox could not be started after all (a folder
// that takes no overlay, say) and its contestants run without one from then on: the
// line to show. zolvaref prints it on standard error, the windows in their status text.
void SetSandboxFailureNotice(std::function<void(const std::string&)> notice);
void TellSandboxFailure(const std::string& line);

// The launcher for contestants: sandboxed where the settings ask for it and the machine
// allows it, else the platform's launcher as it is.
std::shared_ptr<IProcessLauncher> ContestantLauncher(const TSandboxSettings& settings);

}  // namespace zolva
