#pragma once
// POSIX: a child process watched and signalled through a descriptor of its own, so that
// neither a wait nor a signal can reach a process that has taken over a freed pid.

#include <sys/types.h>

namespace zolva {

// A descriptor of the child `pid` that becomes readable once it has ended; -1 (errno set)
// where the kernel has none. The caller closes it.
int OpenChildDescriptor(pid_t pid);

}  // namespace zolva
