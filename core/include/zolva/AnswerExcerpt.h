#pragma once
// What a contestant wrote, made fit to show people: the first lines of its answer
// with control bytes escaped, read without trusting what the file is.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolva {

constexpr std::size_t AnswerHeadBytes = 1024;   // no more is read for showing
constexpr std::size_t AnswerExcerptLines = 8;   // six rows and what follows them
constexpr std::size_t AnswerExcerptWidth = 72;  // bytes of one line shown

// Printable UTF-8 stays; a backslash becomes "\\", CR "\r", LF "\n", tab "\t", and every
// other control byte, DEL, C1 control and byte that is no UTF-8 "\xNN".
std::string EscapeControlBytes(std::string_view bytes);
// Printable UTF-8 stays; every control byte (tab and line ends too), DEL, C1 control and
// byte that is no UTF-8 becomes "?": for lines where an escape would not fit.
std::string MaskControlBytes(std::string_view bytes);

// The first `lines` lines of `bytes`, each escaped with its line end ("\r\n", "\n"),
// cut after AnswerExcerptWidth bytes; a last "..." line when more follows.
std::vector<std::string> AnswerExcerpt(std::string_view bytes, bool more = false,
                                       std::size_t lines = AnswerExcerptLines);

// At most `limit` bytes from the start of the regular file `path`; nullopt when no
// regular file is there. A pipe or device in its place is never opened for reading.
std::optional<std::string> ReadFileHead(const std::string& path,
                                        std::size_t limit = AnswerHeadBytes);

}  // namespace zolva
