// The sandbox's settings and the words they are given in; the same on every platform.

#include <cctype>
#include <cstdlib>
#include <utility>

#include "zolva/Sandbox.h"

namespace zolva {

namespace {

// The static sits inside a function so that it is built at its first use, whichever static
// initialiser calls first.
std::function<void(const std::string&)>& FailureNotice() {
  static std::function<void(const std::string&)> notice;
  return notice;
}

}  // namespace

void SetSandboxFailureNotice(std::function<void(const std::string&)> notice) {
  FailureNotice() = std::move(notice);
}

void TellSandboxFailure(const std::string& line) {
  // Until a notice is set the function is empty, and calling an empty std::function would throw,
  // so the line is dropped instead.
  if (FailureNotice()) FailureNotice()(line);
}

TSandboxSettings SandboxSettingsFromEnvironment() {
  TSandboxSettings settings;
  if (const char* value = std::getenv("ZOLVA_SANDBOX")) {
    std::string text = value;
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only these four words turn the sandbox off, in upper or lower case; any other value, an
    // empty one included, leaves the default.
    if (text == "off" || text == "0" || text == "no" || text == "false") settings.Enabled = false;
  }
  // Set by zolvaref's options for itself and its workers; a value that does not read
  // keeps the default.
  if (const char* value = std::getenv("ZOLVA_MEMORY_LIMIT"))
    settings.MemoryBytes = ParseByteSize(value).value_or(settings.MemoryBytes);
  if (const char* value = std::getenv("ZOLVA_PROCESS_LIMIT"))
    settings.Processes = ParseCount(value).value_or(settings.Processes);
  return settings;
}

std::optional<std::uint64_t> ParseByteSize(const std::string& text) {
  std::size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  // At most 15 digits are let through, so stoull cannot overflow and throw.
  if (digits == 0 || digits > 15) return std::nullopt;
  std::uint64_t value = std::stoull(text.substr(0, digits));
  // Everything after the digits is the unit, a space included: "512M" reads, "512 M" is refused.
  std::string unit = text.substr(digits);
  for (char& c : unit) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int shift = 0;
  if (unit == "K" || unit == "KIB") shift = 10;
  else if (unit == "M" || unit == "MIB") shift = 20;
  else if (unit == "G" || unit == "GIB") shift = 30;
  else if (!unit.empty() && unit != "B") return std::nullopt;
  // The bound is taken before the shift, so no bits are lost: with "G" the value may reach 2^32,
  // which shifted by 30 gives 2^62.
  if (value == 0 || value > (std::uint64_t{1} << (62 - shift))) return std::nullopt;
  return value << shift;
}

std::optional<std::uint32_t> ParseCount(const std::string& text) {
  // Seven digits are enough for 1000000 and keep stoul from overflowing.
  if (text.empty() || text.size() > 7) return std::nullopt;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  const unsigned long value = std::stoul(text);
  if (value < 1 || value > 1000000) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::string ByteSizeText(std::uint64_t bytes) {
  // The largest unit that divides evenly wins, so no rounding hides the true limit: 1610612736
  // gives "1536 MiB", not 1.5 GiB, and 1000 gives "1000 bytes".
  for (const auto& [shift, unit] : {std::pair{30, "GiB"}, std::pair{20, "MiB"}, std::pair{10, "KiB"}})
    if (bytes >= (std::uint64_t{1} << shift) && bytes % (std::uint64_t{1} << shift) == 0)
      return std::to_string(bytes >> shift) + " " + unit;
  return std::to_string(bytes) + " bytes";
}

}  // namespace zolva
