#pragma once
// The kit's version, which the build takes from the project version, and the one line
// every program prints for --version.

#include <iosfwd>
#include <string>
#include <vector>

namespace zolva {

const char* KitVersion();

// "PROGRAM (Zolvadrop referee kit) VERSION", the form help2man reads.
std::string VersionLine(const std::string& program);

// The command line of a window program, which takes no arguments of its own besides
// --help and --version. Looked at before any window exists, so it works without a
// display: --help (or -h) prints `help`, --version the version line, both to `out`
// (exit 0); another word starting with "--" is refused on `err` (exit 2). Returns the
// exit code, or -1 to go on. Qt's own options start with a single "-" and are left to Qt.
int HandleWindowOptions(int argc, const char* const* argv, const std::string& program,
                        const std::string& help, std::ostream& out, std::ostream& err);

// After Qt has taken its own options: whatever is left is refused on `err` (exit 2,
// returned), else -1.
int RefuseLeftArguments(const std::string& program, const std::vector<std::string>& left,
                        std::ostream& err);

}  // namespace zolva
