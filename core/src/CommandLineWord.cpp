/*
 * Holds back each run of backslashes until the next character shows whether the run must be
 * doubled.
 */
#include "zolva/CommandLineWord.h"

namespace zolva {

std::string QuotedCommandLineWord(const std::string& word) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows, so trailing backslashes are doubled.
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

}  // namespace zolva
