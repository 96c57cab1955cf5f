#pragma once

// The zolvaref under test started in the background (POSIX), so that a test can signal it;
// its output goes to the files "out" and "err" of `io`.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "ZolvarefRun.h"

namespace zolva::testing {

class BackgroundZolvaref {
 public:
  // `tmpdir`, when given, becomes its TMPDIR.
  BackgroundZolvaref(const std::vector<std::string>& args, const TempFolder& io,
                     const std::string& tmpdir = "") {
    pid_ = ::fork();
    if (pid_ != 0) return;
    if (!tmpdir.empty()) ::setenv("TMPDIR", tmpdir.c_str(), 1);
    const int out = ::open(io.File("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(io.File("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(Zolvaref.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(Zolvaref.c_str(), argv.data());
    ::_exit(127);
  }
  void Signal(int signal) const { ::kill(pid_, signal); }
  // Its exit code, or -1 when a signal ended it.
  int Wait() const {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_;
};

}  // namespace zolva::testing
