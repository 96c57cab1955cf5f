#pragma once
// POSIX: the processes the kit starts for itself and keeps for a while (each sandbox's
// bubblewrap). They are children of this process, as what a contestant leaves behind is,
// so every launcher's sweep asks here before it ends a child: one launcher's sandbox must
// not die in another launcher's clean-up. Only the code that starts such a process names
// it, by pid and start time, so nothing a contestant starts can pass for one, and a pid
// reused after its reaping is not spared. The one that started it alone reaps it.

#include <sys/types.h>

#include <functional>

namespace zolva {

// Runs `spawn` and keeps the pid it returns (when above 1) as the kit's own; no sweep can
// look at that child between its start and its naming here.
pid_t StartKitHelper(const std::function<pid_t()>& spawn);

// Called by the one that started it, once it stops keeping it (right after its reaping).
void ForgetKitHelper(pid_t pid);

// Whether `pid` is a process the kit started and keeps: the same pid, started at the same time.
bool IsKitHelper(pid_t pid);

}  // namespace zolva
