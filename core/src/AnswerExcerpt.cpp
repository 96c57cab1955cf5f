/*
 * Turns raw bytes into text that can be shown without control characters acting on the display,
 * and reads the start of a file. Both display functions walk the input once and share one UTF-8
 * decoder, so malformed sequences and C1 controls never pass through raw. One spells such bytes
 * out as escapes, the other puts a question mark in their place. The excerpt builder splits its
 * input at newlines and escapes each piece.
 */
#include "zolva/AnswerExcerpt.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace zolva {
namespace {

// Five chars hold exactly the backslash, the x, two digits and the terminating NUL.
std::string Hex(unsigned char byte) {
  char text[5];
  std::snprintf(text, sizeof text, "\\x%02x", byte);
  return text;
}

// Length of the well-formed UTF-8 sequence of two or more bytes at `at`, else 0; `code`
// is its code point.
std::size_t Utf8Sequence(std::string_view bytes, std::size_t at, std::uint32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  // C0, C1 and F5 to FF can start no valid sequence, and 80 to BF only continue one, so all of
  // these give 0.
  const std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                                                            : 0;
  if (length == 0 || at + length > bytes.size()) return 0;
  // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three, 0x07
  // for four.
  code = lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  // Smallest code point for each length, which rejects overlong forms: E0 80 80 decodes to 0,
  // below 0x800.
  const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool IsC1(std::uint32_t code) { return code >= 0x80 && code <= 0x9F; }

// Length of the well-formed UTF-8 sequence at `at` that is no C1 control, else 0.
std::size_t PrintableSequence(std::string_view bytes, std::size_t at) {
  std::uint32_t code = 0;
  const std::size_t length = Utf8Sequence(bytes, at, code);
  return IsC1(code) ? 0 : length;
}

}  // namespace

std::string EscapeControlBytes(std::string_view bytes) {
  std::string shown;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x80) {
      const std::size_t length = PrintableSequence(bytes, i);
      if (length == 0) {
        // Only the lead byte is consumed; the bytes after it are judged afresh, so C2 85 comes out
        // as \xc2\x85.
        shown += Hex(c);
        ++i;
      } else {
        shown += bytes.substr(i, length);
        i += length;
      }
      continue;
    }
    ++i;
    // Doubled, so a backslash in the input cannot be mistaken for the start of an escape.
    if (c == '\\')
      shown += "\\\\";
    else if (c == '\r')
      shown += "\\r";
    else if (c == '\n')
      shown += "\\n";
    else if (c == '\t')
      shown += "\\t";
    else if (c < 0x20 || c == 0x7F)
      shown += Hex(c);
    else
      shown += static_cast<char>(c);
  }
  return shown;
}

std::string MaskControlBytes(std::string_view bytes) {
  std::string shown;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::uint32_t code = c;
    const std::size_t length = c >= 0x80 ? Utf8Sequence(bytes, i, code) : 1;
    // A C1 control written as UTF-8 is one character, so one mark.
    const bool control = c < 0x20 || c == 0x7F || length == 0 || IsC1(code);
    shown += control ? std::string_view("?") : bytes.substr(i, length);
    // A malformed byte has length 0 but must still advance the loop, so each gets its own mark.
    i += std::max<std::size_t>(length, 1);
  }
  return shown;
}

std::vector<std::string> AnswerExcerpt(std::string_view bytes, bool more, std::size_t lines) {
  std::vector<std::string> excerpt;
  std::size_t start = 0;
  while (start < bytes.size() && excerpt.size() < lines) {
    const std::size_t end = bytes.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    // The newline stays in the line, counts towards the width and is shown as \n.
    std::string_view line = bytes.substr(start, next - start);
    const bool cut = line.size() > AnswerExcerptWidth;
    // The width limits raw bytes, so the escaped text can be longer.
    if (cut) line = line.substr(0, AnswerExcerptWidth);
    excerpt.push_back(EscapeControlBytes(line) + (cut ? "..." : ""));
    start = next;
  }
  // This marker comes on top of `lines`, so the result can hold lines + 1 entries.
  if (more || start < bytes.size()) excerpt.push_back("...");
  return excerpt;
}

std::optional<std::string> ReadFileHead(const std::string& path, std::size_t limit) {
#ifdef _WIN32
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string head(limit, '\0');
  in.read(head.data(), static_cast<std::streamsize>(limit));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
#else
  // Non-blocking, so a pipe left in the file's place cannot hold the caller up.
  const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  struct stat info;
  // Checked on the open descriptor, so the file tested is the one read.
  if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(file);
    return std::nullopt;
  }
  std::string head(limit, '\0');
  std::size_t got = 0;
  // A read may return less than asked, so it repeats until the limit, the end or an error; bytes
  // already read are kept.
  while (got < limit) {
    const ssize_t n = ::read(file, head.data() + got, limit - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(file);
  head.resize(got);
  return head;
#endif
}

}  // namespace zolva
