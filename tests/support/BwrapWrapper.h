#pragma once
// A stand-in for bubblewrap, for the tests that count, refuse or make fail a sandbox's
// start: a shell script named `bwrap` in a folder of the test's that runs some steps of its
// own, then the real bubblewrap with the arguments it was given. Put its folder first on
// PATH for the kit to start it.

#include <string>

#include "TempFolder.h"

namespace zolva::testing {

// The real bubblewrap on PATH; empty where there is none.
std::string RealBwrap();

// Writes `tools`/bwrap: "#!/bin/sh", then `steps` (lines of sh, each ended by a new line;
// "$0" is the script, "$@" the arguments; a step may exit before bubblewrap runs), then
// bubblewrap itself.
void WriteBwrapWrapper(const TempFolder& tools, const std::string& steps);

}  // namespace zolva::testing
