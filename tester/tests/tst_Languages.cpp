// Captions bound by tag in all four languages, the language switch, the Help
// and About boxes, and the shortcuts.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "TesterRig.h"
#include "zolva/Version.h"
#include "zolva/ZolvaLang.h"

using namespace zolva;
using namespace zolva::testing;

namespace {

// Drives the tester's window through its menu items and compares what it shows with captions
// written out here. A language number from 0 to 3 is the common key: it indexes the expected
// captions, the item names and the list of language actions, so the three must keep one order. A
// test builds its own TesterRig, triggers language items or commands, then reads the widgets and
// the messages recorded by the rig's dialogs. The table is filled by position, so a field moved in
// this struct pairs captions with the wrong widgets without an error from the compiler.
struct Captions {
  const char* Menu;
  const char* NewGame;
  const char* Choose;
  const char* Language;
  const char* Quit;
  const char* Help;
  const char* About;
  const char* ProgramLabel;
  const char* AuthorLabel;
  const char* NoAuthor;
  const char* NoProgram;
  const char* HelpText;
  const char* HelpCaption;
  const char* AboutFirstLine;
  const char* AboutCaption;
  const char* NeedProgram;
  const char* YourTurn;
  const char* ChoiceCaption;
  const char* ChoiceQuestion;
  const char* ChoiceYou;
  const char* ChoiceProgram;
};

// Written out here rather than read from the table, so a wrong table shows.
const Captions Expected[LanguageCount] = {
    {"&Menu",
     "&New Game",
     "&Choose program...",
     "&Language",
     "&Quit",
     "&Help",
     "&About",
     "Program:",
     "Author:",
     "not available",
     "not specified",
     "Sorry, no help now.",
     "Help",
     "Zolvadrop algorithm tester.",
     "About",
     "You must specify the EXE file that implements the algorithm at first.",
     "Your turn",
     "Who begins?",
     "Who makes the first move:",
     "&You",
     "The &program"},
    {"&Menüü",
     "&Uus mäng",
     "Vali &programm...",
     "&Keel",
     "&Välju",
     "&Abi",
     "A&bout",
     "Programm:",
     "Autor:",
     "n/a",
     "n/a",
     "Kas ei ole kõik niisama selge?",
     "Abi",
     "Zolvadropi algoritmi tester.",
     "About",
     "Alguses pead valima EXE faili, mis mängib Zolvadropi.",
     "Sinu käik",
     "Kes?",
     "Kes alustab:",
     "&Sina",
     "&Programm"},
    {"&Menyu",
     "&Novaya igra",
     "Vybrat &programmu...",
     "&Yazyk",
     "&Vyhod",
     "&Pomosh",
     "&O programme",
     "Programma:",
     "Avtor:",
     "ne ukazan",
     "ne ukazana",
     "A po-moemu i tak vsyo ponyatno.",
     "Pomosh",
     "Proveryalshik algoritma Zolvadrop.",
     "O programme",
     "Pered tem kak igrat ty dolzhen ukazat EXE fail programmy s algoritmom Zolvadrop",
     "Tvoi hod",
     "Kto nachnet?",
     "Kto delayet pervyi hod:",
     "&Ty",
     "&Programma"},
    {"&Меню",
     "&Новая игра",
     "Выбор &программы...",
     "&Язык",
     "&Выход",
     "&Помощь",
     "&О программе",
     "Прога:",
     "Автор:",
     "не указан",
     "не указана",
     "А по-моему и так всё ясно.",
     "Помощь",
     "Проверяльщик алгоритмов игры в Золвадроп.",
     "О программе",
     "Укажите пожалуйста EXE-файл, в котором записан алгоритм игры.",
     "Ваш ход",
     "Кто первый?",
     "Кто начинает игру:",
     "&Вы",
     "&Программа"},
};

// These texts stay the same whichever language is in force, so captions() expects them unchanged
// after a switch. They also serve as row names in the test output.
const char* const LanguageItems[LanguageCount] = {"&English", "Ee&sti", "&Russkii (translit)",
                                                  "&Русский"};

// The position in the list is the language number, so index 1 must give the Estonian item. A
// different order here would make the tests switch to one language and expect the captions of
// another.
QList<QAction*> LanguageActions(const TfrmZolvadrop& window) {
  return {window.mnuEng, window.mnuEst, window.mnuRut, window.mnuRus};
}

// Shared by the tests that run once per language. The column name must match the variable in their
// QFETCH(int, language), since Qt Test looks the value up by that name at run time.
void AddLanguageRows() {
  QTest::addColumn<int>("language");
  for (int language = 0; language < LanguageCount; ++language)
    QTest::newRow(LanguageItems[language]) << language;
}

}  // namespace

