#pragma once
// zolvaref's sandbox options, taken out of the words wherever they stand, and handed on
// through the environment, where every runner of this process and every worker it starts
// read them.

#include <string>
#include <vector>

namespace zolva::cli {

// Removes --no-sandbox, --memory-limit SIZE and --process-limit N (also written
// --memory-limit=SIZE) from `words` and applies them; returns what was wrong with one,
// empty when all were good.
std::string TakeSandboxOptions(std::vector<std::string>& words);

// The help's lines for them.
extern const char* const SandboxOptionsHelp;

// Where contestants will not run sandboxed although they were meant to: the line to say
// so, once per run (the workers are told to run without one); empty otherwise.
std::string SandboxNoticeOnce();

}  // namespace zolva::cli
