#include "CommandRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "TempFolder.h"

namespace zolva::testing {
namespace {

std::string Quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input) {
  // Files rather than pipes: no deadlock however much the program writes.
  TempFolder io;
  io.Write("in", input);
  std::string line;
  for (const std::string& word : argv) line += Quote(word) + " ";
  line += "<" + Quote(io.File("in")) + " >" + Quote(io.File("out")) + " 2>" + Quote(io.File("err"));
  const int status = std::system(line.c_str());
  CommandResult result;
  if (status != -1 && WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  result.Out = io.Read("out");
  result.Err = io.Read("err");
  return result;
}

}  // namespace zolva::testing
