// Win32 side of the process launcher: the contestant starts suspended, joins a job
// object of its own before it runs a single instruction, and the whole job is ended
// when the query is over, so nothing it started outlives the query.

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "zolva/CommandLineWord.h"
#include "zolva/ProcessLauncher.h"
#include "zolva/Sandbox.h"
#include "zolva/StartFailure.h"

namespace zolva {
namespace {

// A job that ends every process in it once its last handle closes. Breakaway is not
// allowed, so a child asked to leave the job is never started at all. With the limits
// on, each process may commit so much memory and the job hold so many processes.
HANDLE CreateContainingJob(const TSandboxSettings& settings) {
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (settings.Enabled) {
    limits.BasicLimitInformation.LimitFlags |=
        JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_ACTIVE_PROCESS;
    limits.ProcessMemoryLimit = static_cast<SIZE_T>(settings.MemoryBytes);
    limits.BasicLimitInformation.ActiveProcessLimit = settings.Processes;
  }
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

struct NullDevice {
  NullDevice() {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    Handle = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inherit, OPEN_EXISTING, 0, nullptr);
    if (Handle == INVALID_HANDLE_VALUE) Handle = nullptr;
  }
  ~NullDevice() {
    if (Handle) CloseHandle(Handle);
  }
  HANDLE Handle;
};

// The process is created inside its job, so it never runs a moment outside it (a
// process that has started running may be refused a job later), and it inherits one
// handle only; without that every inheritable handle of ours (an open file of the C
// runtime) would pass to the contestant.
class StartAttributes {
 public:
  StartAttributes(HANDLE inherited, HANDLE job) : inherited_(inherited), job_(job) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 2, 0, &size);
    buffer_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
    if (size == 0 || !InitializeProcThreadAttributeList(list, 2, 0, &size)) return;
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &inherited_,
                                   sizeof(inherited_), nullptr, nullptr)) {
      DeleteProcThreadAttributeList(list);
      return;
    }
    list_ = list;
    // Older systems lack job lists; the job is then assigned after the start.
    UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, &job_, sizeof(job_), nullptr,
                              nullptr);
  }
  ~StartAttributes() {
    if (list_) DeleteProcThreadAttributeList(list_);
  }
  LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list_; }

 private:
  HANDLE inherited_;
  HANDLE job_;
  std::vector<char> buffer_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

bool InJob(HANDLE process, HANDLE job) {
  BOOL in = FALSE;
  return IsProcessInJob(process, job, &in) && in;
}

// Termination is asynchronous; waiting for the job to empty keeps the program's files
// unlocked for whoever comes next. Bounded, because the answer is already in.
void AwaitEmptyJob(HANDLE job) {
  for (int tries = 0; tries < 200; ++tries) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                   sizeof(accounting), nullptr) ||
        accounting.ActiveProcesses == 0)
      return;
    Sleep(5);
  }
}

class Win32ProcessLauncher final : public IProcessLauncher {
 public:
  explicit Win32ProcessLauncher(TSandboxSettings settings) : settings_(settings) {}

