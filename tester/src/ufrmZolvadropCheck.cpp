// The Check program command: the library's check battery on the chosen program, with the
// window served and a Cancel while it runs, and its report in a box.

#include <QAction>
#include <QProgressDialog>

#include "WindowParts.h"
#include "zolva/Compliance.h"
#include "zolva/TesterTexts.h"
#include "zolva/ZolvaImage.h"
#include "zolva/ufrmZolvadrop.h"

namespace zolva {

using namespace tester;

namespace {

const QString CheckBoxCaption = QStringLiteral("Check program");

// The box's text: the program's name under the table's own caption, then the report.
QString ReportText(const TCheckReport& report) {
  return Text(TextProgramLabel) + QLatin1Char(' ') + FileNamePart(report.Program) +
         QStringLiteral("\n\n") + QString::fromStdString(CheckReportText(report));
}

}  // namespace

void TfrmZolvadrop::mnuCheckClick() {
  if (busy_ || closing_) return;
  if (Runner.ProgramPath().empty()) {
    Box(Text(TextNeedProgram), Text(TextNeedProgramCaption), QMessageBox::Information);
    return;
  }
  BusyGuard busy(*this);
  BoardView->SetLocked(true);
  const QString status = lblStatus->text();
  SetStatus(Text(TextExecuting));

  QProgressDialog progress(this);
  progress.setWindowTitle(CheckBoxCaption);
  progress.setLabelText(QStringLiteral("Checking %1...").arg(FileNamePart(Runner.ProgramPath())));
  progress.setRange(0, CheckSteps());
  progress.setMinimumDuration(0);
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.setValue(0);
  progress.show();
  CheckProgress = &progress;

  TCheckControl control;
  // Through the runner's own wait, so the window is served as during a game.
  control.WaitServingEvents = Runner.WaitServingEvents;
  control.Cancelled = [this, &progress] { return closing_ || progress.wasCanceled(); };
  control.Starting = [&progress](int step) { progress.setValue(step); };
  TCheckReport report;
  QString ioError;
  try {
    report = RunCheck(Runner.ProgramPath(), launcher_, control);
  } catch (const std::exception& error) {
    // The exchange files could not be prepared: the tester's failure, not the program's.
    ioError = QString::fromLocal8Bit(error.what());
  }
  CheckProgress = nullptr;
  progress.hide();
  // Closed during the check: nothing is restored or shown.
  if (closing_) return;
  SetStatus(status);
  BoardView->SetLocked(false);
  if (!ioError.isEmpty()) {
    Box(ioError, WindowCaption, QMessageBox::Critical);
    return;
  }
  if (report.Cancelled) return;
  Box(ReportText(report), CheckBoxCaption,
      report.Count(TVerdict::Fail) ? QMessageBox::Warning : QMessageBox::Information);
}

}  // namespace zolva
