#pragma once
// What the parts of the main window's implementation share: the guard that refuses commands while messages may run, and label texts.

#include <QLabel>
#include <QString>
#include <string>

#include "zolva/TextIds.h"
#include "zolva/ufrmZolvadrop.h"

namespace zolva::tester {

inline const QString WindowCaption = QStringLiteral("Zolvadrop");
inline const QString CheckCaption = QStringLiteral("Chec&k program...");

// Sets a label's text and sizes the label to it.
inline void SetLabelText(QLabel* label, const QString& text) {
  label->setText(text);
  label->adjustSize();
}

// A failure text with the kit's reason for not starting the program, when it gave one
// (a Windows program without Wine, say).
inline QString WithRefusal(const QString& text, const std::string& refusal) {
  if (refusal.empty()) return text;
  return text + QStringLiteral("\n\n") + QString::fromStdString(refusal);
}

}  // namespace zolva::tester

namespace zolva {

class TfrmZolvadrop::BusyGuard {
 public:
  explicit BusyGuard(TfrmZolvadrop& window) : window_(window) {
    if (window_.busy_++ == 0) window_.SetCommandsEnabled(false);
  }
  ~BusyGuard() {
    if (--window_.busy_ == 0) window_.SetCommandsEnabled(true);
  }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  TfrmZolvadrop& window_;
};

}  // namespace zolva