// Qt Test runs the private slots as tests and calls the one ending in _data first, to fill the
// rows for its namesake. No rig is shared between the tests, so none depends on a window left
// behind by another.
class LanguagesTest : public QObject {
  Q_OBJECT

 private slots:
  void startsInEnglish();
  void captions_data() { AddLanguageRows(); }
  void captions();
  void boxesFollowTheLanguage_data() { AddLanguageRows(); }
  void boxesFollowTheLanguage();
  void sameLanguageAgainEmptiesStatus();
  void switchDuringPersonsTurn();
  void chosenProgramSurvivesSwitch();
  void shortcuts_data();
  void shortcuts();
  void layout();
  void sizeIsFixed_data() { AddLanguageRows(); }
  void sizeIsFixed();
  void statusLineDrawnNavy();
};

// Looks at a fresh window before a language item is triggered. The hint in the status line belongs
// to this state alone: a switch empties it, even a switch to English, as
// sameLanguageAgainEmptiesStatus shows.
void LanguagesTest::startsInEnglish() {
  TesterRig rig;
  TfrmZolvadrop& w = rig.Window;
  QCOMPARE(CurrentLanguage, 0);
  QCOMPARE(w.Menu1->title(), QStringLiteral("&Menu"));
  QCOMPARE(w.Help1->title(), QStringLiteral("&Help"));
  QCOMPARE(w.mnuHelp->text(), QStringLiteral("&Help"));
  QCOMPARE(w.Label1->text(), QStringLiteral("Program:"));
  QCOMPARE(w.Label2->text(), QStringLiteral("Author:"));
  QCOMPARE(w.lblProg->text(), QStringLiteral("not specified"));
  QCOMPARE(w.lblAuthor->text(), QStringLiteral("not available"));
  QCOMPARE(w.lblStatus->text(), QStringLiteral("Click 'New Game' to begin..."));
  const QList<QAction*> items = LanguageActions(w);
  // Checks the unticked items as well as the ticked one, so two ticks at once would fail.
  for (int language = 0; language < LanguageCount; ++language)
    QCOMPARE(items[language]->isChecked(), language == 0);
}

void LanguagesTest::captions() {
  QFETCH(int, language);
  const Captions& expected = Expected[language];

  TesterRig rig;
  TfrmZolvadrop& w = rig.Window;
  const QList<QAction*> items = LanguageActions(w);
  // The window starts in English, so without this detour the English row would pass even if its
  // captions were not applied by a switch. The remainder wraps the last language round: for 3 it
  // gives (3 + 1) % 4 = 0, so Russian is entered from English.
  items[(language + 1) % LanguageCount]->trigger();  // switching from elsewhere
  items[language]->trigger();

  QCOMPARE(CurrentLanguage, language);
  // Some captions are expected in two places: New Game and Quit on a menu item and a button, Help
  // on a menu and its item. The program and author labels show their placeholders because no
  // program has been chosen in this rig.
  const QList<QPair<QString, QString>> shown = {
      {w.Menu1->title(), expected.Menu},
      {w.mnuNew->text(), expected.NewGame},
      {w.mnuChoose->text(), expected.Choose},
      {w.Language1->title(), expected.Language},
      {w.mnuQuit->text(), expected.Quit},
      {w.Help1->title(), expected.Help},
      {w.mnuHelp->text(), expected.Help},
      {w.mnuAbout->text(), expected.About},
      {w.Label1->text(), expected.ProgramLabel},
      {w.Label2->text(), expected.AuthorLabel},
      {w.btnNewGame->text(), expected.NewGame},
      {w.btnClose->text(), expected.Quit},
      {w.lblProg->text(), expected.NoProgram},
      {w.lblAuthor->text(), expected.NoAuthor},
      {rig.Choice->windowTitle(), expected.ChoiceCaption},
      {rig.Choice->lblQ->text(), expected.ChoiceQuestion},
      {rig.Choice->chkYou->text(), expected.ChoiceYou},
      {rig.Choice->chkProg->text(), expected.ChoiceProgram},
  };
  // QCOMPARE leaves the test at the first mismatch. Its message gives the two texts but not the
  // widget, which has to be found from the wanted caption.
  for (const auto& [actual, wanted] : shown) QCOMPARE(actual, wanted);

  // What is never translated.
  QCOMPARE(w.windowTitle(), QStringLiteral("Zolvadrop"));
  QCOMPARE(rig.Choice->btnOK->text(), QStringLiteral("OK"));
  QCOMPARE(rig.Choice->btnCancel->text(), QStringLiteral("&Cancel"));
  QCOMPARE(w.OD.Title, QStringLiteral("Choose program"));
  for (int other = 0; other < LanguageCount; ++other) {
    QCOMPARE(items[other]->text(), QString::fromUtf8(LanguageItems[other]));
    // The item left by the detour above must have lost its tick.
    QCOMPARE(items[other]->isChecked(), other == language);
  }
  // The opening hint is not translated on a switch but removed.
  QCOMPARE(w.lblStatus->text(), QString());
}

