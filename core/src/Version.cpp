/*
 * Builds a program's version line and prints it when --version stands anywhere among the
 * arguments.
 */
#include "zolva/Version.h"

#include <ostream>
#include <string_view>

namespace zolva {

const char* KitVersion() { return ZOLVA_VERSION; }

std::string VersionLine(const std::string& program) {
  return program + " (Zolvadrop referee kit) " + KitVersion();
}

bool PrintVersionIfAsked(int argc, const char* const* argv, const std::string& program,
                         std::ostream& out) {
  // Starts at 1, since argv[0] is by convention the program's own name.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--version") {
      out << VersionLine(program) << '\n';
      return true;
    }
  }
  return false;
}

}  // namespace zolva
