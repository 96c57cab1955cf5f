// Every caption, label, menu, header and box text of the tournament's windows,
// measured with the fonts the windows really use against the widgets showing them,
// before a load, after one and after a whole tournament. CTest runs it on this
// machine's fonts and with only the DejaVu faces, as a fresh machine has them.

#include <QFontInfo>
#include <QMenu>
#include <QtTest>

#include "CupWindows.h"
#include "TempFolder.h"
#include "TextFit.h"
#include "zolva/StringGrid.h"

using zolva::testing::CupWindows;
using zolva::testing::TempFolder;
using zolva::testing::TextsThatDoNotFit;

namespace {

QStringList ShownWindowsMisfits(const CupWindows& cup) {
  QStringList misfits;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || qobject_cast<QMenu*>(window)) continue;
    // The results grid cuts long author lines and points by its fixed column widths.
    misfits << TextsThatDoNotFit(window, {cup.Results.tblResults});
  }
  return misfits;
}

}  // namespace

class CupTextsFitTest : public QObject {
  Q_OBJECT

 private slots:
  void windows_data();
  void windows();
};

void CupTextsFitTest::windows_data() {
  QTest::addColumn<int>("steps");
  QTest::newRow("at start") << 0;
  QTest::newRow("after a load") << 1;
  QTest::newRow("after a tournament") << 2;
}

void CupTextsFitTest::windows() {
  QFETCH(int, steps);
  TempFolder folder;
  folder.AddContestant("left-1.exe", "Jonathan Alexander Smythe");
  folder.AddContestant("left-2.exe", "Kärt-Liisa Mägi-Õunapuu.");
  CupWindows cup;
  QCOMPARE(QFontInfo(cup.Main.font()).family(), QStringLiteral("Liberation Sans"));
  if (steps >= 1) cup.Load(folder.Path());
  if (steps >= 2) cup.Main.mnuStartClick();
  // Every window the View menu can show, whichever it holds.
  for (QAction* item : cup.Main.View1->actions())
    if (item->isEnabled() && !item->isSeparator() && !item->menu()) item->trigger();
  const QStringList misfits = ShownWindowsMisfits(cup);
  QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
  for (const zolva::MessageRequest& request : cup.Dialogs.Messages) {
    const std::unique_ptr<QMessageBox> box = zolva::BuildMessageBox(request);
    box->show();
    const QStringList cut = TextsThatDoNotFit(box.get());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
  }
}

QTEST_MAIN(CupTextsFitTest)
#include "tst_cuptextsfit.moc"
