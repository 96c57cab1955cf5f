// Win32 side of the process launcher: the shell's extended execute call with a
// process handle, a timed wait on it, and TerminateProcess.

// windows.h must come first: shellapi.h relies on its types.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "zolva/ProcessLauncher.h"

namespace zolva {
namespace {

class Win32ProcessLauncher final : public IProcessLauncher {
 public:
  Handle Start(const std::string& file, const std::string& parameters, bool show,
               const std::string& folder) override {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof(info);
    // Return the process handle, and show no error box of the shell's own.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hwnd = nullptr;
    info.lpVerb = nullptr;
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = show ? SW_SHOWNORMAL : SW_HIDE;
    if (!ShellExecuteExA(&info) || info.hProcess == nullptr) return NoProcess;
    return reinterpret_cast<Handle>(info.hProcess);
  }

  WaitResult Wait(Handle process, std::uint32_t milliseconds) override {
    const DWORD result = WaitForSingleObject(reinterpret_cast<HANDLE>(process), milliseconds);
    return result == WAIT_TIMEOUT ? WaitResult::TimedOut : WaitResult::Ended;
  }

  void Terminate(Handle process, std::uint32_t exitCode) override {
    TerminateProcess(reinterpret_cast<HANDLE>(process), exitCode);
  }

  void Close(Handle process) override { CloseHandle(reinterpret_cast<HANDLE>(process)); }
};

}  // namespace

std::shared_ptr<IProcessLauncher> SystemProcessLauncher() {
  return std::make_shared<Win32ProcessLauncher>();
}

std::uint32_t TickCount() { return GetTickCount(); }

}  // namespace zolva