// Calls the three commands directly, without the menu, so that the recorded messages come in a
// known order: Help, About, then the demand for a program.
void LanguagesTest::boxesFollowTheLanguage() {
  QFETCH(int, language);
  const Captions& expected = Expected[language];

  TesterRig rig;
  LanguageActions(rig.Window)[language]->trigger();
  rig.Window.mnuHelpClick();
  rig.Window.mnuAboutClick();
  rig.Window.mnuNewClick();  // no program chosen yet

  // The count comes before the indexing below, because a failed QCOMPARE returns and so keeps the
  // test from reading past the end. It also shows that New Game put up no further message.
  QCOMPARE(rig.Dialogs.Messages.size(), std::size_t{3});
  QCOMPARE(Describe(rig.Dialogs.Messages[0]), InfoBox(expected.HelpCaption, expected.HelpText));
  const MessageRequest& about = rig.Dialogs.Messages[1];
  QCOMPARE(about.Caption, QString::fromUtf8(expected.AboutCaption));
  QCOMPARE(about.Icon, QMessageBox::Information);
  const QStringList aboutLines = about.Text.split(QLatin1Char('\n'));
  // The About text is one translated line and one line with the version, so a line break lost or
  // added in a translation fails here.
  QCOMPARE(aboutLines.size(), 2);
  QCOMPARE(aboutLines[0], QString::fromUtf8(expected.AboutFirstLine));
  // The space before and the comma after make the version match as a whole; a longer number that
  // merely starts or ends with it would not pass.
  QVERIFY(aboutLines[1].contains(QStringLiteral(" %1,").arg(zolva::KitVersion())));
  QCOMPARE(rig.Dialogs.Messages[2].Text, QString::fromUtf8(expected.NeedProgram));
}

// Choosing the language already in force still counts as a switch: the status line is emptied. A
// checkable action on its own would lose its tick when triggered again, hence the check that the
// tick stays.
void LanguagesTest::sameLanguageAgainEmptiesStatus() {
  TesterRig rig;
  rig.Window.mnuEng->trigger();
  QVERIFY(rig.Window.mnuEng->isChecked());
  QCOMPARE(rig.Window.lblStatus->text(), QString());
  QCOMPARE(rig.Window.Menu1->title(), QStringLiteral("&Menu"));
}

// A switch in the middle of a game may empty the status line but must not end the person's turn.
void LanguagesTest::switchDuringPersonsTurn() {
  TesterRig rig;
  rig.ChooseContestant("left.exe");
  rig.StartGame(TfrmChoice::ResultYes);
  rig.Window.mnuEst->trigger();

  QCOMPARE(rig.Window.lblStatus->text(), QString());
  // The board must still be waiting, or the click below would not count as a move.
  QVERIFY(rig.Window.BoardView->Waiting);
  rig.ClickColumn(4);
  // One digit stands for one column: the person's 1 is in column 4, where the click was, and the
  // program's 2 in column 0.
  QCOMPARE(Row(rig.Window.GameBoard, 5), std::string("200010"));
  // The prompt comes back with the next turn, now in Estonian, which is index 1.
  QCOMPARE(rig.Window.lblStatus->text(), QString::fromUtf8(Expected[1].YourTurn));
}

