#pragma once
// The kit's version, which the build takes from the project version, and the one line
// every program prints for --version.

#include <iosfwd>
#include <string>

namespace zolva {

const char* KitVersion();

// "PROGRAM (Zolvadrop referee kit) VERSION", the form help2man reads.
std::string VersionLine(const std::string& program);

// For the window programs, which take no arguments of their own: when any argument is
// --version, prints the version line to `out` and returns true, before any window exists,
// so it works without a display.
bool PrintVersionIfAsked(int argc, const char* const* argv, const std::string& program,
                         std::ostream& out);

}  // namespace zolva
