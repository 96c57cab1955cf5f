// Menu > Check program...: the library's check on the chosen program, the window served
// and its commands refused while it runs, a Cancel, and the report in a plain-text box.

#include <QAction>
#include <QProgressDialog>
#include <QTest>

#include "FileSizeLimit.h"
#include "TesterRig.h"
#include "zolva/ZolvaLang.h"

using namespace zolva;
using namespace zolva::testing;

namespace {

const QString CheckCaption = QStringLiteral("Check program");

// The report's lines below the program's name: each a verdict, an indented line of what
// was written, or the summary last.
void VerifyReportLines(const QStringList& lines) {
  QVERIFY(lines.size() > 2);
  for (int i = 0; i + 1 < lines.size(); ++i) {
    const QString& line = lines[i];
    QVERIFY2(line.startsWith(QStringLiteral("PASS ")) || line.startsWith(QStringLiteral("WARN ")) ||
                 line.startsWith(QStringLiteral("FAIL ")) || line.startsWith(QStringLiteral("    ")),
             qPrintable(line));
  }
  QVERIFY2(lines.last().endsWith(QStringLiteral(" failed")), qPrintable(lines.last()));
}

}  // namespace

class CheckTest : public QObject {
  Q_OBJECT

 private slots:
  void withoutAProgramAsksForOne();
  void reportBox_data();
  void reportBox();
  void cancelEndsTheCheckAndItsProgram();
  void closeDuringTheCheck();
  void exchangeFileErrorIsTheTestersBox();
};

void CheckTest::withoutAProgramAsksForOne() {
  TesterRig rig;
  rig.Window.mnuCheck->trigger();
  QCOMPARE(Describe(rig.Dialogs.Messages),
           QStringList{Describe(MessageRequest{
               nullptr, "You must specify the EXE file that implements the algorithm at first.",
               "Choose a program to play with", QMessageBox::Information, QMessageBox::Ok})});
  QCOMPARE(rig.WaitSlices, 0);
}

void CheckTest::reportBox_data() {
  QTest::addColumn<int>("language");
  QTest::addColumn<QString>("program");
  QTest::addColumn<bool>("fails");
  for (int language = 0; language < LanguageCount; ++language) {
    QTest::newRow(qPrintable(QStringLiteral("passing, language %1").arg(language)))
        << language << QStringLiteral("smart.exe") << false;
    QTest::newRow(qPrintable(QStringLiteral("failing, language %1").arg(language)))
        << language << QStringLiteral("nofile.exe") << true;
  }
}

void CheckTest::reportBox() {
  QFETCH(int, language);
  QFETCH(QString, program);
  QFETCH(bool, fails);

  TesterRig rig;
  const QList<QAction*> languages{rig.Window.mnuEng, rig.Window.mnuEst, rig.Window.mnuRut,
                                  rig.Window.mnuRus};
  languages[language]->trigger();
  rig.ChooseContestant(program.toStdString());
  const std::size_t before = rig.Dialogs.Messages.size();
  const QString status = rig.Window.lblStatus->text();
  bool refused = false;
  rig.DuringWait([&] {
    refused = refused || (!rig.Window.mnuNew->isEnabled() && !rig.Window.mnuChoose->isEnabled() &&
                          rig.Window.CheckProgress && rig.Window.CheckProgress->isVisible());
  });
  rig.Window.mnuCheck->trigger();

  // The window was served during the queries, with its commands refused.
  QVERIFY(rig.WaitSlices > 0);
  QVERIFY(refused);
  QVERIFY(rig.Window.mnuNew->isEnabled());
  QVERIFY(rig.Window.mnuCheck->isEnabled());
  QCOMPARE(rig.Window.CheckProgress, nullptr);
  QCOMPARE(rig.Window.lblStatus->text(), status);
  // The table has no words for the command: English in every language.
  QCOMPARE(rig.Window.mnuCheck->text(), QStringLiteral("Chec&k program..."));

  QCOMPARE(rig.Dialogs.Messages.size(), before + 1);
  const MessageRequest& box = rig.Dialogs.Messages.back();
  QCOMPARE(box.Caption, CheckCaption);
  QCOMPARE(box.Icon, fails ? QMessageBox::Warning : QMessageBox::Information);
  QStringList lines = box.Text.split(QLatin1Char('\n'));
  // The program's name under the table's caption, in the window's language.
  QCOMPARE(lines.takeFirst(), QString::fromStdString(LangText(8)) + QLatin1Char(' ') + program);
  QCOMPARE(lines.takeFirst(), QString());
  QCOMPARE(lines.takeLast(), QString());  // the text ends with its line end
  VerifyReportLines(lines);
  const QString noOutput = QString::fromStdString(LangText(37));
  // The same failure on every position is said once, with the positions.
  QCOMPARE(box.Text.contains(QStringLiteral("FAIL moves 1, 2, 3, 4, 5, 6, 7, 8: ") + noOutput),
           fails);
  QCOMPARE(box.Text.contains(QStringLiteral(" On 8 positions: the empty board, player 1 (")), fails);
  QCOMPARE(lines.last().endsWith(QStringLiteral(" 0 failed")), !fails);
}

void CheckTest::cancelEndsTheCheckAndItsProgram() {
  TesterRig rig;
  rig.ChooseContestant("hangmove.exe");
  const std::size_t before = rig.Dialogs.Messages.size();
  int slices = 0;
  rig.DuringWait([&] {
    // A few slices into the first move query, which never ends on its own.
    if (rig.Window.CheckProgress && rig.Window.CheckProgress->value() == 1 && ++slices == 3)
      rig.Window.CheckProgress->cancel();
  });
  rig.Window.mnuCheck->trigger();

  QCOMPARE(slices, 3);
  QCOMPARE(rig.Dialogs.Messages.size(), before);  // no report
  QCOMPARE(ProcessesIn(rig.Folder.Path()), 0);
  QVERIFY(rig.Window.mnuNew->isEnabled());
  QCOMPARE(rig.Window.CheckProgress, nullptr);
}

void CheckTest::closeDuringTheCheck() {
  TesterRig rig;
  rig.ChooseContestant("hangmove.exe");
  const std::size_t before = rig.Dialogs.Messages.size();
  rig.DuringWait([&] {
    if (rig.Window.CheckProgress && rig.Window.CheckProgress->value() == 1) rig.Window.close();
  });
  rig.Window.mnuCheck->trigger();

  QCOMPARE(rig.Dialogs.Messages.size(), before);
  QCOMPARE(ProcessesIn(rig.Folder.Path()), 0);
}

// The question cannot be written (a full disk): the tester's own failure, in an error box,
// and no report that blames the program.
void CheckTest::exchangeFileErrorIsTheTestersBox() {
  TesterRig rig;
  rig.ChooseContestant("left.exe");
  const std::size_t before = rig.Dialogs.Messages.size();
  {
    zolva::testing::FileSizeLimit full(2);
    rig.Window.mnuCheck->trigger();
  }
  QCOMPARE(rig.Dialogs.Messages.size(), before + 1);
  const MessageRequest& error = rig.Dialogs.Messages.back();
  QCOMPARE(error.Icon, QMessageBox::Critical);
  QCOMPARE(error.Caption, QStringLiteral("Zolvadrop"));
  QVERIFY(!error.Text.contains(QStringLiteral("PASS")));
  QVERIFY(rig.Window.mnuCheck->isEnabled());
  QVERIFY(!rig.Window.BoardView->Locked);
}

QTEST_MAIN(CheckTest)
#include "tst_Check.moc"
