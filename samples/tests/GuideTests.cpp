// The contestant author's guide shows the minimal contestants whole; they must not drift
// from the sources that the tests build and play.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(ZOLVA_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

TEST(ContestantGuide, ShowsTheMinimalContestantsAsBuilt) {
  const std::string guide = ReadSource("docs/contestant-guide.md");
  ASSERT_FALSE(guide.empty());
  const struct {
    const char* Source;
    const char* Fence;
  } examples[] = {{"samples/minimal/minimal.cpp", "```cpp\n"},
                  {"samples/minimal/minimal.py", "```python\n"}};
  for (const auto& example : examples) {
    const std::string source = ReadSource(example.Source);
    ASSERT_FALSE(source.empty()) << example.Source;
    EXPECT_NE(guide.find(example.Fence + source + "```\n"), std::string::npos)
        << example.Source << " differs from its copy in the guide";
  }
}

}  // namespace
