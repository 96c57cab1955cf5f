/*
 * Turns the sandbox options of a command line into environment variables and tells when a sandbox
 * cannot be had. TakeSandboxOptions walks the words, lets TakeValue cut out an option with its
 * value, checks the value and stores it as a plain decimal number. The first bad option ends the
 * walk, while those applied before it stay in the environment. SandboxNoticeOnce reads the
 * settings back, so it has to run after the options have been taken.
 */
#include "SandboxOptions.h"

#include <cstdlib>

#include "zolva/Sandbox.h"

namespace zolva::cli {
namespace {

// Overwrites a value already set, so an option on the command line beats an inherited variable.
void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  ::_putenv_s(name, value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

// The value of an option given as "--name VALUE" or "--name=VALUE"; false when `words[i]`
// is not that option.
bool TakeValue(std::vector<std::string>& words, std::size_t i, const std::string& name,
               std::string& value, std::string& error) {
  const std::string& word = words[i];
  if (word == name) {
    // True with `error` set: the option was recognised but its value is missing, so the caller has
    // to look at `error` before using `value`.
    if (i + 1 >= words.size()) {
      error = name + " needs a value";
      words.erase(words.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
    value = words[i + 1];
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(i),
                words.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    return true;
  }
  // With the "=" in the prefix, --memory-limit=2G yields 2G but --memory-limits is no match;
  // --memory-limit= yields an empty value, left for the parser to judge.
  if (word.rfind(name + "=", 0) == 0) {
    value = word.substr(name.size() + 1);
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  return false;
}

}  // namespace

const char* const SandboxOptionsHelp =
    "  --no-sandbox\n"
    "      Runs contestants without the sandbox, as ZOLVA_SANDBOX=off does. By default each\n"
    "      contestant runs in a sandbox of its own where the machine allows it (bubblewrap):\n"
    "      the system read-only, its writes kept in a layer of its own, no network, no other\n"
    "      process in sight. Any command takes it, before or after the command's name.\n\n"
    "  --memory-limit SIZE\n"
    "      The memory a sandboxed contestant may take, such as 512M or 2G; 1G unless\n"
    "      given. Counted as what all its processes hold together where a memory cgroup\n"
    "      can be made, else as each process's address space.\n\n"
    "  --process-limit N\n"
    "      How many processes a sandboxed contestant may have at once; 256 unless given.\n";

std::string TakeSandboxOptions(std::vector<std::string>& words) {
  std::string error;
  // `i` moves on just for words that stay: after an erase the next word already stands at `i`, and
  // a step would skip it.
  for (std::size_t i = 0; i < words.size() && error.empty();) {
    std::string value;
    if (words[i] == "--no-sandbox") {
      words.erase(words.begin() + static_cast<std::ptrdiff_t>(i));
      SetEnvironment("ZOLVA_SANDBOX", "off");
    } else if (TakeValue(words, i, "--memory-limit", value, error)) {
      if (!error.empty()) break;
      const auto bytes = ParseByteSize(value);
      if (!bytes) error = "--memory-limit wants a size such as 512M or 2G, not '" + value + "'";
      else SetEnvironment("ZOLVA_MEMORY_LIMIT", std::to_string(*bytes));
    } else if (TakeValue(words, i, "--process-limit", value, error)) {
      if (!error.empty()) break;
      const auto count = ParseCount(value);
      if (!count) error = "--process-limit wants a whole number from 1 to 1000000, not '" + value + "'";
      else SetEnvironment("ZOLVA_PROCESS_LIMIT", std::to_string(*count));
    } else {
      ++i;
    }
  }
  return error;
}

std::string SandboxNoticeOnce() {
#ifdef _WIN32
  return {};
#else
  if (!SandboxSettingsFromEnvironment().Enabled) return {};
  const std::string reason = SandboxUnavailableReason();
  if (reason.empty()) return {};
  // With the setting off, a second call ends at the Enabled test above.
  SetEnvironment("ZOLVA_SANDBOX", "off");
  return "zolvaref: contestants run without a sandbox: " + reason;
#endif
}

}  // namespace zolva::cli
