#include "zolva/WineStatus.h"

#include <QCoreApplication>

#ifndef _WIN32
#include "zolva/WineHost.h"
#endif

namespace zolva {

TWineStatus::TWineStatus(std::function<void(const QString&)> show, std::function<QString()> current)
    : show_(std::move(show)), current_(std::move(current)) {
#ifndef _WIN32
  SetWinePreparationNotice([this](const std::string& text) {
    if (text.empty()) {
      show_(before_);
      return;
    }
    before_ = current_();
    show_(QString::fromStdString(text));
    // The preparation blocks the message loop; paint the text before it starts.
    QCoreApplication::processEvents();
  });
#endif
}

TWineStatus::~TWineStatus() {
#ifndef _WIN32
  SetWinePreparationNotice(nullptr);
#endif
}

}  // namespace zolva
