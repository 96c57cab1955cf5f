#pragma once
// Shows Wine's preparation for a first Windows contestant in a window's status text,
// which would otherwise say nothing for the seconds it takes; the earlier text comes
// back when it is over. One per window, for the window's lifetime.

#include <QString>
#include <functional>

namespace zolva {

class TWineStatus {
 public:
  // `show` sets the window's status text; `current` reads it.
  TWineStatus(std::function<void(const QString&)> show, std::function<QString()> current);
  ~TWineStatus();
  TWineStatus(const TWineStatus&) = delete;
  TWineStatus& operator=(const TWineStatus&) = delete;

 private:
  std::function<void(const QString&)> show_;
  std::function<QString()> current_;
  QString before_;
};

}  // namespace zolva
