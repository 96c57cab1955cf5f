/*
 * Turns the build's compile-time definitions into strings and a flag, and builds the tests' shell,
 * PNG and text-table helpers on them. Shell commands go through RunCommand with sh, and words put
 * into them are first passed through ShellQuote. The expected file list follows the same build
 * settings, so a build without the window programs or the zolvaref page expects fewer files.
 */
#include "PackageTestSupport.h"

#include <fstream>
#include <iterator>

namespace zolva::testing {

std::string BuildDir() { return ZOLVA_BUILD_DIR; }
std::string CMakePath() { return ZOLVA_CMAKE; }
std::string ProjectVersion() { return ZOLVA_PROJECT_VERSION; }
// The trailing slash lets callers append a bare file name.
std::string GeneratedDir() { return std::string(ZOLVA_GENERATED_DIR) + "/"; }
std::string TextsFile() { return ZOLVA_TEXTS; }
std::string ZolvarefPath() { return ZOLVAREF_PATH; }
std::string ZolvarefManPage() { return ZOLVAREF_MAN_PAGE; }
bool GuiBuilt() { return ZOLVA_GUI_BUILT != 0; }
std::string PackageDir() { return std::string(ZOLVA_DEB_DIR) + "/"; }

std::string ShellQuote(const std::string& word) {
  std::string quoted = "'";
  // A single quote cannot be escaped inside single quotes, so the word is closed, \' added and the
  // word reopened: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

CommandResult Shell(const std::string& command) { return RunCommand({"sh", "-c", command}); }

bool HaveTool(const std::string& tool) {
  // command is built into the shell, so this has to go through sh.
  return Shell("command -v " + ShellQuote(tool)).ExitCode == 0;
}

std::string ExpectedVersionOutput(const std::string& program) {
  return program + " (Zolvadrop referee kit) " + ProjectVersion() + "\n";
}

std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string head(std::istreambuf_iterator<char>(file), {});
  // Width and height end at byte 24, so a shorter file cannot be read at both offsets.
  if (head.size() < 24 || head.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  auto word = [&head](std::size_t at) {
    std::uint32_t value = 0;
    // Big-endian bytes: 00 00 00 80 gives 128. The unsigned cast stops bytes from 0x80 up being
    // sign-extended.
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<unsigned char>(head[at + i]);
    return value;
  };
  return {word(16), word(20)};
}

std::vector<std::string> InstalledParts() {
  std::vector<std::string> parts = {
      "bin/zolvaref",
      "libexec/zolvadrop/zolva-sandbox",
      "share/zolvadrop/samples/random.exe",
      "share/zolvadrop/samples/greedy.exe",
      "share/zolvadrop/samples/solver.exe",
      "share/zolvadrop/samples/huddle.exe",
      "share/doc/zolvadrop/README.md",
      "share/doc/zolvadrop/copyright",
      "share/doc/zolvadrop/changelog.gz",
      "share/doc/zolvadrop/docs/contestant-guide.md",
      "share/doc/zolvadrop/docs/zolvaref-tournament.md",
      "share/doc/zolvadrop/docs/images/zolvacup.png",
      "share/doc/zolvadrop/samples/README.md",
      "share/doc/zolvadrop/samples/minimal/minimal.py",
  };
  if (!ZolvarefManPage().empty()) parts.push_back("share/man/man1/zolvaref.1.gz");
  if (GuiBuilt()) {
    for (const std::string program : {"zolvacup", "zolvadrop"}) {
      parts.push_back("bin/" + program);
      parts.push_back("share/applications/" + program + ".desktop");
      parts.push_back("share/man/man6/" + program + ".6.gz");
      parts.push_back("share/icons/hicolor/scalable/apps/" + program + ".svg");
      for (const std::string size : {"16", "32", "48", "64", "128"})
        parts.push_back("share/icons/hicolor/" + size + "x" + size + "/apps/" + program + ".png");
    }
  }
  return parts;
}

std::string TableText(int number) {
  std::ifstream table(TextsFile());
  // The space and quote after the number keep 7 from matching the line of 70.
  const std::string lead = std::to_string(number) + " \"";
  for (std::string line; std::getline(table, line);) {
    // The length check stops the opening quote from also counting as the closing one.
    if (line.compare(0, lead.size(), lead) == 0 && line.size() > lead.size() && line.back() == '"')
      return line.substr(lead.size(), line.size() - lead.size() - 1);
  }
  return "";
}

}  // namespace zolva::testing
