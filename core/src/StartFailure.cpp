/*
 * Puts into words why a program did not start, or how it ended without writing an answer. Both
 * POSIX functions read the start of the file and judge its "#!" line with the same helper, because
 * a bad interpreter can show up either as a failed start or as an early end. The Windows versions
 * go by file attributes, error codes and exit codes alone. An empty string means there is nothing
 * to tell.
 */
#include "zolva/StartFailure.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace zolva {
namespace {

// Both separators count on every platform; a path without one is returned whole.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

#ifndef _WIN32
// The first bytes of a plain file; empty for anything else. A FIFO is never waited on.
std::string Head(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes(256, '\0');
  struct stat status {};
  ssize_t got = 0;
  // The type is asked of the open descriptor, not of the path, so the file checked is the file
  // read.
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) got = ::read(fd, bytes.data(), 256);
  ::close(fd);
  // A failed read (-1) and a file that is not plain (0) both end as an empty string.
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

// What is wrong with a script's "#!" line, or empty when nothing is.
std::string ShebangProblem(const std::string& head) {
  // The head must begin with "#!". Without a newline, npos - 2 is still larger than any head, so
  // the rest is taken; "#!/bin/sh\r\n" gives "/bin/sh\r", whose CR the next test finds.
  const std::string line = head.substr(2, head.find('\n') - 2);
  if (!line.empty() && line.back() == '\r')
    return "its #! line ends in CR (the file was saved with Windows line ends): save it with "
           "LF line ends";
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return "its #! line names no interpreter";
  // Only the first word is checked: "#! /usr/bin/env python3" gives "/usr/bin/env", and a missing
  // python3 goes unnoticed here.
  const std::string interpreter = line.substr(start, line.find_first_of(" \t", start) - start);
  struct stat status {};
  if (::stat(interpreter.c_str(), &status) != 0)
    return "bad interpreter: " + interpreter + " does not exist";
  if (!S_ISREG(status.st_mode) || ::access(interpreter.c_str(), X_OK) != 0)
    return "bad interpreter: " + interpreter + " is not an executable file";
  return {};
}
#endif

}  // namespace

#ifdef _WIN32
std::string DescribeStartFailure(const std::string& path, int error) {
  // Asked before the error code is looked at, so a folder is named as one whatever error the start
  // gave.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return "a folder, not a program";
  if (error == ERROR_BAD_EXE_FORMAT)
    return "not a program this system can run: " + BaseName(path) +
           " is no Windows executable for this machine";
  return {};
}

std::string DescribeEndWithoutAnswer(const TProcessEnd& end, const std::string& /*path*/) {
  if (end.Kind != TProcessEnd::TKind::Exited) return {};
  // A system status such as 0xC0000005 is negative as an int; as unsigned it compares above
  // 0xC0000000 again.
  const auto code = static_cast<unsigned>(end.Code);
  char text[64];
  // Status codes from 0xC0000000 on are the system's: a crash, not the program's choice.
  if (code >= 0xC0000000u)
    std::snprintf(text, sizeof text, "crashed with status 0x%08X, nothing written", code);
  else
    std::snprintf(text, sizeof text, "exited with status %u, nothing written", code);
  return text;
}
#else
std::string DescribeStartFailure(const std::string& path, int error) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
  if (S_ISDIR(status.st_mode)) return "a folder, not a program";
  if (!S_ISREG(status.st_mode)) return "not a plain file";
  // One execute bit for anybody passes here; whether this user may run the file is asked further
  // down, and only after EACCES.
  if ((status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0)
    return "not executable: chmod +x " + BaseName(path);
  const std::string head = Head(path);
  // A script whose "#!" line is sound goes on to the checks below, as does an ELF file refused
  // with ENOEXEC.
  if (head.rfind("#!", 0) == 0) {
    std::string problem = ShebangProblem(head);
    if (!problem.empty()) return problem;
  } else if (error == ENOEXEC && head.rfind("\x7f" "ELF", 0) != 0) {
    return "not a program the system can run: a script needs a first line such as "
           "#!/usr/bin/env python3";
  }
  if (error == EACCES && ::access(path.c_str(), X_OK) != 0)
    return "not executable for this user: chmod +x " + BaseName(path);
  return error ? std::string("cannot be started: ") + std::strerror(error) : std::string();
}

std::string DescribeEndWithoutAnswer(const TProcessEnd& end, const std::string& path) {
  std::string words;
  if (end.Kind == TProcessEnd::TKind::Exited) {
    words = "exited with status " + std::to_string(end.Code) + ", nothing written";
  } else if (end.Kind == TProcessEnd::TKind::Signalled) {
    // The name comes without its prefix ("KILL" for 9) and is null for a number the library does
    // not know.
    const char* name = sigabbrev_np(end.Code);
    words = "killed by " +
            (name ? "SIG" + std::string(name) : "signal " + std::to_string(end.Code)) +
            ", nothing written";
  }
  const std::string head = Head(path);
  // For an end that is neither an exit nor a signal there are no words, and the script's first
  // line is not brought up either.
  if (words.empty() || head.rfind("#!", 0) != 0) return words;
  const std::string problem = ShebangProblem(head);
  return problem.empty() ? words : words + "; " + problem;
}
#endif

}  // namespace zolva
