#include "CommandRun.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "TempFolder.h"
#include "zolva/CommandLineWord.h"

namespace zolva::testing {
namespace {

#ifdef _WIN32
HANDLE InheritedFile(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input) {
  TempFolder io;
  io.Write("in", input);
  std::string line;
  for (const std::string& word : argv)
    line += (line.empty() ? "" : " ") + QuotedCommandLineWord(word);
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = InheritedFile(io.File("in"), false);
  startup.hStdOutput = InheritedFile(io.File("out"), true);
  startup.hStdError = InheritedFile(io.File("err"), true);
  PROCESS_INFORMATION info{};
  CommandResult result;
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &info)) {
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(info.hProcess, &code)) result.ExitCode = static_cast<int>(code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
  for (HANDLE file : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) CloseHandle(file);
  result.Out = io.Read("out");
  result.Err = io.Read("err");
  return result;
}

}  // namespace zolva::testing
#else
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
#endif
