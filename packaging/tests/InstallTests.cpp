// `cmake --install` into a fresh prefix, then the installed programs run from there.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "PackageTestSupport.h"
#include "TempFolder.h"

namespace zolva::testing {
namespace {

namespace fs = std::filesystem;

class InstalledKit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = std::make_unique<TempFolder>();
    install_ = RunCommand({CMakePath(), "--install", BuildDir(), "--prefix", prefix_->Path()});
  }
  static void TearDownTestSuite() { prefix_.reset(); }

  void SetUp() override { ASSERT_EQ(install_.ExitCode, 0) << install_.Out << install_.Err; }

  static std::string Installed(const std::string& part) { return prefix_->Path() + part; }

  static std::unique_ptr<TempFolder> prefix_;
  static CommandResult install_;
};

std::unique_ptr<TempFolder> InstalledKit::prefix_;
CommandResult InstalledKit::install_;

TEST_F(InstalledKit, HoldsEveryPart) {
  for (const std::string& part : InstalledParts()) EXPECT_TRUE(fs::exists(Installed(part))) << part;
}

TEST_F(InstalledKit, ProgramsAndSamplesAreExecutable) {
  for (const std::string& part : InstalledParts()) {
    if (part.rfind("bin/", 0) != 0 && part.rfind("libexec/", 0) != 0 &&
        part.rfind("share/zolvadrop/samples/", 0) != 0)
      continue;
    // status() follows the samples' links, so this also proves that each link leads to a file.
    const fs::file_status status = fs::status(Installed(part));
    EXPECT_TRUE(fs::is_regular_file(status)) << part;
    EXPECT_NE(status.permissions() & fs::perms::owner_exec, fs::perms::none) << part;
  }
}

TEST_F(InstalledKit, IconsHaveTheSizeTheirFolderNames) {
  if (!GuiBuilt()) GTEST_SKIP() << "the window programs are not built (ZOLVA_GUI=OFF)";
  for (const std::string program : {"zolvacup", "zolvadrop"}) {
    for (std::uint32_t size : {16u, 32u, 48u, 64u, 128u}) {
      const std::string edge = std::to_string(size);
      const std::string icon =
          "share/icons/hicolor/" + edge + "x" + edge + "/apps/" + program + ".png";
      EXPECT_EQ(PngSize(Installed(icon)), std::make_pair(size, size)) << icon;
    }
  }
}

struct VersionCase {
  const char* Name;
  std::string Program;
  std::string Option;
  bool Gui;
};

TEST_F(InstalledKit, ProgramsTellTheProjectVersion) {
  const VersionCase cases[] = {
      {"zolvaref, long option", "zolvaref", "--version", false},
      {"zolvaref, short option", "zolvaref", "-V", false},
      {"tournament window", "zolvacup", "--version", true},
      {"tester window", "zolvadrop", "--version", true},
  };
  for (const VersionCase& c : cases) {
    if (c.Gui && !GuiBuilt()) continue;
    // No display of any kind: the windows must answer before they need one.
    const CommandResult result = Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                       ShellQuote(Installed("bin/" + c.Program)) + " " + c.Option);
    EXPECT_EQ(result.ExitCode, 0) << c.Name << result.Err;
    EXPECT_EQ(result.Out, ExpectedVersionOutput(c.Program)) << c.Name;
  }
}

TEST_F(InstalledKit, ZolvarefEvaluatesABoard) {
  const CommandResult result = RunCommand({Installed("bin/zolvaref"), "eval"},
                                          "000000\n000000\n000000\n000000\n000000\n111100\n");
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_EQ(result.Out, "1 5 0 0 1\n");
}

TEST_F(InstalledKit, DemoTournamentOfTheInstalledSamples) {
  // As the guides say: copy the samples into a folder of one's own and hold the tournament
  // there, since the installed folder is not the organiser's to write in.
  TempFolder work;
  std::vector<std::string> names;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(Installed("share/zolvadrop/samples"))) {
    const std::string name = entry.path().filename().string();
    fs::copy_file(entry.path(), work.File(name));
    names.push_back(name);
  }
  ASSERT_EQ(names.size(), 4u);

  const CommandResult result = RunCommand({Installed("bin/zolvaref"), "tournament", work.Path()});
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  // Every sample took part, the linked ones as well as the script.
  const std::string roster = work.Read("COMPETITORS.CSV");
  for (const std::string& name : names)
    EXPECT_NE(roster.find("," + name + ","), std::string::npos) << name << "\n" << roster;
  EXPECT_TRUE(work.Exists("GAMES.LOG"));
  EXPECT_TRUE(work.Exists("RESULTS.CSV"));
}

}  // namespace
}  // namespace zolva::testing
