/*
 * Turns bytes of unknown encoding into UTF-8 without control characters, for use in a page.
 * PageText keeps text that is valid UTF-8 and otherwise takes each byte as one character.
 * HtmlEscaped and JsonString both pass their input through it first and then escape what has a
 * meaning in HTML or in a quoted script string.
 */
#include "zolva/PageText.h"

namespace zolva {
namespace {

// The length of the UTF-8 sequence that starts at `at`, or 0 when none does.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  // The bytes 0xc0 and 0xc1 could only start overlong forms, and those above 0xf4 lie beyond
  // Unicode, so they start nothing.
  std::size_t length = lead < 0x80                    ? 1
                       : lead >= 0xc2 && lead <= 0xdf ? 2
                       : lead >= 0xe0 && lead <= 0xef ? 3
                       : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                      : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(at + i) & 0xc0) != 0x80) return 0;
  // Overlong forms, surrogates and code points beyond U+10FFFF.
  if (lead == 0xe0 && byte(at + 1) < 0xa0) return 0;
  // 0xed followed by 0xa0 or more would encode a surrogate, U+D800 to U+DFFF.
  if (lead == 0xed && byte(at + 1) >= 0xa0) return 0;
  if (lead == 0xf0 && byte(at + 1) < 0x90) return 0;
  if (lead == 0xf4 && byte(at + 1) >= 0x90) return 0;
  return length;
}

bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8Length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace

std::string PageText(const std::string& bytes) {
  std::string text;
  // Decided for the text as a whole: one invalid byte sends all of it to the single-byte reading
  // below.
  if (IsUtf8(bytes)) {
    for (std::size_t i = 0; i < bytes.size();) {
      const std::size_t length = Utf8Length(bytes, i);
      const auto lead = static_cast<unsigned char>(bytes[i]);
      const auto second = length == 2 ? static_cast<unsigned char>(bytes[i + 1]) : 0;
      // C0 and C1 controls and DEL.
      const bool control = lead < 0x20 || lead == 0x7f || (lead == 0xc2 && second < 0xa0);
      text += control ? std::string("?") : bytes.substr(i, length);
      i += length;
    }
    return text;
  }
  // The 8-bit text of a single-byte code page: Latin-1 for the letters of the upper half.
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || (byte >= 0x7f && byte < 0xa0))
      text += '?';
    else if (byte < 0x80)
      text += c;
    else {
      // Two bytes carry the upper two and the lower six bits: 0xe9 becomes 0xc3 0xa9.
      text += static_cast<char>(0xc0 | (byte >> 6));
      text += static_cast<char>(0x80 | (byte & 0x3f));
    }
  }
  return text;
}

std::string HtmlEscaped(const std::string& bytes) {
  std::string text;
  // Going byte by byte is enough, as the bytes of a longer UTF-8 sequence are all 0x80 or above
  // and match no case.
  for (char c : PageText(bytes)) {
    switch (c) {
      case '&':
        text += "&amp;";
        break;
      case '<':
        text += "&lt;";
        break;
      case '>':
        text += "&gt;";
        break;
      case '"':
        text += "&quot;";
        break;
      case '\'':
        text += "&#39;";
        break;
      default:
        text += c;
    }
  }
  return text;
}

// Returns the string with its quotes. Line ends and other controls need no case here, since
// PageText has made them "?".
std::string JsonString(const std::string& bytes) {
  const std::string page = PageText(bytes);
  std::string text = "\"";
  for (std::size_t i = 0; i < page.size(); ++i) {
    const char c = page[i];
    switch (c) {
      case '"':
        text += "\\\"";
        break;
      case '\\':
        text += "\\\\";
        break;
      // Written as escapes, these three cannot form a tag, such as a closing script tag, or an
      // entity when the string stands inside HTML.
      case '<':
        text += "\\u003c";
        break;
      case '>':
        text += "\\u003e";
        break;
      case '&':
        text += "\\u0026";
        break;
      default:
        // U+2028 and U+2029 end a line in older script engines.
        if (page.compare(i, 3, "\xe2\x80\xa8") == 0 || page.compare(i, 3, "\xe2\x80\xa9") == 0) {
          text += page[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
          // The loop's own step adds the third byte of the sequence.
          i += 2;
        } else {
          text += c;
        }
    }
  }
  return text + "\"";
}

}  // namespace zolva
