// Ctrl-C and Ctrl-Break in a Windows console: the handler runs on a thread of the
// system's own, so the count is an atomic the waiting thread reads between slices.

#include <windows.h>

#include <atomic>

#include "StopRequest.h"

namespace zolva::cli {
namespace {

std::atomic<int> requests{0};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  int seen = requests.load();
  while (seen < 2 && !requests.compare_exchange_weak(seen, seen + 1)) {
  }
  return TRUE;
}

}  // namespace

StopRequest::StopRequest() {
  requests = 0;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopRequest::~StopRequest() { SetConsoleCtrlHandler(OnConsoleEvent, FALSE); }

int StopRequest::Count() const { return requests.load(); }

}  // namespace zolva::cli
