// The Choose program command and the three information lines of the main window.

#include <QAction>
#include <QFile>
#include <QPushButton>

#include "WindowParts.h"
#include "zolva/AnswerExcerpt.h"
#include "zolva/Sandbox.h"
#include "zolva/TesterTexts.h"
#include "zolva/ZolvaImage.h"
#include "zolva/ZolvaLang.h"
#include "zolva/ufrmChoice.h"
#include "zolva/ufrmZolvadrop.h"

namespace zolva {

using namespace tester;

void TfrmZolvadrop::mnuSandboxClick() {
  // A query in progress keeps the launcher it started with; the setting waits for it.
  if (busy_ || closing_ || Runner.Running()) {
    mnuSandbox->setChecked(!mnuSandbox->isChecked());
    return;
  }
  TSandboxSettings settings = SandboxSettingsFromEnvironment();
  settings.Enabled = mnuSandbox->isChecked();
  Runner.SetLauncher(ContestantLauncher(settings));
}

void TfrmZolvadrop::mnuChooseClick() {
  if (busy_ || closing_) return;
  // Another program would take over the running game: it is given up first, as New Game does.
  if (HumanSide != 0) {
    if (Box(Text(TextAbortGame), Text(TextAbortGameCaption), QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
      return;
    GameOver(Opponent(HumanSide));
    if (closing_) return;
  }
  BusyGuard busy(*this);
  BoardView->SetLocked(true);
  const std::optional<QString> file = dialogs_.ChooseFile(OD);
  if (!file) {
    BoardView->SetLocked(false);
    return;
  }
  OD.StartPath = *file;
  const std::string chosen = QFile::encodeName(*file).toStdString();
  if (Box(Text(TextSureBefore) + FileNamePart(chosen) + Text(TextSureAfter), Text(TextSureCaption),
          QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
    BoardView->SetLocked(false);
    return;
  }
  const std::string previous = Runner.ProgramPath();
  Runner.SetProgram(chosen);
  SetProg(Runner.ProgramPath());
  SetAuthor(Text(TextReading));
  SetStatus(Text(TextGettingInfo));
  repaint();

  QString ioError;
  if (!QueryAuthor(ioError)) {
    // Closed during the query: the program ends, nothing is restored or shown.
    if (closing_) return;
    const std::string refusal = Runner.StartRefusal();
    const std::string reason = Runner.FailureReason();
    Runner.SetProgram(previous);
    // The box says what it always said; the kit's own reason waits behind its details.
    const MessageRequest wrongFile{this, WithRefusal(Text(TextWrongFile), refusal),
                                   Text(TextWrongFileCaption), QMessageBox::Warning,
                                   QMessageBox::Ok};
    if (ioError.isEmpty() && (reason.empty() || reason == refusal))
      dialogs_.Message(wrongFile);
    else if (ioError.isEmpty())
      dialogs_.MessageWithDetails(wrongFile, QString::fromUtf8(EscapeControlBytes(reason)));
    else
      Box(ioError, WindowCaption, QMessageBox::Critical);
  }
  SetProg(Runner.ProgramPath());
  SetAuthor(KnownAuthor());
  SetStatus(QString());
  repaint();
  BoardView->SetLocked(false);
}

bool TfrmZolvadrop::QueryAuthor(QString& ioError) {
  // A failed step on the exchange files counts as no answer, with the system's
  // message shown instead of the wrong-file warning; the earlier program stays.
  try {
    return Runner.QueryAuthor();
  } catch (const std::exception& error) {
    ioError = QString::fromLocal8Bit(error.what());
    return false;
  }
}

void TfrmZolvadrop::SetStatus(const QString& text) {
  SetLabelText(lblStatus, text);
  WidenToFit();
  repaint();
}

void TfrmZolvadrop::SetProg(const std::string& path) {
  SetLabelText(lblProg, path.empty() ? Text(TextNoProgram) : FileNamePart(path));
  WidenToFit();
}

void TfrmZolvadrop::SetAuthor(const QString& text) {
  SetLabelText(lblAuthor, text.isEmpty() ? Text(TextNoAuthor) : ShortenAuthor(text));
  WidenToFit();
}

void TfrmZolvadrop::SetCommandsEnabled(bool enabled) {
  mnuNew->setEnabled(enabled);
  btnNewGame->setEnabled(enabled);
  mnuChoose->setEnabled(enabled);
  mnuCheck->setEnabled(enabled);
}

}  // namespace zolva
