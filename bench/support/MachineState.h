#pragma once
// What the benchmarks print about the machine beside their figures.

#include <sys/statfs.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace zolva::bench {

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The load averages of the last 1, 5 and 15 minutes, as /proc/loadavg gives them.
inline std::string LoadAverage() {
  std::string text = Slurp("/proc/loadavg");
  return text.substr(0, text.find(' ', text.find(' ', text.find(' ') + 1) + 1));
}

// The kind of file system `path` lies on, as the disk and memory benchmarks name it.
inline std::string FileSystemOf(const std::string& path) {
  struct statfs info {};
  if (::statfs(path.c_str(), &info) != 0) return "unknown";
  const unsigned long type = static_cast<unsigned long>(info.f_type);
  if (type == 0xEF53) return "ext2/3/4 (disk)";
  if (type == 0x01021994) return "tmpfs (memory)";
  if (type == 0x58465342) return "xfs (disk)";
  if (type == 0x9123683E) return "btrfs (disk)";
  char hex[32];
  std::snprintf(hex, sizeof hex, "type 0x%lx", type);
  return hex;
}

}  // namespace zolva::bench
