// Every command example of README.md and docs/*.md that starts from the build folder or the
// samples is run as a reader would run it from the top of the source tree, and where the
// doc shows what it prints, the output must be that.
//
// The examples are the lines of ```sh (or unmarked) blocks that run build/cli/zolvaref or
// copy build/samples; in a block with "$ " prompts, the lines after a command up to the next
// prompt are its standard output. In shown output, a line "..." stands for any number of
// lines, and a line ending in " ..." for any line that starts with what comes before it.
//
// The reader's tree is a folder of the test's own: build/cli/zolvaref is the zolvaref under
// test, build/samples/bin a copy of the built samples, mine.exe the guide's minimal Python
// contestant, board.txt the empty board, and /tmp/ in a command means tmp/ in that folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "TempFolder.h"
#include "ZolvarefRun.h"

namespace {

namespace fs = std::filesystem;
using zolva::testing::CommandResult;
using zolva::testing::RunCommand;
using zolva::testing::TempFolder;
using zolva::testing::Zolvaref;

struct Example {
  std::string Where;  // "docs/x.md:12"
  std::string Command;
  std::vector<std::string> Shown;  // empty: the doc shows no output
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool StartsFromTheBuild(const std::string& command) {
  if (command.find("build/cli/zolvaref") != std::string::npos) return true;
  return (command.rfind("mkdir ", 0) == 0 || command.rfind("cp ", 0) == 0) &&
         command.find("build/samples/") != std::string::npos;
}

// The examples of one file, block by block.
std::vector<std::vector<Example>> ExamplesOf(const std::string& name, const std::string& text) {
  std::vector<std::vector<Example>> blocks;
  const std::vector<std::string> lines = Lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("```", 0) != 0) continue;
    const std::string info = lines[i].substr(3);
    std::size_t end = i + 1;
    while (end < lines.size() && lines[end].rfind("```", 0) != 0) ++end;
    if (info.empty() || info == "sh") {
      std::vector<Example> block;
      bool prompts = false;
      for (std::size_t k = i + 1; k < end; ++k) prompts = prompts || lines[k].rfind("$ ", 0) == 0;
      for (std::size_t k = i + 1; k < end; ++k) {
        const std::string& line = lines[k];
        const std::string where = name + ":" + std::to_string(k + 1);
        if (prompts) {
          if (line.rfind("$ ", 0) == 0)
            block.push_back({where, line.substr(2), {}});
          else if (!block.empty())
            block.back().Shown.push_back(line);
        } else if (!line.empty() && line[0] != '#') {
          block.push_back({where, line, {}});
        }
      }
      std::vector<Example> kept;
      for (const Example& example : block)
        if (StartsFromTheBuild(example.Command)) kept.push_back(example);
      if (!kept.empty()) blocks.push_back(kept);
    }
    i = end;
  }
  return blocks;
}

bool LineMatches(const std::string& shown, const std::string& actual) {
  const std::string more = " ...";
  if (shown.size() > more.size() && shown.compare(shown.size() - more.size(), more.size(), more) == 0)
    return actual.rfind(shown.substr(0, shown.size() - more.size()), 0) == 0;
  return shown == actual;
}

bool OutputMatches(const std::vector<std::string>& shown, std::size_t i,
                   const std::vector<std::string>& actual, std::size_t j) {
  if (i == shown.size()) return j == actual.size();
  if (shown[i] == "...") {
    for (std::size_t k = j; k <= actual.size(); ++k)
      if (OutputMatches(shown, i + 1, actual, k)) return true;
    return false;
  }
  return j < actual.size() && LineMatches(shown[i], actual[j]) &&
         OutputMatches(shown, i + 1, actual, j + 1);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A reader's tree: the programs under test where the docs say they are.
void MakeTree(const TempFolder& tree) {
  fs::create_directories(tree.File("build/cli"));
  fs::create_symlink(Zolvaref, tree.File("build/cli/zolvaref"));
  fs::create_directories(tree.File("build/samples/bin"));
  for (const fs::directory_entry& entry : fs::directory_iterator(ZOLVA_SAMPLES_BIN))
    if (entry.path().extension() == ".exe")
      fs::copy_file(entry.path(), tree.File("build/samples/bin/" + entry.path().filename().string()));
  fs::copy_file(std::string(ZOLVA_SOURCE_DIR) + "/samples/minimal/minimal.py", tree.File("mine.exe"));
  ::chmod(tree.File("mine.exe").c_str(), 0755);
  tree.Write("board.txt", "000000\n000000\n000000\n000000\n000000\n000000\n");
  fs::create_directories(tree.File("tmp"));
}

std::vector<std::string> DocFiles() {
  std::vector<std::string> names = {"README.md"};
  std::vector<std::string> docs;
  for (const fs::directory_entry& entry : fs::directory_iterator(std::string(ZOLVA_SOURCE_DIR) + "/docs"))
    if (entry.path().extension() == ".md") docs.push_back("docs/" + entry.path().filename().string());
  std::sort(docs.begin(), docs.end());
  names.insert(names.end(), docs.begin(), docs.end());
  return names;
}

TEST(DocExamples, RunAndPrintWhatTheDocsShow) {
  bool sawEval = false;
  for (const std::string& name : DocFiles()) {
    const std::string text = ReadFile(std::string(ZOLVA_SOURCE_DIR) + "/" + name);
    for (const std::vector<Example>& block : ExamplesOf(name, text)) {
      // Each block in a tree of its own, as a reader who starts afresh.
      TempFolder tree;
      MakeTree(tree);
      for (const Example& example : block) {
        SCOPED_TRACE(example.Where + ": " + example.Command);
        sawEval = sawEval || example.Command.find("zolvaref eval") != std::string::npos;
        const std::string command = Replaced(example.Command, "/tmp/", tree.File("tmp/"));
        const CommandResult result =
            RunCommand({"sh", "-c", "cd '" + tree.Path() + "' && " + command});
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        if (example.Shown.empty()) continue;
        EXPECT_TRUE(OutputMatches(example.Shown, 0, Lines(result.Out), 0))
            << "it printed:\n" << result.Out;
      }
    }
  }
  EXPECT_TRUE(sawEval) << "the README's examples were not found";
}

// The matcher itself, on the forms the docs use.
TEST(DocExamples, ShownOutputMatching) {
  const struct {
    const char* Name;
    std::vector<std::string> Shown, Actual;
    bool Matches;
  } cases[] = {
      {"Same", {"a", "b"}, {"a", "b"}, true},
      {"Differs", {"a", "b"}, {"a", "c"}, false},
      {"MissingLine", {"a", "b"}, {"a"}, false},
      {"ExtraLine", {"a"}, {"a", "b"}, false},
      {"DotsSkipSome", {"a", "...", "d"}, {"a", "b", "c", "d"}, true},
      {"DotsSkipNone", {"a", "...", "b"}, {"a", "b"}, true},
      {"DotsStillNeedTheEnd", {"a", "...", "d"}, {"a", "b", "c"}, false},
      {"LineStart", {"   1   4  Solver ..."}, {"   1   4  Solver       18"}, true},
      {"LineStartDiffers", {"   1   4  Solver ..."}, {"   2   4  Solver       18"}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OutputMatches(c.Shown, 0, c.Actual, 0), c.Matches) << c.Name;
}

}  // namespace
