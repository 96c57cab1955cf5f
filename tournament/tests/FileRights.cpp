/*
 * Takes away root's power to override file modes, then proves it by experiment: FileModesBind
 * tries to open a read-only file for appending, and a failure to open means modes bind.
 */
#include "FileRights.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zolva::testing {

bool DropFileOverrideRights() {
  if (::geteuid() != 0) return true;
  const int dropped[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_LINUX_IMMUTABLE};
  // Out of the bounding set, so the programs the test starts cannot regain them.
  for (int cap : dropped) ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (int cap : dropped) {
    // Capability sets span two 32-bit words: capability 9 is bit 9 of word 0. Clearing permitted
    // as well keeps the process from raising it again.
    data[cap / 32].effective &= ~(1u << (cap % 32));
    data[cap / 32].permitted &= ~(1u << (cap % 32));
  }
  if (::syscall(SYS_capset, &header, data) != 0) return false;
  return FileModesBind();
}

bool FileModesBind() {
  char name[] = "/tmp/zolva-rights-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) return false;
  ::close(fd);
  ::chmod(name, 0444);
  std::FILE* file = std::fopen(name, "ab");
  const bool binds = file == nullptr;
  if (file) std::fclose(file);
  ::unlink(name);
  return binds;
}

}  // namespace zolva::testing
