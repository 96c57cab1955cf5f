// The Debian package that `make package` makes, here made once by the package fixture:
// unpacked, it holds the whole kit; its control fields are right; lintian finds no error.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "PackageTestSupport.h"
#include "TempFolder.h"

namespace zolva::testing {
namespace {

namespace fs = std::filesystem;

// SetUp finds the package once for each test and leaves its path in deb_. A skip or a failed
// assertion there keeps the test's body from running, so the bodies use deb_ without checking it.
class DebianPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTool("dpkg-shlibdeps"))
      GTEST_SKIP() << "dpkg-shlibdeps is not installed: no package made";
    if (!HaveTool("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed";
    for (const fs::directory_entry& entry : fs::directory_iterator(PackageDir())) {
      const std::string name = entry.path().filename().string();
      // rfind with position 0 can match only at the start of the name, so it is a prefix test. If
      // several packages match, the one visited last is kept, in whatever order the directory
      // gives them.
      if (name.rfind("zolvadrop_", 0) == 0 && entry.path().extension() == ".deb")
        deb_ = entry.path().string();
    }
    ASSERT_FALSE(deb_.empty()) << "no zolvadrop_*.deb in " << PackageDir();
  }

  // Asked for a single field, dpkg-deb prints the value alone with a newline after it. A failure
  // comes back as text, so the error shows up in the message of the expectation that fails on it.
  std::string Field(const std::string& name) const {
    const CommandResult result = RunCommand({"dpkg-deb", "-f", deb_, name});
    return result.ExitCode == 0 ? result.Out : "(dpkg-deb failed: " + result.Err + ")";
  }

  std::string deb_;
};

TEST_F(DebianPackage, UnpackedHoldsTheWholeKit) {
  TempFolder root;
  const CommandResult unpacked = RunCommand({"dpkg-deb", "-x", deb_, root.Path()});
  ASSERT_EQ(unpacked.ExitCode, 0) << unpacked.Err;
  for (const std::string& part : InstalledParts())
    EXPECT_TRUE(fs::exists(root.File("usr/" + part))) << part;  // follows the samples' links
  EXPECT_TRUE(fs::exists(root.File("usr/share/lintian/overrides/zolvadrop")));
}

TEST_F(DebianPackage, ChangelogStartsAtThePackageVersion) {
  TempFolder root;
  ASSERT_EQ(RunCommand({"dpkg-deb", "-x", deb_, root.Path()}).ExitCode, 0);
  const CommandResult changelog = Shell(
      "gzip -dc " + ShellQuote(root.File("usr/share/doc/zolvadrop/changelog.gz")) + " | head -n 1");
  // Keeps the line up to its first closing bracket: "zolvadrop (1.2) unstable; urgency=low"
  // becomes "zolvadrop (1.2)". With no bracket, npos + 1 wraps to 0 and the empty result fails the
  // comparison.
  EXPECT_EQ(changelog.Out.substr(0, changelog.Out.find(')') + 1),
            "zolvadrop (" + ProjectVersion() + ")");
}

// Part is a std::string because some rows build it at run time, and a pointer into such a
// temporary would dangle.
struct FieldCase {
  const char* Field;
  std::string Part;  // must be in the field's value
};

TEST_F(DebianPackage, ControlFields) {
  // A newline at the end of a part pins the end of the value: for project version 1.2, "1.2-1"
  // does not match. Without the windows built, their rows have an empty part, which find meets at
  // 0 in any value.
  const FieldCase cases[] = {
      {"Package", "zolvadrop\n"},
      {"Version", ProjectVersion() + "\n"},
      {"Section", "games\n"},
      {"Architecture", "\n"},
      {"Maintainer", "<"},
      {"Description", "referee kit for Zolvadrop, a game between programs\n"},
      {"Description", "\n sample contestants"},
      // Filled in by dpkg-shlibdeps from what the programs link.
      {"Depends", "libc6"},
      {"Depends", "libstdc++6"},
      {"Depends", GuiBuilt() ? "libqt6widgets6" : ""},
      {"Depends", GuiBuilt() ? "qt6-translations-l10n" : ""},
      // The contestants' sandbox.
      {"Depends", "bubblewrap"},
  };
  for (const FieldCase& c : cases) {
    const std::string value = Field(c.Field);
    EXPECT_NE(value.find(c.Part), std::string::npos) << c.Field << ": " << value;
  }
}

TEST_F(DebianPackage, HasNoMaintainerScripts) {
  TempFolder control;
  ASSERT_EQ(RunCommand({"dpkg-deb", "-e", deb_, control.File("DEBIAN")}).ExitCode, 0);
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(control.File("DEBIAN")))
    names.push_back(entry.path().filename().string());
  // A directory is listed in no particular order, so the names are sorted before the exact
  // comparison. One extra control file, such as a postinst, makes the lists differ.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"control", "md5sums"}));
}

TEST_F(DebianPackage, LintianFindsNoError) {
  if (!HaveTool("lintian")) GTEST_SKIP() << "lintian is not installed";
  // A display limit of 0 means no limit, so repeated tags are all printed, and 2>&1 brings
  // lintian's own complaints into the text shown on failure.
  const CommandResult result = Shell("lintian --tag-display-limit 0 " + ShellQuote(deb_) + " 2>&1");
  std::istringstream lines(result.Out);
  // Only lines that start with "E: " fail the test; warnings, which start with "W: ", pass.
  for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
  EXPECT_NE(result.ExitCode, 2) << result.Out;  // lintian could not check the package
}

}  // namespace
}  // namespace zolva::testing
