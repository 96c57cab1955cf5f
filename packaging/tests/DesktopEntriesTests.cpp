// The two menu entries as the build makes them: valid, and saying what the menu needs.

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "PackageTestSupport.h"

namespace zolva::testing {
namespace {

// Splits each line at its first equals sign, so a value may contain more of them: "Exec=a --b=c"
// gives the key "Exec" and the value "a --b=c". Group headers have no equals sign and are left
// out. Language keys keep their brackets, as in "Comment[et]". A repeated key keeps its last
// value, and a file that cannot be opened gives an empty map.
std::map<std::string, std::string> EntryKeys(const std::string& path) {
  std::map<std::string, std::string> keys;
  std::ifstream entry(path);
  for (std::string line; std::getline(entry, line);) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

class DesktopEntries : public ::testing::Test {
 protected:
  // Both menu entries belong to window programs, so a build without them skips every test of this
  // fixture.
  void SetUp() override {
    if (!GuiBuilt()) GTEST_SKIP() << "the window programs are not built (ZOLVA_GUI=OFF)";
  }
};

TEST_F(DesktopEntries, PassDesktopFileValidate) {
  if (!HaveTool("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is not installed";
  for (const std::string program : {"zolvacup", "zolvadrop"}) {
    // Error output is joined to standard output so that the check for silence below sees both.
    const CommandResult result = Shell("desktop-file-validate " +
                                       ShellQuote(GeneratedDir() + program + ".desktop") + " 2>&1");
    EXPECT_EQ(result.ExitCode, 0) << program;
    // The validator can print warnings and still exit with 0, so silence is required as well.
    EXPECT_EQ(result.Out, "") << program;
  }
}

// Value is a std::string because some rows take theirs from TableText(), which returns a temporary
// that a plain pointer would outlive.
struct KeyCase {
  const char* Entry;
  const char* Key;
  std::string Value;
};

TEST_F(DesktopEntries, StartTheirProgramUnderItsIcon) {
  const KeyCase cases[] = {
      {"zolvacup", "Type", "Application"},
      {"zolvacup", "Name", "Zolvadrop Tournament"},
      {"zolvacup", "Exec", "zolvacup"},
      {"zolvacup", "Icon", "zolvacup"},
      {"zolvacup", "Categories", "Game;BoardGame;"},
      {"zolvacup", "Terminal", "false"},
      {"zolvadrop", "Type", "Application"},
      {"zolvadrop", "Name", "Zolvadrop"},
      {"zolvadrop", "Exec", "zolvadrop"},
      {"zolvadrop", "Icon", "zolvadrop"},
      {"zolvadrop", "Categories", "Game;BoardGame;"},
      {"zolvadrop", "Terminal", "false"},
      // The tester's comment is its About box's first line, in each language the table has.
      {"zolvadrop", "Comment", TableText(19)},
      {"zolvadrop", "Comment[et]", TableText(119)},
      {"zolvadrop", "Comment[ru]", TableText(319)},
  };
  for (const KeyCase& c : cases) {
    const auto keys = EntryKeys(GeneratedDir() + c.Entry + ".desktop");
    // TableText() returns an empty string for a number it cannot find. Stopping here reports that
    // as a missing text rather than as a wrong menu entry.
    ASSERT_FALSE(c.Value.empty()) << c.Entry << " " << c.Key;
    // at() throws on an absent key, so count() is asked first and the failure message then shows
    // "(missing)".
    EXPECT_EQ(keys.count(c.Key) ? keys.at(c.Key) : "(missing)", c.Value) << c.Entry << " " << c.Key;
  }
}

}  // namespace
}  // namespace zolva::testing
