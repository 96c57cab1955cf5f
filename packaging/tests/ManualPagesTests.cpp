// The manual pages as made by the build: man renders each without a warning, and zolvaref(1)
// lists exactly the usage lines that zolvaref --help gives now.

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "PackageTestSupport.h"

namespace zolva::testing {
namespace {

std::string Trimmed(const std::string& text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// The usage lines of --help: "Usage: X" and then "  or:  X".
std::set<std::string> HelpUsages(const std::string& help) {
  std::set<std::string> usages;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    for (const std::string lead : {"Usage: ", "  or:  "})
      if (line.rfind(lead, 0) == 0) usages.insert(Trimmed(line.substr(lead.size())));
  }
  return usages;
}

// The lines of the rendered page's SYNOPSIS section.
std::set<std::string> SynopsisLines(const std::string& page) {
  std::set<std::string> synopsis;
  std::istringstream lines(page);
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] != ' ') {
      inside = line == "SYNOPSIS";
      continue;
    }
    if (inside && !Trimmed(line).empty()) synopsis.insert(Trimmed(line));
  }
  return synopsis;
}

struct PageCase {
  const char* Name;
  std::string File;      // empty when the build did not make the page
  std::string NameLine;  // the NAME section's line
};

TEST(ManualPages, RenderWithoutWarnings) {
  if (!HaveTool("man")) GTEST_SKIP() << "man is not installed";
  const PageCase cases[] = {
      {"zolvaref(1)", ZolvarefManPage().empty() ? "" : ZolvarefManPage() + ".gz",
       "zolvaref - command-line referee for Zolvadrop contestant programs"},
      {"zolvacup(6)", GuiBuilt() ? GeneratedDir() + "zolvacup.6.gz" : "",
       "zolvacup - tournament window of the Zolvadrop referee kit"},
      {"zolvadrop(6)", GuiBuilt() ? GeneratedDir() + "zolvadrop.6.gz" : "",
       "zolvadrop - play one Zolvadrop contestant program yourself"},
  };
  for (const PageCase& c : cases) {
    if (c.File.empty()) continue;  // not made by this build; the install tests list what is
    const std::string page = ShellQuote(c.File);
    const CommandResult warnings =
        Shell("MANWIDTH=80 man --warnings -l " + page + " 2>&1 >/dev/null");
    EXPECT_EQ(warnings.Out, "") << c.Name;
    const CommandResult shown = Shell("LC_ALL=C MANWIDTH=80 man -l " + page);
    EXPECT_EQ(shown.ExitCode, 0) << c.Name;
    EXPECT_NE(shown.Out.find("\n       " + c.NameLine + "\n"), std::string::npos) << c.Name << "\n"
                                                                                  << shown.Out;
  }
}

TEST(ManualPages, ZolvarefPageHasTheUsageLinesOfHelp) {
  if (ZolvarefManPage().empty()) GTEST_SKIP() << "help2man is not installed: no zolvaref(1)";
  if (!HaveTool("man")) GTEST_SKIP() << "man is not installed";
  const CommandResult help = RunCommand({ZolvarefPath(), "--help"});
  ASSERT_EQ(help.ExitCode, 0);
  const std::set<std::string> usages = HelpUsages(help.Out);
  ASSERT_FALSE(usages.empty()) << help.Out;
  ASSERT_TRUE(usages.count("zolvaref --version")) << help.Out;

  // Wide enough that no usage line wraps; C locale so that dashes stay ASCII.
  const CommandResult page =
      Shell("LC_ALL=C MANWIDTH=250 man -l " + ShellQuote(ZolvarefManPage() + ".gz"));
  ASSERT_EQ(page.ExitCode, 0);
  EXPECT_EQ(SynopsisLines(page.Out), usages) << page.Out;
  for (const std::string& usage : usages) {
    // Every command also has its paragraph in the description.
    if (usage.rfind("zolvaref --", 0) == 0) continue;
    EXPECT_NE(page.Out.find("\n              " + usage + "\n"), std::string::npos) << usage;
  }
}

}  // namespace
}  // namespace zolva::testing
