// View > Move list: every move of the game, by whom, its column and the program's
// time, through the window, in the current language.

#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include "TesterRig.h"

using namespace zolva;
using namespace zolva::testing;

namespace {

// The list's rows as "number|player|column|time", the time's digits as N.
QStringList Rows(const TfrmMoveList& list) {
  // The time a program takes differs from run to run, so only its leading digits are masked: "12
  // ms" becomes "N ms" while the unit is still compared. A move by the person has no time, so its
  // row ends in a bare bar, as in "1|You (1)|4|".
  QStringList rows;
  for (int i = 0; i < list.lvMoves->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list.lvMoves->topLevelItem(i);
    QString time = item->text(3);
    time.replace(QRegularExpression("^\\d+"), "N");
    rows << QStringList{item->text(0), item->text(1), item->text(2), time}.join('|');
  }
  return rows;
}

QStringList Headers(const TfrmMoveList& list) {
  QStringList headers;
  for (int col = 0; col < list.lvMoves->columnCount(); ++col)
    headers << list.lvMoves->headerItem()->text(col);
  return headers;
}

}  // namespace

// The list is checked through the window that owns it, by playing real games with left.exe, which
// answers in column 0.
class MoveListTest : public QObject {
  Q_OBJECT

 private slots:
  void menuItemInEveryLanguage_data();
  void menuItemInEveryLanguage();
  void listsTheGame_data();
  void listsTheGame();
  void newGameEmptiesIt();
  void followsTheLanguage();
};

// The menu and item texts carry an & for their access key; the caption is the item's text without
// it, since a window title would show the character.
void MoveListTest::menuItemInEveryLanguage_data() {
  QTest::addColumn<int>("language");
  QTest::addColumn<QString>("menu");
  QTest::addColumn<QString>("item");
  QTest::addColumn<QString>("caption");
  QTest::newRow("English") << 0 << "&View"
                           << "&Move list"
                           << "Move list";
  QTest::newRow("Estonian") << 1 << "&Vaade"
                            << "&Käigud"
                            << "Käigud";
  QTest::newRow("Russian (Latin)") << 2 << "&Vid"
                                   << "&Spisok hodov"
                                   << "Spisok hodov";
  QTest::newRow("Russian") << 3 << "&Вид"
                           << "&Список ходов"
                           << "Список ходов";
}

void MoveListTest::menuItemInEveryLanguage() {
  QFETCH(int, language);
  QFETCH(QString, menu);
  QFETCH(QString, item);
  QFETCH(QString, caption);
  TesterRig rig;
  TfrmZolvadrop& w = rig.Window;
  // The order of the items in this list has to follow the language numbers in the data rows.
  QList<QAction*>{w.mnuEng, w.mnuEst, w.mnuRut, w.mnuRus}[language]->trigger();
  // Between the program's menu and Help.
  QCOMPARE(w.MainMenu->actions().indexOf(w.View1->menuAction()), 1);
  QCOMPARE(w.View1->title(), menu);
  QCOMPARE(w.mnuMoveList->text(), item);
  QVERIFY(!w.frmMoveList->isVisible());
  // The shortcut needs an active window to arrive. The list is hidden until then, so its
  // appearance can only come from Ctrl+L.
  QVERIFY(QTest::qWaitForWindowActive(&w));
  QTest::keySequence(&w, QKeySequence(Qt::CTRL | Qt::Key_L));
  QVERIFY(w.frmMoveList->isVisible());
  QCOMPARE(w.frmMoveList->windowTitle(), caption);
}

// The number in brackets is the side, and whoever begins is 1. With the person first, two clicks
// and two replies give four rows; with the program first, its opening move, one click and its
// reply give three.
void MoveListTest::listsTheGame_data() {
  QTest::addColumn<int>("choice");
  QTest::addColumn<QList<int>>("clicks");
  QTest::addColumn<QStringList>("rows");
  QTest::newRow("the person begins") << TfrmChoice::ResultYes << QList<int>{4, 4}
                                     << QStringList{"1|You (1)|4|", "2|Program (2)|0|N ms",
                                                    "3|You (1)|4|", "4|Program (2)|0|N ms"};
  QTest::newRow("the program begins")
      << TfrmChoice::ResultNo << QList<int>{5}
      << QStringList{"1|Program (1)|0|N ms", "2|You (2)|5|", "3|Program (1)|0|N ms"};
}

// The list is opened before the game starts, so the rows have to appear in a window that is
// already showing.
void MoveListTest::listsTheGame() {
  QFETCH(int, choice);
  QFETCH(QList<int>, clicks);
  QFETCH(QStringList, rows);
  TesterRig rig;
  rig.ChooseContestant("left.exe");
  rig.Window.mnuMoveList->trigger();
  rig.StartGame(choice);
  for (int column : clicks) rig.ClickColumn(column);
  QCOMPARE(Rows(*rig.Window.frmMoveList), rows);
  QCOMPARE(rig.Window.Moves.size(), std::size_t(rows.size()));
  // The time is optional in a record, and only the program's moves are required to have one.
  for (const TMoveRecord& move : rig.Window.Moves)
    if (move.ByProgram) QVERIFY(move.TimeMs.has_value());
}

// Tells giving up a game apart from starting one: only the start may empty the list. One click
// makes two rows, the person's move and the reply.
void MoveListTest::newGameEmptiesIt() {
  TesterRig rig;
  rig.ChooseContestant("left.exe");
  rig.StartGame(TfrmChoice::ResultYes);
  rig.ClickColumn(2);
  QCOMPARE(Rows(*rig.Window.frmMoveList).size(), 2);
  // Given up: the list keeps the game until the next one starts.
  rig.Dialogs.Answers.push_back(QMessageBox::Yes);
  // The queued Yes gives up the running game, and then the choice of who begins is cancelled, so
  // no new game follows and both rows stay.
  rig.StartGame(TfrmChoice::ResultCancel);
  QCOMPARE(Rows(*rig.Window.frmMoveList).size(), 2);
  rig.StartGame(TfrmChoice::ResultYes);
  // The person begins this game, so no move has been made yet and the list must be empty.
  QVERIFY(Rows(*rig.Window.frmMoveList).isEmpty());
}

// Rows already in the list have to be rewritten on a switch, not just later ones: the player, the
// headings and the time unit change, while move number and column stay.
void MoveListTest::followsTheLanguage() {
  TesterRig rig;
  rig.ChooseContestant("left.exe");
  rig.StartGame(TfrmChoice::ResultYes);
  rig.ClickColumn(1);
  rig.Window.mnuRus->trigger();
  const TfrmMoveList& list = *rig.Window.frmMoveList;
  // The extra brackets keep the commas inside the braces from being read as separate macro
  // arguments.
  QCOMPARE(Headers(list), (QStringList{"Ход", "Игрок", "Столбец", "Время"}));
  QCOMPARE(Rows(list), (QStringList{"1|Вы (1)|1|", "2|Программа (2)|0|N мс"}));
  rig.Window.mnuEst->trigger();
  QCOMPARE(Headers(list), (QStringList{"Käik", "Mängija", "Veerg", "Aeg"}));
  QCOMPARE(Rows(list), (QStringList{"1|Sina (1)|1|", "2|Programm (2)|0|N ms"}));
}

QTEST_MAIN(MoveListTest)
#include "tst_MoveList.moc"
