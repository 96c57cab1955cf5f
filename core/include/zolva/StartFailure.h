#pragma once
// The kit's own words for why a program did not run or left no answer, shown beside the
// failure texts (which stay as they are): on zolvaref's standard error, on check's
// failing line, in the tester's details and the tournament's note for a refused program.

#include <string>

#include "zolva/ProcessLauncher.h"

namespace zolva {

// Why the program at `path` could not be started, given the system's error for the
// start: "not executable: chmod +x bob.exe", "its #! line ends in CR ...", "bad
// interpreter ...". Empty when there is nothing to add to the error itself.
std::string DescribeStartFailure(const std::string& path, int error);

// How the program at `path` ended without an answer: "exited with status 1, nothing
// written", "killed by SIGSEGV, nothing written", and what is wrong with its #! line when
// something is (an "env" that ran and found no "python3\r"); empty when the system did
// not say.
std::string DescribeEndWithoutAnswer(const TProcessEnd& end, const std::string& path);

}  // namespace zolva
