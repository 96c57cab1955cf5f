#include "zolva/EventWait.h"

#ifndef _WIN32
#include <poll.h>
#endif

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <optional>

namespace zolva {
namespace {

// Most contestants answer within a few milliseconds. Waiting that long on the descriptor
// alone keeps the window waiting no longer than anyone could notice, and spares a quick
// answer the cost of the event loop's machinery.
constexpr int PlainWaitMs = 3;

bool EndedWithin(int descriptor, int milliseconds) {
#ifdef _WIN32
  (void)descriptor;  // the launcher there gives no descriptors
  (void)milliseconds;
  return false;
#else
  pollfd ended{descriptor, POLLIN, 0};
  return ::poll(&ended, 1, milliseconds) > 0;
#endif
}

}  // namespace

void WaitServingEvents(int descriptor, std::uint32_t milliseconds, const bool& stop) {
  if (stop) return;
  // What arrived since the last wait is served first: a run of quick answers (a load of
  // instant contestants, which has no pump between its queries) never reaches the loop below.
  QCoreApplication::processEvents();
  if (stop) return;
  if (descriptor >= 0 &&
      EndedWithin(descriptor, std::min<int>(PlainWaitMs, static_cast<int>(milliseconds))))
    return;
  bool done = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  QObject::connect(&deadline, &QTimer::timeout, [&done] { done = true; });
  std::optional<QSocketNotifier> ended;
  if (descriptor >= 0) {
    ended.emplace(descriptor, QSocketNotifier::Read);
    QObject::connect(&*ended, &QSocketNotifier::activated, [&done] { done = true; });
  }
  deadline.start(static_cast<int>(milliseconds));
  // Not a nested QEventLoop: once the application has been told to quit, exec() would
  // return at once and the wait would spin; processing events keeps blocking instead.
  while (!done && !stop) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace zolva