  Handle Start(const std::string& file, const std::string& parameters, bool show,
               const std::string& folder) override {
    // Under load, Wine now and then refuses a start that succeeds a moment later, and a
    // sound contestant would lose its game for it; a missing or foreign file is refused
    // at once.
    for (int attempt = 0;; ++attempt) {
      const Handle process = TryStart(file, parameters, show, folder);
      if (process != NoProcess || attempt == 2) return process;
      const DWORD error = startError_;
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
          error == ERROR_BAD_EXE_FORMAT || error == ERROR_DIRECTORY)
        return NoProcess;
      Sleep(20);
    }
  }

  WaitResult Wait(Handle process, std::uint32_t milliseconds) override {
    const DWORD result = WaitForSingleObject(reinterpret_cast<HANDLE>(process), milliseconds);
    return result == WAIT_TIMEOUT ? WaitResult::TimedOut : WaitResult::Ended;
  }

  void Terminate(Handle process, std::uint32_t exitCode) override {
    const auto found = jobs_.find(process);
    if (found != jobs_.end()) TerminateJobObject(found->second, exitCode);
  }

  std::string LimitReached() const override { return limit_; }

  void Close(Handle process) override {
    const auto found = jobs_.find(process);
    if (found == jobs_.end()) return;
    DWORD code = 0;
    lastEnd_ = {};
    if (GetExitCodeProcess(reinterpret_cast<HANDLE>(process), &code) && code != STILL_ACTIVE)
      lastEnd_ = {TProcessEnd::TKind::Exited, static_cast<int>(code)};
    limit_.clear();
    // The job's peak tells a program stopped by the memory limit from one that failed.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION used{};
    if (settings_.Enabled &&
        QueryInformationJobObject(found->second, JobObjectExtendedLimitInformation, &used,
                                  sizeof(used), nullptr) &&
        used.PeakProcessMemoryUsed + (settings_.MemoryBytes / 16) >= settings_.MemoryBytes)
      limit_ = "the memory limit (" + ByteSizeText(settings_.MemoryBytes) + ")";
    // The contestant has ended; whatever it started ends with the job.
    TerminateJobObject(found->second, 1);
    AwaitEmptyJob(found->second);
    CloseHandle(found->second);
    CloseHandle(reinterpret_cast<HANDLE>(process));
    jobs_.erase(found);
  }

 private:
  Handle TryStart(const std::string& file, const std::string& parameters, bool show,
                  const std::string& folder) {
    startError_ = 0;
    startFile_ = file;
    HANDLE job = CreateContainingJob(settings_);
    if (!job) return NoProcess;
    std::string commandLine = QuotedCommandLineWord(file);
    if (!parameters.empty()) commandLine += " " + parameters;

    // A contestant that prints must neither block nor flood our console: its standard
    // handles are the null device, and they are the only handles it inherits.
    NullDevice null;
    if (!null.Handle) {
      CloseHandle(job);
      return NoProcess;
    }
    StartAttributes attributes(null.Handle, job);
    STARTUPINFOEXA startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.StartupInfo.wShowWindow = show ? SW_SHOWNORMAL : SW_HIDE;
    startup.StartupInfo.hStdInput = null.Handle;
    startup.StartupInfo.hStdOutput = null.Handle;
    startup.StartupInfo.hStdError = null.Handle;
    startup.lpAttributeList = attributes.List();
    // A hidden console program gets no console window.
    const DWORD flags = CREATE_SUSPENDED | (show ? 0 : CREATE_NO_WINDOW) |
                        (startup.lpAttributeList ? EXTENDED_STARTUPINFO_PRESENT : 0);
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(file.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &info)) {
      // Read before the handles are closed, which may set the last error again.
      startError_ = GetLastError();
      CloseHandle(job);
      return NoProcess;
    }
    // Systems without job lists at creation get it now, while it is still suspended. A
    // program that cannot be contained is not run.
    if (!InJob(info.hProcess, job) && !AssignProcessToJobObject(job, info.hProcess)) {
      TerminateProcess(info.hProcess, 1);
      WaitForSingleObject(info.hProcess, INFINITE);
      CloseHandle(info.hThread);
      CloseHandle(info.hProcess);
      CloseHandle(job);
      return NoProcess;
    }
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    const Handle process = reinterpret_cast<Handle>(info.hProcess);
    jobs_[process] = job;
    return process;
  }

  std::string StartRefusal() const override {
    return startError_ ? DescribeStartFailure(startFile_, static_cast<int>(startError_))
                       : std::string();
  }
  TProcessEnd LastEnd() const override { return lastEnd_; }


 private:
  TSandboxSettings settings_;
  std::map<Handle, HANDLE> jobs_;
  std::string startFile_;
  TProcessEnd lastEnd_;
  DWORD startError_ = 0;  // why the last CreateProcess failed; 0 for any other failure
  std::string limit_;
};

}  // namespace

// Windows has no namespaces to sandbox with: the job object's limits are what it gets.
std::string SandboxUnavailableReason() { return {}; }

// The job object limits each process's committed memory.
bool SandboxCountsResidentMemory() { return false; }

std::shared_ptr<IProcessLauncher> ContestantLauncher(const TSandboxSettings& settings) {
  return std::make_shared<Win32ProcessLauncher>(settings);
}

std::shared_ptr<IProcessLauncher> SystemProcessLauncher() {
  return ContestantLauncher(SandboxSettingsFromEnvironment());
}

std::uint32_t TickCount() { return GetTickCount(); }

}  // namespace zolva
