#pragma once
// What the install and package tests share: where this build keeps things, and small
// helpers around the Debian tools they run.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CommandRun.h"

namespace zolva::testing {

std::string BuildDir();
std::string ProjectVersion();
std::string GeneratedDir();  // the made manual pages and menu entries
std::string TextsFile();
std::string ZolvarefPath();
std::string ZolvarefManPage();  // empty when help2man was not found
bool GuiBuilt();
std::string PackageDir();  // where the package fixture puts the .deb
std::string CMakePath();

// True when `tool` is found on the search path.
bool HaveTool(const std::string& tool);
CommandResult Shell(const std::string& command);
std::string ShellQuote(const std::string& word);

// "PROGRAM (Zolvadrop referee kit) VERSION\n", the whole expected --version output.
std::string ExpectedVersionOutput(const std::string& program);

// Width and height from a PNG file's header; {0, 0} when it is not a PNG.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& path);

// Every file a full install holds, relative to the prefix (or /usr for the package).
std::vector<std::string> InstalledParts();

// The text of `number` in the text table, as the table file has it.
std::string TableText(int number);

}  // namespace zolva::testing
