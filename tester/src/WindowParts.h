#pragma once
// What the parts of the main window's implementation share: the text ids they
// show, the guard that refuses commands while messages may run, and label texts.

#include <QLabel>
#include <QString>
#include <string>

#include "zolva/ufrmZolvadrop.h"

namespace zolva::tester {

// Text ids of the table.
inline constexpr int TextMenu = 1, TextNewGame = 2, TextChoose = 3, TextLanguage = 4, TextQuit = 5,
                     TextHelp = 6, TextAbout = 7, TextProgramLabel = 8, TextAuthorLabel = 9;
inline constexpr int TextClickNewGame = 10, TextYourTurn = 11, TextExecuting = 12;
inline constexpr int TextYouWon = 13, TextYouLost = 14, TextNoAuthor = 15, TextNoProgram = 16;
inline constexpr int TextHelpBody = 17, TextHelpCaption = 18, TextAboutBody = 19,
                     TextAboutCaption = 20;
inline constexpr int TextNeedProgram = 21, TextNeedProgramCaption = 22;
inline constexpr int TextAbortGame = 23, TextAbortGameCaption = 24;
inline constexpr int TextSureBefore = 25, TextSureAfter = 26, TextSureCaption = 27;
inline constexpr int TextReading = 28, TextGettingInfo = 29, TextWrongFile = 30,
                     TextWrongFileCaption = 31;
inline constexpr int TextStatusCaption = 32, TextDraw = 33, TextGameOverCaption = 34;
inline constexpr int TextNotExecuted = 35;
inline constexpr int TextView = 44, TextMoveList = 45;
inline constexpr int TextTimeTaken = 53, TextProgramWrote = 54, TextNoOutputFile = 55,
                     TextEmptyFile = 56;
inline constexpr int TextSandbox = 58, TextLimit = 59;

inline const QString WindowCaption = QStringLiteral("Zolvadrop");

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
