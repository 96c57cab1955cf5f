/*
 * Gives the kit's version and handles the command-line options common to its window programs. Both
 * checks return an exit code to leave with, or -1 when the program should go on.
 */
#include "zolva/Version.h"

#include <ostream>
#include <string_view>

namespace zolva {

const char* KitVersion() { return ZOLVA_VERSION; }

std::string VersionLine(const std::string& program) {
  return program + " (Zolvadrop referee kit) " + KitVersion();
}

int HandleWindowOptions(int argc, const char* const* argv, const std::string& program,
                        const std::string& help, std::ostream& out, std::ostream& err) {
  // Help and version are looked for in a pass of their own, so "--bogus --help" still prints the
  // help.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg == "--help" || arg == "-h") {
      out << help;
      return 0;
    }
    if (arg == "--version") {
      out << VersionLine(program) << '\n';
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    // A bare "--" and words with a single dash are not refused here.
    if (arg.substr(0, 2) == "--" && arg.size() > 2) {
      err << program << ": unknown option '" << arg << "'\nRun '" << program
          << " --help' for the options.\n";
      return 2;
    }
  }
  return -1;
}

int RefuseLeftArguments(const std::string& program, const std::vector<std::string>& left,
                        std::ostream& err) {
  if (left.empty()) return -1;
  err << program << ": takes no arguments, not '" << left.front()
      << "'; the window asks for what it needs.\nRun '" << program << " --help' for the options.\n";
  return 2;
}

}  // namespace zolva
