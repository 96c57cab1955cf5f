/*
 * Runs tables of byte strings through the text functions and compares the results literally:
 * EscapeControlBytes spells refused bytes out, MaskControlBytes puts question marks in their
 * place, and AnswerExcerpt splits an answer into escaped, shortened lines. The last test uses real
 * files in a temporary folder to check what ReadFileHead returns and when it returns nothing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "zolva/AnswerExcerpt.h"

namespace zolva {
namespace {

using testing::TempFolder;

struct EscapeCase {
  const char* Name;
  // A std::string with an explicit length can carry the zero byte of the Nul case.
  std::string Bytes;
  std::string Shown;
};

// Malformed UTF-8 is escaped byte by byte. The upper limit is tested from both sides: F4 8F BF BF
// is U+10FFFF and stays, while F4 90 80 80 lies just past it and becomes four escapes. Where a 2
// follows 9B the literal is split, or the 2 would be read as another hex digit.
TEST(AnswerExcerpt, EscapesWhatATerminalWouldObey) {
  const EscapeCase cases[] = {
      {"Digits", "012000", "012000"},
      {"LineEnds", "0\r\n1\n", "0\\r\\n1\\n"},
      {"Backslash", "a\\b", "a\\\\b"},
      {"TabAndBell", "\t\a", "\\t\\x07"},
      {"EscapeSequence", "\x1b[2J", "\\x1b[2J"},
      {"Nul", std::string("a\0b", 3), "a\\x00b"},
      {"Delete", "\x7f", "\\x7f"},
      {"CtrlZ", "\x1a", "\\x1a"},
      {"Utf8Kept", "Jüri Ковалёв", "Jüri Ковалёв"},
      {"C1ControlInUtf8",
       "\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},
      {"LoneC1Byte", "\x9b", "\\x9b"},
      {"CutSequence", "\xd0", "\\xd0"},
      {"OverlongSlash", "\xc0\xaf", "\\xc0\\xaf"},
      {"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"FourBytes", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"HighestCodePoint", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
      {"PastHighestCodePoint", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"LeadF5", "\xf5\x80\x80", "\\xf5\\x80\\x80"},
      {"LeadFB", "\xfb\xa0\x80", "\\xfb\\xa0\\x80"},
      {"LeadFF", "\xff\x80\x80\x80", "\\xff\\x80\\x80\\x80"},
      {"ThreeBytesLeadEF", "\xef\xbf\xbd", "\xef\xbf\xbd"},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(EscapeControlBytes(c.Bytes), c.Shown);
  }
}

// A well-formed C1 control gives one mark for its two bytes, so C2 80 C2 9F becomes two marks;
// malformed input gives one per byte, so ED A0 80 becomes three.
TEST(AnswerExcerpt, MasksWhatATerminalWouldObey) {
  const EscapeCase cases[] = {
      {"Plain", "Ann, Bob & Co", "Ann, Bob & Co"},
      {"C0", "a\x1b[2J\t\r\n\x07", "a?[2J????"},
      {"Nul", std::string("a\0b", 3), "a?b"},
      {"Delete", "\x7f", "?"},
      {"Utf8Kept", "J\xc3\xbcri \xd0\x9a \xf0\x9f\x98\x80",
       "J\xc3\xbcri \xd0\x9a \xf0\x9f\x98\x80"},
      {"LastBeforeC1", "\x7e\xc2\xa0", "\x7e\xc2\xa0"},
      {"C1ControlInUtf8",
       "\xc2\x9b"
       "2J",
       "?2J"},
      {"C1ControlAsBytes", "\x9b\x9b", "??"},
      {"FirstAndLastC1", "\xc2\x80\xc2\x9f", "??"},
      {"LoneC1Byte",
       "\x9b"
       "2J",
       "?2J"},
      {"CutSequence", "a\xe2\x82", "a??"},
      {"Overlong", "\xc0\xaf", "??"},
      {"Surrogate", "\xed\xa0\x80", "???"},
      {"LeadF5", "\xf5\x80\x80", "???"},
      {"LeadFF", "\xff", "?"},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(MaskControlBytes(c.Bytes), c.Shown);
  }
}

struct ExcerptCase {
  const char* Name;
  std::string Bytes;
  // True when the bytes are only the head of a longer file, which adds a closing "..." line even
  // to a short excerpt.
  bool More;
  std::vector<std::string> Lines;
};

// The width limit counts bytes before escaping: 71 x's and an LF make exactly 72 and stay whole,
// though they show as 73 characters.
TEST(AnswerExcerpt, FirstLinesWithTheirEnds) {
  const std::string row = "000000\r\n";
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += row;
  const ExcerptCase cases[] = {
      {"Empty", "", false, {}},
      {"OneLineNoEnd", "abc", false, {"abc"}},
      {"LfOnly", "1\n2\n", false, {"1\\n", "2\\n"}},
      {"EightLinesWhole", nine.substr(0, 8 * row.size()), false,
       std::vector<std::string>(8, "000000\\r\\n")},
      {"NinthLineIsLeftOut", nine, false,
       [] {
         std::vector<std::string> lines(8, "000000\\r\\n");
         lines.push_back("...");
         return lines;
       }()},
      {"HeadOfALongerFile", "ab", true, {"ab", "..."}},
      {"LongLineIsCut", std::string(80, 'x') + "\n", false, {std::string(72, 'x') + "..."}},
      {"LineOf72Whole", std::string(71, 'x') + "\n", false, {std::string(71, 'x') + "\\n"}},
  };
  for (const ExcerptCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(AnswerExcerpt(c.Bytes, c.More), c.Lines);
  }
}

TEST(AnswerExcerpt, ReadsOnlyTheHeadOfARegularFile) {
  TempFolder folder;
  folder.Write("big", std::string(5000, 'x'));
  folder.Write("small", "0\r\n");
#ifndef _WIN32
  ::mkfifo(folder.File("pipe").c_str(), 0600);  // opening it for reading would block
#endif
  // The 5000 bytes must exceed AnswerHeadBytes, or the file would come back whole and the cut
  // would go untested.
  EXPECT_EQ(ReadFileHead(folder.File("big"))->size(), AnswerHeadBytes);
  EXPECT_EQ(*ReadFileHead(folder.File("small")), "0\r\n");
#ifndef _WIN32
  EXPECT_EQ(ReadFileHead(folder.File("pipe")), std::nullopt);
#endif
  EXPECT_EQ(ReadFileHead(folder.Path()), std::nullopt);
  EXPECT_EQ(ReadFileHead(folder.File("missing")), std::nullopt);
}

}  // namespace
}  // namespace zolva
