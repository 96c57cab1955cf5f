#pragma once
// What the referee and the sandbox's helper say to each other over their two pipes. The
// helper is the first process of the sandbox: it starts each query's program and ends
// whatever the program started, so a sandbox lives for the whole tournament while a
// query costs one spawn.
//
// Requests, referee to helper: a 32-bit length in host order, then that many bytes: a
// kind byte, then NUL-ended fields.
//   'R' run:   folder, count of arguments, the arguments, then the environment entries
//   'A' adopt: as 'R', for a process of Wine's own (its server, its services): once it has
//              ended, whatever it left running is kept (Kept) and is not swept, but stopped
//              between queries and let go on only while a query runs
//   'K' kill:  every process of the sandbox but the helper and the kept ones, at once
// Once the program has ended, by itself or killed, the helper reports it (Ended), kills and
// reaps everything else of the sandbox, empties its /tmp, /dev/shm and System V objects,
// and reports that (Swept).
// Replies, helper to referee: one TSandboxReply each, written whole (it is smaller than
// PIPE_BUF, so a read never sees a part).

#include <cstdint>

namespace zolva::sandbox {

enum ReplyKind : std::int32_t {
  Ready = 'Y',    // the helper runs; Value: bit i set where it moved itself into the
                  // cgroup at CgroupDescriptors[i]
  Started = 'S',  // Value: the program's pid, or minus the error of the spawn
  Ended = 'E',    // Value: the program's wait status; Extra: its peak resident KiB
  Swept = 'W',    // Value: processes besides the program ended since its start; Extra: 1
                  // when a kept process or one of its files is gone, so the sandbox is spent
  Kept = 'K',     // Value: the threads of every kept process, which the limit then allows
};

struct TSandboxReply {
  std::int32_t Kind = 0;
  std::int32_t Value = 0;
  std::int32_t Extra = 0;
};

constexpr std::uint32_t MaxRequestBytes = 1u << 20;

// Where a Windows program's sandbox shows the kit's Wine prefix.
constexpr const char* WinePrefixInside = "/run/zolva/wine";

// The descriptors the helper finds its pipes at.
constexpr int RequestDescriptor = 3;
constexpr int ReplyDescriptor = 4;
// Where bubblewrap finds the helper program to start, when it is given one.
constexpr int HelperDescriptor = 6;
// Where the helper finds the `tasks` files of the sandbox's v1 cgroups, when it is given
// them: it moves itself in at its start, before it starts anything. A thread that moves
// itself takes no lock that every fork of the machine waits for, where the referee's move
// of another process would, and waits a grace period of the kernel's holding it.
constexpr int CgroupDescriptors[] = {7, 8};

}  // namespace zolva::sandbox
