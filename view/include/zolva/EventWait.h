#pragma once
// Waiting for a contestant from inside the event loop, so the windows are served the
// whole time rather than between slices of a blocking wait.

#include <cstdint>

namespace zolva {

// Serves the application's events until `descriptor` becomes readable (-1: none to
// watch), `milliseconds` have passed, or `stop` reads true after an event; the first few
// milliseconds are a plain wait on the descriptor. The runners' TZolvaApp::WaitServingEvents
// in both programs.
void WaitServingEvents(int descriptor, std::uint32_t milliseconds, const bool& stop);

}  // namespace zolva