// One window goes through the four languages in turn. Real names must not be replaced by the
// translated placeholders, and the ampersands must come through neither doubled nor dropped.
void LanguagesTest::chosenProgramSurvivesSwitch() {
  TesterRig rig;
  rig.ChooseContestant("left&co.exe", "Tom & Jerry");
  for (QAction* item : LanguageActions(rig.Window)) {
    item->trigger();
    QCOMPARE(rig.Window.lblProg->text(), QStringLiteral("left&co.exe"));
    QCOMPARE(rig.Window.lblAuthor->text(), QStringLiteral("Tom & Jerry"));
  }
}

// Crosses five key sequences with four languages, 20 rows in all. The keys are the same in each
// language, although the letters marked in the captions differ.
void LanguagesTest::shortcuts_data() {
  QTest::addColumn<int>("language");
  QTest::addColumn<QKeySequence>("keys");
  const QList<QPair<const char*, QKeySequence>> keys = {
      {"Ctrl+N", QKeySequence(Qt::CTRL | Qt::Key_N)},
      {"Ctrl+C", QKeySequence(Qt::CTRL | Qt::Key_C)},
      {"Ctrl+Q", QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {"F1", QKeySequence(Qt::Key_F1)},
      {"F12", QKeySequence(Qt::Key_F12)}};
  for (int language = 0; language < LanguageCount; ++language)
    for (const auto& [name, sequence] : keys)
      QTest::addRow("%s in %s", name, LanguageItems[language]) << language << sequence;
}

void LanguagesTest::shortcuts() {
  QFETCH(int, language);
  QFETCH(QKeySequence, keys);
  const Captions& expected = Expected[language];

  TesterRig rig;
  LanguageActions(rig.Window)[language]->trigger();
  // Shortcuts are delivered to the active window, so keys sent before this wait ends could be
  // lost.
  QVERIFY(QTest::qWaitForWindowActive(&rig.Window));
  QTest::keySequence(&rig.Window, keys);

  const QStringList texts = rig.Dialogs.Texts();
  // A sequence can hold several combinations; those in the table have one, so the first identifies
  // the row.
  const QKeyCombination key = keys[0];
  if (key == QKeyCombination(Qt::CTRL | Qt::Key_N)) {
    // value(0) gives an empty string on an empty list, so a missing message fails the comparison
    // instead of reading out of range. Without a program, New Game first says so and then opens
    // the file dialog, hence the one request.
    QCOMPARE(texts.value(0), QString::fromUtf8(expected.NeedProgram));
    QCOMPARE(rig.Dialogs.FileRequests.size(), std::size_t{1});
  } else if (key == QKeyCombination(Qt::CTRL | Qt::Key_C)) {
    // Choose program goes straight to the file dialog, with no message before it.
    QVERIFY(texts.isEmpty());
    QCOMPARE(rig.Dialogs.FileRequests.size(), std::size_t{1});
  } else if (key == QKeyCombination(Qt::CTRL | Qt::Key_Q)) {
    QVERIFY(!rig.Window.isVisible());
  } else if (key == QKeyCombination(Qt::Key_F1)) {
    QCOMPARE(texts, QStringList{QString::fromUtf8(expected.HelpText)});
  } else {
    // What remains is F12. The beginning of the text is enough here, as the version line is
    // covered by boxesFollowTheLanguage.
    QCOMPARE(texts.size(), 1);
    QVERIFY(texts[0].startsWith(QString::fromUtf8(expected.AboutFirstLine)));
  }
}

void LanguagesTest::layout() {
  TesterRig rig;
  TfrmZolvadrop& w = rig.Window;
  // Positions are in pixels within the parent. The board ends at y = 225 and the first label
  // starts at 232; the Close button ends at x = 110 + 97 = 207, inside the board's width of 210.
  QCOMPARE(w.BoardView->geometry(), QRect(0, 0, 210, 225));
  QCOMPARE(w.btnNewGame->geometry(), QRect(4, 288, 97, 33));
  QCOMPARE(w.btnClose->geometry(), QRect(110, 288, 97, 33));
  QCOMPARE(w.Label1->pos(), QPoint(8, 232));
  QCOMPARE(w.Label2->pos(), QPoint(8, 248));
  QCOMPARE(w.lblProg->pos(), QPoint(66, 232));
  QCOMPARE(w.lblAuthor->pos(), QPoint(66, 248));
  QCOMPARE(w.lblStatus->pos(), QPoint(16, 267));
  QVERIFY(w.lblProg->font().bold());
  QVERIFY(w.lblStatus->font().bold());
  QCOMPARE(w.lblStatus->palette().color(QPalette::WindowText), QColor(0, 0, 128));
  // pixelSize() gives -1 for a font set in points, so this also requires a size given in pixels.
  QCOMPARE(w.font().pixelSize(), 11);
  QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
  QCOMPARE(w.btnNewGame->iconSize(), QSize(18, 18));
  QVERIFY(!w.btnNewGame->icon().isNull());
  QVERIFY(!w.windowIcon().isNull());
  // Tab from the last button must lead back to the first.
  QCOMPARE(w.btnClose->nextInFocusChain(), w.btnNewGame);
  // The separators sit where the menu has them.
  // Check program follows Choose program, before the Language submenu.
  QCOMPARE(w.Menu1->actions().indexOf(w.mnuCheck), 2);
  // indexOf gives -1 for an action that is not in the menu, so these lines prove both that the
  // item is there and where.
  QCOMPARE(w.Menu1->actions().indexOf(w.mnuSandbox), 3);
  QCOMPARE(w.Menu1->actions().indexOf(w.N1), 5);
  QVERIFY(w.N1->isSeparator());
  QCOMPARE(w.Help1->actions().indexOf(w.N2), 1);
}

// Nothing in the window follows a change of size, so the window takes none: not from the
// person, and not past what a long line needs.
void LanguagesTest::sizeIsFixed() {
  QFETCH(int, language);
  TesterRig rig;
  TfrmZolvadrop& w = rig.Window;
  LanguageActions(w)[language]->trigger();
  // The long names come after the switch and before the window is shown, so the size measured
  // below is the one with the longest labels in place.
  rig.ChooseContestant("a-program-with-a-rather-long-file-name-indeed.exe",
                       "An author whose name is long too");
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  const QSize size = w.size();
  // Equal minimum and maximum sizes are what makes a window fixed; the two resize calls then
  // confirm that neither a larger nor a smaller request gets through.
  QCOMPARE(w.minimumSize(), size);
  QCOMPARE(w.maximumSize(), size);
  w.resize(size * 2);
  QCOMPARE(w.size(), size);
  w.resize(size / 2);
  QCOMPARE(w.size(), size);
  const QRect client = w.centralWidget()->rect();
  // contains() needs the whole rectangle inside, so a label that grew past the edge with its long
  // text fails, and the message names the widget.
  for (const QWidget* part : std::initializer_list<const QWidget*>{
           w.BoardView, w.btnNewGame, w.btnClose, w.Label1, w.Label2, w.lblProg, w.lblAuthor,
           w.lblStatus})
    QVERIFY2(client.contains(part->geometry()), qPrintable(part->objectName()));
}

// Reads the drawn pixels, since a palette can be right while the text is painted in another
// colour. The rig is left untouched because a language switch would empty the line and leave
// nothing to measure.
void LanguagesTest::statusLineDrawnNavy() {
  TesterRig rig;
  const QImage shown = rig.Window.grab().toImage();
  // The label's geometry is relative to the central widget, but the picture covers the whole
  // window with its menu bar, so the rectangle has to be shifted by the central widget's offset.
  const QRect line = rig.Window.lblStatus->geometry().translated(
      rig.Window.centralWidget()->mapTo(&rig.Window, QPoint(0, 0)));
  // The darkest pixels of the text are its colour; anti-aliased edges only lighten it.
  int navy = 0, black = 0;
  // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
  // both loops.
  for (int y = line.top(); y <= line.bottom(); ++y)
    for (int x = line.left(); x <= line.right(); ++x) {
      const QColor pixel = shown.pixelColor(x, y);
      navy += pixel == QColor(0, 0, 128);
      // Navy is not counted as black: its blue is 128, above the limit of 64.
      black += pixel.blue() < 64 && pixel.red() < 64 && pixel.green() < 64;
    }
  QVERIFY2(navy > 10, qPrintable(QStringLiteral("%1 navy pixels").arg(navy)));
  QCOMPARE(black, 0);
}

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(LanguagesTest)
#include "tst_Languages.moc"
