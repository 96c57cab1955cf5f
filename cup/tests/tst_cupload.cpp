// The Load Contestants command through the main window: the roster it shows, the file
// it writes, its boxes, the limit of 30, and the menu states around it.

#include <sys/stat.h>

#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "CupWindows.h"
#include "FileRights.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"
#include "zolva/ProgressPanel.h"
#include "zolva/ReportView.h"
#include "zolva/StatusCaption.h"
#include "zolva/StringGrid.h"
#include "zolva/Version.h"
#include "zolva/ZolvaImage.h"
#include "zolva/ZolvaLang.h"

using zolva::TfrmZolvaTrn;
using zolva::testing::CupWindows;
using zolva::testing::MenuStates;
using zolva::testing::TempFolder;

namespace {

// One program to put in a test folder. The name matters beyond being a label: the tests expect
// "noinfo-..." programs to be refused and the "left-...", "seq-..." and "third-..." ones to be
// taken into the roster.
struct Entry {
  std::string Name;
  std::string Author;  // empty: the fixture answers with its file name
};
using Entries = QList<Entry>;

// Reads the visible list rather than the roster behind it, so a list that lags behind its roster
// is caught. A row becomes one string, such as "1|left-a.exe|Ann", and a whole roster then
// compares in one step.
QStringList RosterRows(const CupWindows& cup) {
  QStringList rows;
  const auto* list = cup.Competitors.lvCompetitors;
  for (int row = 0; row < list->rowCount(); ++row)
    rows << list->Text(row, 0) + "|" + list->Text(row, 1) + "|" + list->Text(row, 2);
  return rows;
}

// Creates the programs in the order given, which need not be the order they load in:
// `loadsAFolder` adds left-b.exe before left-a.exe and expects the opposite.
void Fill(TempFolder& folder, const Entries& entries) {
  for (const Entry& entry : entries) folder.AddContestant(entry.Name, entry.Author);
}

// Makes `count` entries, "left-01.exe" by "Author 01" up to "left-30.exe" by "Author 30" for a
// count of 30. The names are listed so that their byte order is also their number order.
Entries Numbered(const std::string& prefix, int count) {
  Entries entries;
  for (int i = 1; i <= count; ++i) {
    // Without the leading zero "left-10.exe" would sort before "left-2.exe", and the last row
    // checked in `limitOfThirty` would not be number 30. One zero is enough up to 99.
    const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
    entries.push_back({prefix + number + ".exe", "Author " + number});
  }
  return entries;
}

// The expected box text is taken from the C library at run time, so the test does not depend on
// one system's wording or language.
QString SystemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The status during a load, and the one after a load that succeeded. A load that ends in an error
// or with no contestants leaves the first one standing, which is how the tests below tell where it
// stopped.
const char* const Initializing = "Initializing contestants...";
const char* const ClickStart = "Click \"Start Tournament\" to begin...";

}  // namespace

// Lets these types be columns of test data. The macro specialises a Qt template, so it has to
// stand at global scope, after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Entries)
Q_DECLARE_METATYPE(std::optional<QString>)

class CupLoadTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this once before the other slots, so the table is filled before a test builds its
  // windows.
  void initTestCase() { zolva::FillTextTable(); }

  // Pins down the state before the first load: what is enabled, what is hidden, and the exact
  // layout of the main window.
  void startsWithItsMenuAndEmptyLists() {
    CupWindows cup;
    QCOMPARE(cup.Main.windowTitle(), QString("Zolvadrop Tournament"));
    QCOMPARE(cup.Competitors.windowTitle(), QString("Competitors"));
    QCOMPARE(cup.Results.windowTitle(), QString("Tournament Table"));
    // Only Load is enabled, since there is no roster yet to start, list or show results for. A
    // good load turns this into "LSCR".
    QCOMPARE(MenuStates(cup.Main), QString("L---"));
    QVERIFY(cup.Main.mnuHelp->isEnabled());
    QVERIFY(cup.Main.mnuQuit->isEnabled());
    QVERIFY(cup.Main.N1->isSeparator());
    QCOMPARE(cup.Main.StatusText(), QString());
    QCOMPARE(cup.Main.lvSchedule->rowCount(), 0);
    QCOMPARE(cup.Competitors.lvCompetitors->rowCount(), 0);
    QVERIFY(!cup.Competitors.isVisible());
    QVERIFY(!cup.Results.isVisible());
    QCOMPARE(cup.Main.Board->Board, zolva::TBoard{});
    // The menu bar is left out of the sum, so its height may vary without failing the check.
    QCOMPARE(cup.Main.centralWidget()->height() + cup.Main.statusBar()->height(), 245);
    QCOMPARE(cup.Main.centralWidget()->width(), 450);
    // Equal minimum and maximum sizes mean the user cannot resize the window, which goes with the
    // missing maximize button checked below.
    QCOMPARE(cup.Main.size(), cup.Main.minimumSize());
    QCOMPARE(cup.Main.size(), cup.Main.maximumSize());
    QVERIFY(!(cup.Main.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(cup.Main.windowFlags() & Qt::WindowMinimizeButtonHint);

    const auto* schedule = cup.Main.lvSchedule;
    // The schedule begins where the board's panel ends: 210 pixels of panel and 240 of schedule
    // make up the 450 of the window. Changing one of these widths means changing the others.
    QCOMPARE(schedule->geometry(), QRect(210, 0, 240, 225));
    QCOMPARE(schedule->columnCount(), 1);
    QCOMPARE(schedule->columnWidth(0), 220);
    QVERIFY(schedule->horizontalHeader()->isHidden());
    QVERIFY(schedule->showGrid());
    QCOMPARE(schedule->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(cup.Main.pnlMain->geometry(), QRect(0, 0, 210, 225));
    QCOMPARE(cup.Main.Board->parentWidget(), cup.Main.pnlMain);
    // Author lines reach the status bar; they must never be read as markup.
    // The status text and, hidden until a run, its progress.
    const auto panels = cup.Main.statusBar()->findChildren<QLabel*>();
    // The count also guards the loop after it, which would pass without checking anything if no
    // label were found.
    QCOMPARE(panels.size(), 2);
    for (const QLabel* panel : panels) QCOMPARE(panel->textFormat(), Qt::PlainText);
    QVERIFY(cup.Main.Progress->isHidden());
  }

  // The first column is the action's object name, which the test looks up, so renaming an action's
  // object breaks its row even when the menu looks the same. Images are indexes into `imlImages`,
  // and some are shared: start and resume both use 0, results and standings both use 8.
  void menuCaptionsAndImages_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("image");
    QTest::newRow("help") << "mnuHelp"
                          << "&Help" << 4;
    QTest::newRow("load") << "mnuLoad"
                          << "&Load Contestants..." << 5;
    QTest::newRow("start") << "mnuStart"
                           << "&Start Tournament" << 0;
    QTest::newRow("quit") << "mnuQuit"
                          << "&Quit" << 6;
    QTest::newRow("competitors") << "mnuShowCompetitors"
                                 << "&Competitors" << 7;
    QTest::newRow("results") << "mnuShowResults"
                             << "&Results" << 8;
    QTest::newRow("resume") << "mnuResume"
                            << "R&esume Tournament" << 0;
    QTest::newRow("standings") << "mnuShowStandings"
                               << "&Standings" << 8;
    QTest::newRow("save report") << "mnuSaveReport"
                                 << "Save &Report..." << 7;
  }
  void menuCaptionsAndImages() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, image);
    CupWindows cup;
    auto* action = cup.Main.findChild<QAction*>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    // QIcon has no comparison of its own, so both icons are drawn at 16 by 16 and their pixels
    // compared.
    QCOMPARE(action->icon().pixmap(16, 16).toImage(),
             cup.Main.imlImages.Icon(image).pixmap(16, 16).toImage());
  }

  void menusHaveTheirMnemonics() {
    CupWindows cup;
    QCOMPARE(cup.Main.Main1->title(), QString("&Main"));
    QCOMPARE(cup.Main.View1->title(), QString("&View"));
    // The whole list is compared, so a new, missing or moved item fails here. The games-at-once
    // submenu appears among its parent's actions as its `menuAction()`, and the separator counts
    // as an item too.
    QCOMPARE(cup.Main.Main1->actions(),
             (QList<QAction*>{cup.Main.mnuHelp, cup.Main.mnuLoad, cup.Main.mnuStart,
                              cup.Main.mnuResume, cup.Main.mnuSaveReport,
                              cup.Main.GamesAtOnce1->menuAction(), cup.Main.mnuSandbox,
                              cup.Main.N1,
                              cup.Main.mnuQuit}));
    QCOMPARE(cup.Main.View1->actions(),
             (QList<QAction*>{cup.Main.mnuShowCompetitors, cup.Main.mnuShowResults,
                              cup.Main.mnuShowStandings}));
  }

  void menuShortcuts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("help") << "mnuHelp" << QKeySequence(Qt::Key_F1);
    QTest::newRow("load") << "mnuLoad" << QKeySequence(Qt::CTRL | Qt::Key_O);
    QTest::newRow("start") << "mnuStart" << QKeySequence(Qt::Key_F5);
    QTest::newRow("resume") << "mnuResume" << QKeySequence(Qt::SHIFT | Qt::Key_F5);
    QTest::newRow("quit") << "mnuQuit" << QKeySequence(Qt::CTRL | Qt::Key_Q);
    QTest::newRow("competitors") << "mnuShowCompetitors" << QKeySequence(Qt::CTRL | Qt::Key_1);
    QTest::newRow("results") << "mnuShowResults" << QKeySequence(Qt::CTRL | Qt::Key_2);
    QTest::newRow("standings") << "mnuShowStandings" << QKeySequence(Qt::CTRL | Qt::Key_3);
  }
  // Each key is shown beside its item and gives its command while the item is enabled,
  // and nothing while it is disabled.
  void menuShortcuts() {
    QFETCH(QString, name);
    QFETCH(QKeySequence, keys);
    CupWindows cup;
    auto* action = cup.Main.findChild<QAction*>(name);
    QVERIFY(action);
    QCOMPARE(action->shortcut(), keys);
    // A window shortcut works only while its window is active, which is why the test waits for
    // activation before it sends keys.
    QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
    QVERIFY(QTest::qWaitForWindowActive(&cup.Main));
    // Counts signals rather than looking for a command's effect, so one test body serves every
    // row. The commands still run, but the scripted dialogs answer at once and an empty folder
    // queue counts as a cancel, so no dialog holds up the test.
    QSignalSpy triggered(action, &QAction::triggered);
    // The state is forced both ways because several of these actions start out disabled, and the
    // key has to be tried in either state whatever the window would have chosen.
    action->setEnabled(false);
    QTest::keySequence(&cup.Main, keys);
    QCOMPARE(triggered.count(), 0);
    action->setEnabled(true);
    QTest::keySequence(&cup.Main, keys);
    QCOMPARE(triggered.count(), 1);
  }

  // A long caption is cut with "..." in the bar instead of widening the window, and the
  // progress text keeps clear of the window's right edge.
  void longStatusKeepsTheWidth() {
    CupWindows cup;
    // The window has to be on screen and laid out before widths, positions and drawn pixels mean
    // anything.
    QVERIFY(QTest::qWaitForWindowExposed(&cup.Main));
    const int width = cup.Main.width();
    QCOMPARE(width, 450);
    // 870 is 30 * 29, the number of games for a full roster, just as 11 contestants play 110. The
    // caption therefore has to share the bar with a large count.
    cup.Main.Progress->Start(870, 0);
    const QString caption =
        "Playing: " + QString(40, 'W') + " VS " + QString(40, 'M') + " (a long pair of names)";
    cup.Main.SetStatus(caption);
    // Lets pending layout and paint events run, since the geometry read below would otherwise be
    // that of the old caption.
    QApplication::processEvents();
    QCOMPARE(cup.Main.width(), width);
    // `StatusText` keeps the whole caption and `ShownText` is what fits in the bar. Tests that
    // compare the status therefore do not depend on the width of the font.
    QCOMPARE(cup.Main.StatusText(), caption);
    const auto* panel = cup.Main.sb->findChild<zolva::TStatusCaption*>();
    QVERIFY(panel);
    // 0x2026 is the single ellipsis character, so looking for three separate dots would fail here.
    QVERIFY2(panel->ShownText().endsWith(QChar(0x2026)), qPrintable(panel->ShownText()));
    QVERIFY(panel->ShownText().startsWith("Playing: WWW"));
    QVERIFY(panel->geometry().right() < cup.Main.Progress->geometry().left());
    // The rightmost pixel the bar draws in the text's colour.
    const QImage bar = cup.Main.sb->grab().toImage();
    // The text colour comes from the palette, because the desktop's theme may not draw in pure
    // black.
    const QColor ink = cup.Main.Progress->palette().color(QPalette::WindowText);
    int rightmost = -1;
    // Columns are scanned from left to right, so the last hit is the rightmost one. A pixel counts
    // as text when it is darker than halfway between the ink and middle grey: black ink with
    // lightness 0 gives (0 + 128) / 2 = 64, which leaves out a light background and the faint
    // edges of letters. This relies on dark text on a light bar.
    for (int x = 0; x < bar.width(); ++x)
      for (int y = 0; y < bar.height(); ++y)
        if (QColor(bar.pixel(x, y)).lightness() < (ink.lightness() + 128) / 2) rightmost = x;
    // If no text had been drawn, `rightmost` would still be -1 and the next check would pass for
    // nothing.
    QVERIFY(rightmost > 0);
    QVERIFY2(rightmost <= bar.width() - 1 - zolva::TProgressPanel::RightGap,
             qPrintable(QString::number(rightmost)));
    // A short caption after a long one has to come back whole, which shows that the cut belongs to
    // the caption and does not stick to the panel.
    cup.Main.SetStatus("Playing: Ann VS Cid");
    QApplication::processEvents();
    QCOMPARE(panel->ShownText(), QString("Playing: Ann VS Cid"));
    QCOMPARE(cup.Main.width(), width);
  }

  // Checks that each of the nine images has both a see-through and a solid part. A blank image has
  // no opaque pixel and fails the second check, and one whose background was not masked out fails
  // the first.
  void imagesAreDrawn() {
    CupWindows cup;
    QCOMPARE(cup.Main.imlImages.Count(), 9);
    for (int i = 0; i < cup.Main.imlImages.Count(); ++i) {
      const QImage image = cup.Main.imlImages.Icon(i).pixmap(16, 16).toImage();
      QCOMPARE(image.size(), QSize(16, 16));
      int transparent = 0;
      int opaque = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          // Each comparison adds 1 or 0. Partly transparent pixels count for neither total, so
          // smooth edges do no harm.
          transparent += qAlpha(image.pixel(x, y)) == 0;
          opaque += qAlpha(image.pixel(x, y)) == 255;
        }
      QVERIFY2(transparent > 0, "a transparent background");
      QVERIFY2(opaque > 0, "a picture on it");
    }
    // Valid indexes run from 0 to 8. One past the end and one before the start both give an empty
    // icon rather than an error.
    QVERIFY(cup.Main.imlImages.Icon(9).isNull());
    QVERIFY(cup.Main.imlImages.Icon(-1).isNull());
    QVERIFY(!cup.Main.windowIcon().isNull());
    QVERIFY(!cup.Competitors.windowIcon().isNull());
    QVERIFY(!cup.Results.windowIcon().isNull());
    // Two windows sharing one icon would still pass the null checks above, so the main and results
    // icons are also compared with each other.
    QVERIFY(cup.Main.windowIcon().pixmap(32).toImage() !=
            cup.Results.windowIcon().pixmap(32).toImage());
  }

  // The font is in place before the windows exist because `CupWindows` declares `Font` ahead of
  // them, and members are constructed in the order they are declared.
  void windowsUseTheirFont() {
    CupWindows cup;
    for (QWidget* window :
         {static_cast<QWidget*>(&cup.Main), static_cast<QWidget*>(&cup.Competitors),
          static_cast<QWidget*>(&cup.Results)}) {
      QCOMPARE(window->font().pixelSize(), 11);
      // `QFont` only holds what was asked for, while `QFontInfo` tells what was found. A missing
      // face would show up here and not in the line above.
      QCOMPARE(QFontInfo(window->font()).pixelSize(), 11);
      // The embedded face, found on every machine.
      QCOMPARE(QFontInfo(window->font()).family(), QString("Liberation Sans"));
    }
  }

  void helpBoxShowsItsText() {
    CupWindows cup;
    cup.Main.btnHelpClick();
    QCOMPARE(cup.Dialogs.Messages.size(), std::size_t{1});
    const auto& box = cup.Dialogs.Messages[0];
    QCOMPARE(box.Caption, QString("Help"));
    QCOMPARE(box.Icon, QMessageBox::Information);
    QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.Owner, &cup.Main);
    // The line ends are mixed, "\r\n" in most places with single "\n" in others, and have to match
    // exactly. Evening them out here would fail the comparison.
    const QString expected =
        "Zolvadrop Tournament\r\nThe purpose of the program is to hold a tournament between "
        "different Zolvadrop algorithm implementations.\r\n\nHow to use: \r\n"
        "1. Put all Zolvadrop algorithm EXE files in one directory (and only them).\r\n"
        "2. Click \"Load Contestants\" and select that directory when prompted.\r\n"
        "3. A list of contestants will be created and saved in COMPETITORS.CSV file in that "
        "directory.\r\n"
        "4. Click \"Start Tournament\" and observe the tournament in progress.\r\n"
        "5. All games are logged to GAMES.LOG file.\r\n"
        "6. After the tournament ends, the results will be saved in RESULTS.CSV, and final "
        "rankings will be written to COMPETITORS.CSV file\r\n\r\n\n"
        "Please note: This program was not made to be completely foolproof and is intended for "
        "proper use only.\r\n\n";
    // Only the fixed part is compared word for word. What follows has to be one non-empty line
    // naming the version, which is read from `KitVersion()` so that a new version needs no change
    // here.
    QVERIFY(box.Text.startsWith(expected));
    const QString author = box.Text.mid(expected.size());
    QVERIFY(!author.isEmpty());
    QVERIFY(!author.contains('\n') && !author.contains('\r'));
    QVERIFY(author.contains(QString(" %1:").arg(zolva::KitVersion())));
  }

  // A program that cannot be run is refused with the same words as one that gives no author, so
  // the cause can be told only from the details.
  void theKitsReasonIsBehindTheBoxesDetails() {
    TempFolder folder;
    folder.AddContestant("left-a.exe", "Ann");
    folder.Write("bob.exe", "#!/bin/sh\n");  // no execute bit
    CupWindows cup;
    cup.Load(folder.Path());
    QCOMPARE(cup.Dialogs.Messages.size(), std::size_t{1});
    // The box says what it always said; the reason is the details'.
    QCOMPARE(cup.Dialogs.Messages[0].Text,
             QString("Program bob.exe didn't provide author's name and will not be qualified "
                     "for the tournament"));
    // `Details` is indexed like `Messages`, with empty strings filled in for boxes that have none.
    // One entry therefore means that the first box carried this reason.
    QCOMPARE(cup.Dialogs.Details, QStringList{"not executable: chmod +x bob.exe"});
  }

  // A file without the .exe ending is not tried at all, so it gets no "Note" box of its own. It is
  // named only in the details of the final box, with the advice to rename it.
  void nothingToCompeteNamesTheFilesNotTaken() {
    TempFolder folder;
    folder.Write("a.py", "#!/bin/sh\n");
    CupWindows cup;
    cup.Load(folder.Path());
    QCOMPARE(cup.Dialogs.Captions(), QStringList{"Noone to compete!"});
    QCOMPARE(cup.Dialogs.Messages[0].Text, QString("No programs to compete found!"));
    QCOMPARE(cup.Dialogs.Details,
             QStringList{"Only files whose names end in .exe take part; rename a.py to end in "
                         ".exe to enter it."});
  }

  void loadsAFolder_data() {
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QStringList>("directories");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<QByteArray>("competitors");
    // Words the status must hold after its usual text; empty when it is that text alone.
    QTest::addColumn<QString>("note");

    // Capital letters come before small ones in byte order, so LEFT-C.EXE gets id 1 although it
    // was added last. It also shows that the ending is matched without regard to case.
    QTest::newRow("three that answer, in byte order of their names")
        << Entries{{"left-b.exe", "Bob"}, {"left-a.exe", "Ann"}, {"LEFT-C.EXE", "Cid"}}
        << QStringList{} << QStringList{"1|LEFT-C.EXE|Cid", "2|left-a.exe|Ann", "3|left-b.exe|Bob"}
        << QStringList{}
        << QByteArray("1,Cid,LEFT-C.EXE\r\n2,Ann,left-a.exe\r\n3,Bob,left-b.exe\r\n")
        << QString();
    // noinfo-b.exe is second in the folder but takes no id, so seq-c.exe becomes number 2 and not
    // 3.
    QTest::newRow("a refused program leaves no gap in the ids")
        << Entries{{"left-a.exe", "Ann"}, {"noinfo-b.exe", "Bob"}, {"seq-c.exe", "Cid"}}
        << QStringList{} << QStringList{"1|left-a.exe|Ann", "2|seq-c.exe|Cid"}
        << QStringList{"noinfo-b.exe"} << QByteArray("1,Ann,left-a.exe\r\n2,Cid,seq-c.exe\r\n")
        << QString();
    QTest::newRow("answering only the third info query is enough")
        << Entries{{"third-a.exe", "Tri"}} << QStringList{} << QStringList{"1|third-a.exe|Tri"}
        << QStringList{} << QByteArray("1,Tri,third-a.exe\r\n")
        << QString();
    // The author is given as a bare line end because an empty string would make the fixture answer
    // with its file name. The program is accepted, and the remark goes to the status instead of a
    // box.
    QTest::newRow("an empty author line is accepted")
        << Entries{{"left-a.exe", "\r\n"}} << QStringList{} << QStringList{"1|left-a.exe|"}
        << QStringList{} << QByteArray("1,,left-a.exe\r\n")
        << QString("Note: left-a.exe: its author line is empty");
    QTest::newRow("a folder named like a program is refused")
        << Entries{{"left-a.exe", "Ann"}} << QStringList{"dir.exe"}
        << QStringList{"1|left-a.exe|Ann"} << QStringList{"dir.exe"}
        << QByteArray("1,Ann,left-a.exe\r\n")
        << QString();
    // Nothing is quoted, so "a,b,c" turns a row of three fields into one of five. The id is still
    // what stands before the first comma and the file name what stands after the last.
    QTest::newRow("commas in an author line are written as they are")
        << Entries{{"left-a.exe", "Smith, John"}, {"left-b.exe", "a,b,c"}} << QStringList{}
        << QStringList{"1|left-a.exe|Smith, John", "2|left-b.exe|a,b,c"} << QStringList{}
        << QByteArray("1,Smith, John,left-a.exe\r\n2,a,b,c,left-b.exe\r\n")
        << QString("left-b.exe: its author line \"a,b,c\" has a comma");
    QTest::newRow("other files are not offered")
        << Entries{{"left-a.exe", "Ann"}, {"left-b.exe.txt", "Bob"}, {"left-c", "Cid"}}
        << QStringList{} << QStringList{"1|left-a.exe|Ann"} << QStringList{}
        << QByteArray("1,Ann,left-a.exe\r\n")
        << QString();
    QTest::newRow("markup in an author line is only text")
        << Entries{{"left-a.exe", "<b>Ann</b>"}} << QStringList{}
        << QStringList{"1|left-a.exe|<b>Ann</b>"} << QStringList{}
        << QByteArray("1,<b>Ann</b>,left-a.exe\r\n")
        << QString();
  }
  // Runs one load and checks each place it shows in: list, file, boxes, roster, menu, status and
  // the size of the results table.
  void loadsAFolder() {
    QFETCH(Entries, entries);
    QFETCH(QStringList, directories);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, refused);
    QFETCH(QByteArray, competitors);
    QFETCH(QString, note);
    TempFolder folder;
    Fill(folder, entries);
    for (const QString& name : directories)
      std::filesystem::create_directory(folder.File(name.toStdString()));
    CupWindows cup;
    cup.Load(folder.Path());

    QCOMPARE(RosterRows(cup), rows);
    COMPARE_FILE(folder, "COMPETITORS.CSV", competitors);
    // One box for each refused program and no others, so a remark about an author line must not
    // open a box.
    QCOMPARE(cup.Dialogs.Messages.size(), static_cast<std::size_t>(refused.size()));
    for (int i = 0; i < refused.size(); ++i) {
      const auto& box = cup.Dialogs.Messages[i];
      QCOMPARE(box.Text, "Program " + refused[i] +
                             " didn't provide author's name and will not be qualified for the "
                             "tournament");
      QCOMPARE(box.Caption, QString("Note"));
      QCOMPARE(box.Icon, QMessageBox::Warning);
      QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
      QCOMPARE(box.Owner, &cup.Competitors);
    }
    const int n = static_cast<int>(rows.size());
    QCOMPARE(cup.Competitors.Roster().Count(), n);
    // Ids start at 1 and have no gaps. With two contestants, slots 1 and 2 are filled and slots 3
    // up to the limit are null.
    for (int id = 1; id <= zolva::MaxContestants; ++id)
      QCOMPARE(cup.Competitors.Players()[id] != nullptr, id <= n);
    QCOMPARE(cup.Competitors.Folder(), folder.Path());
    // The folder picker belongs to the main window, while the boxes about refused programs belong
    // to the competitors window, as checked above.
    QCOMPARE(cup.Dialogs.FolderOwners, (std::vector<QWidget*>{&cup.Main}));
    QCOMPARE(MenuStates(cup.Main), QString("LSCR"));
    if (note.isEmpty()) {
      QCOMPARE(cup.Main.StatusText(), QString(ClickStart));
    } else {
      QVERIFY(cup.Main.StatusText().startsWith(ClickStart));
      QVERIFY2(cup.Main.StatusText().contains(note), qPrintable(cup.Main.StatusText()));
    }
    QVERIFY(cup.Competitors.isVisible());
    QVERIFY(!cup.Results.isVisible());
    // The table is sized during the load, before any game: three contestants give 4 rows and 5
    // columns.
    QCOMPARE(cup.Results.tblResults->RowCount(), n + 1);
    QCOMPARE(cup.Results.tblResults->ColCount(), n + 2);
  }

  // The limit applies to contestants accepted so far and not to files in the folder, so the place
  // of a refused program in the order decides whether 31 files load.
  void limitOfThirty_data() {
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<bool>("loadedBefore");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("captions");

    QTest::newRow("thirty that answer") << Numbered("left-", 30) << false << 30 << QStringList{};
    // The prefix is "seq-" because it sorts after "noinfo-". With "left-" the refused program
    // would come last, which is the next case.
    Entries refusedFirst = Numbered("seq-", 30);
    refusedFirst.prepend(Entry{"noinfo-a.exe", ""});
    QTest::newRow("thirty-one, the refused one listed first")
        << refusedFirst << false << 30 << QStringList{"Note"};
    // Thirty are already accepted when noinfo-z.exe is reached, and the load ends there with
    // "Error" and no "Note". Being one file too many counts before its answer does.
    Entries refusedLast = Numbered("left-", 30);
    refusedLast.append(Entry{"noinfo-z.exe", ""});
    QTest::newRow("thirty-one, the refused one listed last")
        << refusedLast << false << 0 << QStringList{"Error"};
    QTest::newRow("thirty-one that answer")
        << Numbered("left-", 31) << false << 0 << QStringList{"Error"};
    QTest::newRow("thirty-one after a good load keep the menu states")
        << Numbered("left-", 31) << true << 0 << QStringList{"Error"};
  }
  void limitOfThirty() {
    QFETCH(Entries, entries);
    QFETCH(bool, loadedBefore);
    QFETCH(int, rows);
    QFETCH(QStringList, captions);
    TempFolder before;
    before.AddContestant("left-a.exe", "Ann");
    TempFolder folder;
    Fill(folder, entries);
    CupWindows cup;
    if (loadedBefore) cup.Load(before.Path());
    const QString statesBefore = MenuStates(cup.Main);
    // Drops the boxes of the first load, so that the captions compared below come from the second
    // one alone.
    cup.Dialogs.Messages.clear();
    cup.Load(folder.Path());

    QCOMPARE(cup.Dialogs.Captions(), captions);
    QCOMPARE(cup.Competitors.lvCompetitors->rowCount(), rows);
    // The folder changes even when the load fails, so it must not be taken as a sign that a roster
    // was loaded.
    QCOMPARE(cup.Competitors.Folder(), folder.Path());
    QCOMPARE(cup.Competitors.Roster().Count(), rows);
    if (captions.contains("Error")) {
      const auto& box = cup.Dialogs.Messages.back();
      QCOMPARE(box.Text, QString("Cannot have more than 30 participants in tournament!"));
      QCOMPARE(box.Icon, QMessageBox::Critical);
      QCOMPARE(box.Owner, &cup.Competitors);
      // Too many contestants leave no roster file, unlike a folder with none, where an empty file
      // is written (see `emptyFolder`).
      QVERIFY(!folder.Exists("COMPETITORS.CSV"));
      QVERIFY(!cup.Competitors.isVisible());
      QCOMPARE(cup.Main.StatusText(), QString(Initializing));
      QCOMPARE(MenuStates(cup.Main), statesBefore);
      for (int id = 1; id <= zolva::MaxContestants; ++id) QVERIFY(!cup.Competitors.Players()[id]);
      // Start may still be enabled, but there is nobody to play.
      cup.Main.mnuStartClick();
      // With no earlier load Start is disabled, and calling its handler directly does nothing.
      // After a good load it is still enabled, finds the roster empty and adds a second box.
      const QStringList boxes =
          loadedBefore ? QStringList{"Error", "Noone to compete!"} : QStringList{"Error"};
      QCOMPARE(cup.Dialogs.Captions(), boxes);
      QVERIFY(!folder.Exists("GAMES.LOG"));
      QVERIFY(!before.Exists("GAMES.LOG"));
      QCOMPARE(cup.Main.lvSchedule->rowCount(), 0);
    } else {
      // The last entry is also the last in byte order, both for thirty plain names and with the
      // refused program put in front, so its row has to carry id 30.
      QCOMPARE(RosterRows(cup).last(),
               QString("30|%1|Author 30").arg(QString::fromStdString(entries.back().Name)));
      QCOMPARE(MenuStates(cup.Main), QString("LSCR"));
    }
  }

  // After a good load, finding no contestants switches off Start and Results but leaves
  // Competitors enabled, hence "L-C-".
  void emptyFolder_data() {
    QTest::addColumn<bool>("loadedBefore");
    QTest::addColumn<QString>("states");
    QTest::newRow("first load") << false << "L---";
    QTest::newRow("after a good load") << true << "L-C-";
  }
  void emptyFolder() {
    QFETCH(bool, loadedBefore);
    QFETCH(QString, states);
    TempFolder before;
    before.AddContestant("left-a.exe", "Ann");
    TempFolder folder;
    folder.AddContestant("noinfo-a.exe");
    CupWindows cup;
    if (loadedBefore) {
      cup.Load(before.Path());
      // The results window is opened first so that the later check proves the load hid it, and not
      // just that it had never been shown.
      cup.Main.mnuShowResultsClick();
      QVERIFY(cup.Results.isVisible());
    }
    cup.Dialogs.Messages.clear();
    cup.Load(folder.Path());

    QCOMPARE(cup.Dialogs.Captions(), (QStringList{"Note", "Noone to compete!"}));
    const auto& box = cup.Dialogs.Messages.back();
    QCOMPARE(box.Text, QString("No programs to compete found!"));
    QCOMPARE(box.Icon, QMessageBox::Warning);
    QCOMPARE(box.Owner, &cup.Main);
    QVERIFY(folder.Exists("COMPETITORS.CSV"));
    // The file is created but holds no bytes, as there is not even a heading line to write.
    COMPARE_FILE(folder, "COMPETITORS.CSV", std::string());
    QCOMPARE(MenuStates(cup.Main), states);
    QCOMPARE(cup.Main.StatusText(), QString(Initializing));
    QVERIFY(!cup.Competitors.isVisible());
    QVERIFY(!cup.Results.isVisible());
    QCOMPARE(cup.Competitors.Roster().Count(), 0);
  }

  // The first three answers have to leave the earlier load untouched. "No path" is a pick holding
  // an empty string, which differs from a cancel, where there is no pick at all. The last two give
  // the same folder in two spellings.
  void pickerAnswers_data() {
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<bool>("loads");
    QTest::newRow("cancelled") << std::optional<QString>() << false;
    QTest::newRow("an item with no path") << std::optional<QString>(QString()) << false;
    QTest::newRow("a relative path") << std::optional<QString>(QString("some/folder")) << false;
    QTest::newRow("a folder without a trailing separator") << std::optional<QString>("") << true;
    QTest::newRow("a folder with a trailing separator") << std::optional<QString>("/") << true;
  }
  void pickerAnswers() {
    QFETCH(std::optional<QString>, answer);
    QFETCH(bool, loads);
    TempFolder before;
    before.AddContestant("left-a.exe", "Ann");
    TempFolder other;
    other.AddContestant("left-b.exe", "Bob");
    CupWindows cup;
    cup.Load(before.Path());
    const QString status = cup.Main.StatusText();
    if (loads) {
      // The test names only the separator; the folder is a real one.
      std::string path = other.Path();
      // `Path()` ends in a separator, so it is removed before the one under test is added:
      // "/tmp/x/" becomes "/tmp/x" or "/tmp/x/" again.
      path.pop_back();
      answer = QString::fromStdString(path) + *answer;
    }
    cup.Dialogs.Folders.push_back(answer);
    cup.Main.mnuLoadContestantsClick();

    if (loads) {
      // Both spellings end up with the trailing separator, so the folder keeps one form whatever
      // the picker returned.
      QCOMPARE(cup.Competitors.Folder(), other.Path());
      QCOMPARE(RosterRows(cup), QStringList{"1|left-b.exe|Bob"});
    } else {
      QCOMPARE(cup.Competitors.Folder(), before.Path());
      QCOMPARE(RosterRows(cup), QStringList{"1|left-a.exe|Ann"});
      // An unusable answer is dropped before the load starts, or the status would have changed to
      // the initializing text.
      QCOMPARE(cup.Main.StatusText(), status);
      QCOMPARE(MenuStates(cup.Main), QString("LSCR"));
    }
    QVERIFY(cup.Dialogs.Messages.empty());
  }

  // A folder where a file must be written makes a step fail for anyone; a read-only
  // folder does once root's override of file modes is dropped.
  void fileErrorsShowTheStandardBox_data() {
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("rows");
    // Written on a full disk: the referee's own failure, before any program runs.
    QTest::newRow("the question file cannot be written") << "" << false << EFBIG << QStringList{};
    // A directory with the roster's name cannot be opened for writing. By then both programs have
    // answered, so the list is full; in the other two cases the failure comes first and the list
    // stays empty.
    QTest::newRow("the roster file cannot be written")
        << "COMPETITORS.CSV" << false << EISDIR
        << QStringList{"1|left-a.exe|Ann", "2|left-b.exe|Bob"};
    QTest::newRow("a read-only folder") << "" << true << EACCES << QStringList{};
  }
  void fileErrorsShowTheStandardBox() {
    QFETCH(QString, blocked);
    QFETCH(bool, readOnly);
    QFETCH(int, error);
    QFETCH(QStringList, rows);
    // Root may write to a read-only folder, so the test gives up that right or skips the case when
    // it cannot.
    if (readOnly && !zolva::testing::DropFileOverrideRights())
      QSKIP("file modes cannot be made to bind");
    TempFolder folder;
    folder.AddContestant("left-a.exe", "Ann");
    folder.AddContestant("left-b.exe", "Bob");
    if (!blocked.isEmpty()) std::filesystem::create_directory(folder.File(blocked.toStdString()));
    // Done after the programs are added, since nothing can be created in the folder from here on.
    if (readOnly) ::chmod(folder.Path().c_str(), 0555);
    CupWindows cup;
    {
      // The limit has to end with this block, because the load of `next` further down must be able
      // to write its files again.
      std::optional<zolva::testing::FileSizeLimit> full;
      if (error == EFBIG) full.emplace(2);
      cup.Load(folder.Path());
    }

    QCOMPARE(cup.Dialogs.Messages.size(), std::size_t{1});
    const auto& box = cup.Dialogs.Messages[0];
    QCOMPARE(box.Caption, QString("Zolvadrop Tournament"));
    QCOMPARE(box.Icon, QMessageBox::Critical);
    QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.Text, SystemMessage(error));
    QCOMPARE(box.Owner, &cup.Main);
    QCOMPARE(RosterRows(cup), rows);
    QCOMPARE(cup.Main.StatusText(), QString(Initializing));
    QCOMPARE(MenuStates(cup.Main), QString("L---"));
    // Asks for a regular file and not just for the name, which does exist in one case: as the
    // directory that blocks it.
    QVERIFY(!std::filesystem::is_regular_file(folder.File("COMPETITORS.CSV")));

    // The program goes on: the next load works.
    TempFolder next;
    next.AddContestant("left-c.exe", "Cid");
    cup.Load(next.Path());
    QCOMPARE(RosterRows(cup), QStringList{"1|left-c.exe|Cid"});
    QCOMPARE(MenuStates(cup.Main), QString("LSCR"));
  }

  // The refused program's box holds the load halfway, and the hook uses that moment to look at the
  // windows and try both commands.
  void commandsWaitWhileALoadRuns() {
    TempFolder before;
    before.AddContestant("left-a.exe", "Ann");
    TempFolder folder;
    folder.AddContestant("left-a.exe", "Ann");
    folder.AddContestant("noinfo-b.exe");
    folder.AddContestant("seq-c.exe", "Cid");
    CupWindows cup;
    // This first load is what enables the two View items, so that "--CR" below shows the load
    // switching off Load and Start and nothing else.
    cup.Load(before.Path());
    QString statesDuring;
    QString statusDuring;
    QStringList rowsDuring;
    bool rosterShown = false;
    // The values are stored and checked after the load, because a failed QCOMPARE in the lambda
    // would only return from the lambda and let the test run on.
    cup.Dialogs.OnMessage = [&](const zolva::MessageRequest&) {
      statesDuring = MenuStates(cup.Main);
      statusDuring = cup.Main.StatusText();
      rowsDuring = RosterRows(cup);
      rosterShown = cup.Competitors.isVisible();
      // Neither command may start inside the load.
      cup.Dialogs.Folders.push_back(QString::fromStdString(before.Path()));
      cup.Main.mnuLoadContestantsClick();
      cup.Main.mnuStartClick();
    };
    cup.Load(folder.Path());

    QCOMPARE(statesDuring, QString("--CR"));
    QCOMPARE(statusDuring, QString(Initializing));
    // The list follows the roster as it grows; the refused row is gone again.
    QCOMPARE(rowsDuring, QStringList{"1|left-a.exe|Ann"});
    QVERIFY(rosterShown);
    // Two picks, one for each real load. The answer queued in the hook was never asked for, so the
    // inner command stopped before its dialog.
    QCOMPARE(cup.Dialogs.FolderOwners.size(), std::size_t{2});
    QCOMPARE(cup.Main.lvSchedule->rowCount(), 0);
    QCOMPARE(RosterRows(cup), (QStringList{"1|left-a.exe|Ann", "2|seq-c.exe|Cid"}));
    QCOMPARE(cup.Competitors.Folder(), folder.Path());
    QCOMPARE(MenuStates(cup.Main), QString("LSCR"));
  }

  // Quit only marks the program as ending while a load runs. seq-c.exe comes after the box where
  // Quit is given, yet it still gets its id and its line in the file.
  void quitDuringALoadLetsItFinish() {
    TempFolder folder;
    folder.AddContestant("left-a.exe", "Ann");
    folder.AddContestant("noinfo-b.exe");
    folder.AddContestant("seq-c.exe", "Cid");
    CupWindows cup;
    cup.Dialogs.OnMessage = [&](const zolva::MessageRequest&) { cup.Main.mnuQuitClick(); };
    cup.Load(folder.Path());
    QVERIFY(cup.Main.Terminated());
    QCOMPARE(RosterRows(cup), (QStringList{"1|left-a.exe|Ann", "2|seq-c.exe|Cid"}));
    COMPARE_FILE(folder, "COMPETITORS.CSV", std::string("1,Ann,left-a.exe\r\n2,Cid,seq-c.exe\r\n"));
  }

  // Closing either of the two side windows only hides it and does not end the program. `trigger()`
  // does nothing on a disabled action, so these calls also show that both items are enabled after
  // a load.
  void viewMenuShowsTheWindowsAgain() {
    TempFolder folder;
    folder.AddContestant("left-a.exe", "Ann");
    CupWindows cup;
    cup.Load(folder.Path());
    cup.Competitors.close();
    QVERIFY(!cup.Competitors.isVisible());
    QVERIFY(cup.Main.isVisible());
    cup.Main.mnuShowCompetitors->trigger();
    QVERIFY(cup.Competitors.isVisible());
    cup.Main.mnuShowResults->trigger();
    QVERIFY(cup.Results.isVisible());
    cup.Results.close();
    QVERIFY(!cup.Results.isVisible());
    QVERIFY(!cup.Main.Terminated());
    cup.Main.mnuShowResults->trigger();
    QVERIFY(cup.Results.isVisible());
  }

  // Closing this window, unlike the other two, has the same effect as the Quit command.
  void closingTheMainWindowQuits() {
    CupWindows cup;
    QVERIFY(!cup.Main.Terminated());
    cup.Main.close();
    QVERIFY(cup.Main.Terminated());
  }
};

QTEST_MAIN(CupLoadTest)
#include "tst_cupload.moc"
