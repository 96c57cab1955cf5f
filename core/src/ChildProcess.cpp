/*
 * Opens a pidfd by direct system call; -1 means failure.
 */
#include "zolva/ChildProcess.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace zolva {

int OpenChildDescriptor(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

}  // namespace zolva
