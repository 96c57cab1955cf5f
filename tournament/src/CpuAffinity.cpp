/*
 * Lists the CPUs the calling thread may run on, pins it to one, and deals listed CPUs out to
 * worker slots. On Windows the list is empty, for which CpuForWorker returns -1.
 */
#include "zolva/CpuAffinity.h"

#ifndef _WIN32
#include <sched.h>
#endif

#include <cstring>

namespace zolva {

#ifdef _WIN32

std::vector<int> AllowedCpus() { return {}; }

std::string PinToCpu(int) { return "not available on Windows"; }

#else

std::vector<int> AllowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  return cpus;
}

std::string PinToCpu(int cpu) {
  if (cpu < 0 || cpu >= CPU_SETSIZE) return "no such CPU";
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  if (::sched_setaffinity(0, sizeof set, &set) != 0) return std::strerror(errno);
  return "";
}

#endif

// Slots beyond the list wrap round: with {2, 5} allowed, slots 0, 1 and 2 get 2, 5 and 2.
int CpuForWorker(const std::vector<int>& allowed, int slot) {
  if (allowed.empty() || slot < 0) return -1;
  return allowed[static_cast<std::size_t>(slot) % allowed.size()];
}

}  // namespace zolva
