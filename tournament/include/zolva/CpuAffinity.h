#pragma once
// One core per game: a worker pins itself to a CPU before it starts any contestant, and
// everything the contestants start inherits that CPU, so that no game's processes (in
// however many sessions) take the cores of another game.

#include <string>
#include <vector>

namespace zolva {

// The CPUs this process may run on, by the system's numbers, in order; empty where the
// system cannot tell (Windows here).
std::vector<int> AllowedCpus();

// The CPU for worker slot `slot` (from 0): the allowed CPUs in turn, so that with as many
// workers as CPUs each has one of its own. -1 where there are none.
int CpuForWorker(const std::vector<int>& allowed, int slot);

// Pins this process (and what it starts from now on) to `cpu`; "" or why it cannot.
std::string PinToCpu(int cpu);

}  // namespace zolva
