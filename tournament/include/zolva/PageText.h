#pragma once
// Outside text (author lines, file and folder names) made safe for the report page: valid
// UTF-8 without control characters, then escaped for the place it stands in.

#include <string>

namespace zolva {

// `bytes` (the system's 8-bit text, or UTF-8) as UTF-8 for the page, control bytes as '?'.
std::string PageText(const std::string& bytes);
// PageText with the five characters HTML gives a meaning escaped.
std::string HtmlEscaped(const std::string& bytes);
// PageText as a JSON string, quotes included, with '<', '>' and '&' escaped as well, so
// that no text can end the data block it stands in.
std::string JsonString(const std::string& bytes);

}  // namespace zolva
