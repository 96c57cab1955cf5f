// Every caption, label, menu, header and box text of the tournament's windows,
// measured with the fonts the windows really use against the widgets showing them,
// before a load, after one and after a whole tournament. CTest runs it on this
// machine's fonts and with only the DejaVu faces, as a fresh machine has them.

#include <QFontInfo>
#include <QMenu>
#include <QtTest>
#include <functional>

#include "CupWindows.h"
#include "TempFolder.h"
#include "TextFit.h"
#include "zolva/StringGrid.h"

using zolva::testing::CupWindows;
using zolva::testing::TempFolder;
using zolva::testing::TextsThatDoNotFit;

namespace {

using Scene = std::function<void(CupWindows&, TempFolder&)>;

void AddNumbered(TempFolder& folder, int count) {
  for (int i = 1; i <= count; ++i)
    folder.AddContestant("left-" + std::to_string(100 + i) + ".exe", "Author " + std::to_string(i));
}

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

Q_DECLARE_METATYPE(Scene)

class CupTextsFitTest : public QObject {
  Q_OBJECT

 private slots:
  void windows_data();
  void windows();
  void boxes_data();
  void boxes();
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

// The boxes a run of the windows above does not raise.
void CupTextsFitTest::boxes_data() {
  QTest::addColumn<Scene>("scene");
  QTest::addColumn<QString>("caption");
  QTest::newRow("help") << Scene([](CupWindows& cup, TempFolder&) { cup.Main.mnuHelp->trigger(); })
                        << "Help";
  QTest::newRow("more than thirty") << Scene([](CupWindows& cup, TempFolder& folder) {
    AddNumbered(folder, 31);
    cup.Load(folder.Path());
  }) << "Error";
  QTest::newRow("a refused program") << Scene([](CupWindows& cup, TempFolder& folder) {
    AddNumbered(folder, 2);
    folder.AddContestant("noinfo-z.exe");
    cup.Load(folder.Path());
  }) << "Note";
  QTest::newRow("nobody to compete")
      << Scene([](CupWindows& cup, TempFolder& folder) { cup.Load(folder.Path()); })
      << "Noone to compete!";
  QTest::newRow("resume refused") << Scene([](CupWindows& cup, TempFolder& folder) {
    AddNumbered(folder, 2);
    cup.Load(folder.Path());
    cup.Main.mnuStartClick();
    // The run's first game only, then a log of another run once the load has offered it.
    const auto firstGame = [](const std::string& log) {
      return log.substr(0, log.find("\r\n", 2) + 2);
    };
    folder.Write("GAMES.LOG", firstGame(folder.Read("GAMES.LOG")));
    folder.Write("MOVES.LOG", firstGame(folder.Read("MOVES.LOG")));
    folder.Write("COMPETITORS.CSV", "1,Author 1,left-101.exe\r\n2,Author 2,left-102.exe\r\n");
    cup.Load(folder.Path());
    folder.Write("GAMES.LOG", "\r\nSomebody Else VS Another One - Draw.\r\n");
    cup.Main.mnuResume->trigger();
  }) << "Resume Tournament";
}

void CupTextsFitTest::boxes() {
  QFETCH(Scene, scene);
  QFETCH(QString, caption);
  TempFolder folder;
  CupWindows cup;
  scene(cup, folder);
  bool raised = false;
  for (const zolva::MessageRequest& request : cup.Dialogs.Messages) {
    raised = raised || request.Caption == caption;
    const std::unique_ptr<QMessageBox> box = zolva::BuildMessageBox(request);
    box->show();
    const QStringList cut = TextsThatDoNotFit(box.get());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
  }
  QVERIFY2(raised, qPrintable(caption));
}

QTEST_MAIN(CupTextsFitTest)
#include "tst_cuptextsfit.moc"
