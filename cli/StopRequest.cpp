#include "StopRequest.h"

#include <signal.h>

namespace zolva::cli {
namespace {

// A signal handler can reach nothing but a static of this type.
volatile sig_atomic_t requests = 0;

struct sigaction previousInt, previousTerm, previousPipe;

void OnSignal(int) {
  if (requests < 2) requests = requests + 1;
}

}  // namespace

StopRequest::StopRequest() {
  requests = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, &previousInt);
  ::sigaction(SIGTERM, &action, &previousTerm);
  // A closed output pipe must not kill us between the steps of a file write.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &previousPipe);
}

StopRequest::~StopRequest() {
  ::sigaction(SIGINT, &previousInt, nullptr);
  ::sigaction(SIGTERM, &previousTerm, nullptr);
  ::sigaction(SIGPIPE, &previousPipe, nullptr);
}

int StopRequest::Count() const { return requests; }

}  // namespace zolva::cli
