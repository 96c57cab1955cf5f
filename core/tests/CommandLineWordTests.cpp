#include <gtest/gtest.h>

#include "zolva/CommandLineWord.h"

namespace zolva {
namespace {

struct WordCase {
  const char* Word;
  const char* Quoted;
};

// The C runtime's rule: 2n backslashes before a quote are n backslashes and the quote
// ends the word; 2n+1 are n backslashes and a literal quote; elsewhere they are literal.
TEST(CommandLineWord, SplitsBackToTheWord) {
  const WordCase cases[] = {
      {"", R"("")"},
      {"C:\\Contest\\a b.exe", R"("C:\Contest\a b.exe")"},
      {"C:\\Contest\\", R"("C:\Contest\\")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"a\\\"b", R"("a\\\"b")"},
      {"tab\there", "\"tab\there\""},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.Word);
    EXPECT_EQ(QuotedCommandLineWord(c.Word), c.Quoted);
  }
}

}  // namespace
}  // namespace zolva
