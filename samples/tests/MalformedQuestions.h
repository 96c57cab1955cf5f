/*
 * Builds a table of named byte strings that a contestant has to refuse, as a player line followed
 * by board rows or as raw bytes. Most entries break one thing in an otherwise well-formed
 * question, so a failure points at the check that missed it. The flag sets apart the entry whose
 * text is well formed and whose board alone is impossible.
 */
#pragma once
// Questions no contestant can answer, shared by the parser's tests and the program tests.

#include <string>
#include <vector>

namespace zolva::samples::testing {

struct TMalformedQuestion {
  const char* Name;
  std::string Bytes;
  bool NeedsBoardCheck;  // refused only by a contestant that checks how pieces rest
};

// The last row gets its line end too, so the result can directly follow a player line.
inline std::string Rows(const std::string& lineEnd, const std::vector<std::string>& rows) {
  std::string text;
  for (const auto& row : rows) text += row + lineEnd;
  return text;
}

inline const std::string EmptyRows =
    Rows("\r\n", {"000000", "000000", "000000", "000000", "000000", "000000"});

inline std::vector<TMalformedQuestion> MalformedQuestions() {
  using namespace std::string_literals;
  // The s suffix keeps NUL bytes, where a plain literal would end at the first one. ShortRow and
  // LongRow spoil only the last row, with 5 and 7 digits, so five good rows come first.
  return {
      {"EmptyFile", "", false},
      {"OnlyALineEnd", "\r\n", false},
      {"PlayerThree", "3\r\n" + EmptyRows, false},
      {"PlayerLetter", "x\r\n" + EmptyRows, false},
      {"PlayerTwoDigits", "12\r\n" + EmptyRows, false},
      {"PlayerWithSpace", "1 \r\n" + EmptyRows, false},
      {"NegativeInfo", "-0\r\n", false},
      {"PlayerLineOnly", "1\r\n", false},
      {"FiveRows", "1\r\n" + Rows("\r\n", {"000000", "000000", "000000", "000000", "000000"}),
       false},
      {"ShortRow",
       "2\r\n" + Rows("\r\n", {"000000", "000000", "000000", "000000", "000000", "00100"}), false},
      {"LongRow",
       "2\r\n" + Rows("\r\n", {"000000", "000000", "000000", "000000", "000000", "0010000"}),
       false},
      {"DigitThree",
       "1\r\n" + Rows("\r\n", {"000000", "000000", "000000", "000000", "000000", "300000"}), false},
      {"Letter",
       "1\r\n" + Rows("\r\n", {"000000", "000000", "000000", "000000", "000000", "a00000"}), false},
      {"NulByte",
       "1\r\n" + Rows("\r\n", {"000000", "000000", "000000", "000000", "000000", "\0"s + "00000"}),
       false},
      {"HugeLine", "1\r\n" + std::string(100000, '0') + "\r\n", false},
      {"Binary", "\xff\xfe\x01\x02\x1a\x00garbage"s, false},
      {"CarriageReturnsOnly", "1\r\r\r\r\r\r\r", false},
      {"FloatingPiece",
       "1\r\n" + Rows("\r\n", {"000000", "000000", "000000", "001000", "000000", "000000"}), true},
      {"FullBoard",
       "1\r\n" + Rows("\r\n", {"121212", "121212", "212121", "212121", "121212", "121212"}), false},
  };
}

}  // namespace zolva::samples::testing
