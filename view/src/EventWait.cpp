#include "zolva/EventWait.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <optional>

namespace zolva {

void WaitServingEvents(int descriptor, std::uint32_t milliseconds, const bool& stop) {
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
