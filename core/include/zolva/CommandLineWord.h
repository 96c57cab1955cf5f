#pragma once

#include <string>

namespace zolva {

// One word of a Win32 command line, quoted so that the C runtime splits it back to
// exactly `word`: backslashes are doubled only where a quote follows them.
std::string QuotedCommandLineWord(const std::string& word);

}  // namespace zolva
