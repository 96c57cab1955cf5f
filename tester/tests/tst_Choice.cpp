// The who-begins dialog shown for real: its keys, its buttons, its layout, and
// that it keeps the last choice.

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "TesterRig.h"
#include "zolva/ZolvaLang.h"

using namespace zolva;
using namespace zolva::testing;

namespace {

// The ways a person can leave the dialog. Perform turns each into real key, mouse or close events,
// so the dialog's own handling decides the result.
enum class Act {
  Enter,
  Escape,
  ClickOK,
  ClickCancel,
  PickProgramThenEnter,
  PickYouThenEnter,
  TabToCancelThenEnter,
  TabPastCancelThenEnter,
  Close
};

// A radio button takes clicks on its circle and its text only, not on the rest of its width.
QPoint IndicatorOf(const QRadioButton* button) { return QPoint(6, button->height() / 2); }

// Focus moves, and a focused button takes over Enter, only in the active window.
void TabFromOK(TfrmChoice& dialog, int times) {
  // Activation is granted by the window system some time after the request, so the keys must wait
  // for it. A timeout is only warned about here; the caller's comparison of the result decides
  // whether the test fails.
  dialog.activateWindow();
  if (!QTest::qWaitForWindowActive(&dialog)) qWarning("the dialog did not become active");
  // One Tab from OK reaches Cancel and a second reaches chkYou, the order that layout() checks. On
  // the radio button Enter falls back to the default button.
  for (int i = 0; i < times; ++i) QTest::keyClick(&dialog, Qt::Key_Tab);
}

void Perform(TfrmChoice& dialog, Act act) {
  switch (act) {
    case Act::Enter:
      QTest::keyClick(&dialog, Qt::Key_Return);
      break;
    case Act::Escape:
      QTest::keyClick(&dialog, Qt::Key_Escape);
      break;
    case Act::ClickOK:
      QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
      break;
    case Act::ClickCancel:
      QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
      break;
    case Act::PickProgramThenEnter:
      // The click goes to the circle because the default position, the middle of the widget, may
      // lie beside the text and pick nothing.
      QTest::mouseClick(dialog.chkProg, Qt::LeftButton, {}, IndicatorOf(dialog.chkProg));
      QTest::keyClick(&dialog, Qt::Key_Return);
      break;
    case Act::PickYouThenEnter:
      QTest::mouseClick(dialog.chkYou, Qt::LeftButton, {}, IndicatorOf(dialog.chkYou));
      QTest::keyClick(&dialog, Qt::Key_Return);
      break;
    case Act::TabToCancelThenEnter:
      TabFromOK(dialog, 1);
      QTest::keyClick(&dialog, Qt::Key_Return);
      break;
    case Act::TabPastCancelThenEnter:
      TabFromOK(dialog, 2);
      QTest::keyClick(&dialog, Qt::Key_Return);
      break;
    case Act::Close:
      // No button is involved here, so the result has to come from the dialog's handling of a
      // plain close.
      dialog.close();
      break;
  }
}

// Shows the dialog modally and acts on it once it is up.
int ShowAndAct(TfrmChoice& dialog, Act act) {
  bool wasVisible = false;
  // ShowModal blocks until the dialog is answered, so the action is queued first and runs from the
  // modal event loop. Queued after the call, it would never get to answer the dialog.
  QTimer::singleShot(0, &dialog, [&] {
    // Visibility is noted before the action, since afterwards the dialog may already be hidden.
    wasVisible = dialog.isVisible();
    Perform(dialog, act);
  });
  const int result = dialog.ShowModal();
  if (!wasVisible) qWarning("the dialog was not on screen when it was answered");
  return result;
}

}  // namespace

// Apart from the last test, these use TfrmChoice on a plain owner widget. ScriptedChoice would not
// do, as its ShowModal returns a queued number without showing anything.
class ChoiceTest : public QObject {
  Q_OBJECT

 private slots:
  // No TesterRig is built in this class, so nothing else fills the text table that the dialogs
  // need before they are made.
  void initTestCase() { FillTextTable(); }
  void answers_data();
  void answers();
  void keepsLastChoice();
  void layout();
  void centredOnOwnerWhenStartingAGame();
};

// `youChecked` is the state after the dialog has closed. Leaving with Cancel does not count as
// picking the program, so those rows still expect chkYou.
void ChoiceTest::answers_data() {
  QTest::addColumn<Act>("act");
  QTest::addColumn<int>("result");
  QTest::addColumn<bool>("youChecked");
  QTest::newRow("Enter presses the default OK: you begin")
      << Act::Enter << TfrmChoice::ResultYes << true;
  QTest::newRow("OK clicked") << Act::ClickOK << TfrmChoice::ResultYes << true;
  QTest::newRow("the program chosen, then Enter")
      << Act::PickProgramThenEnter << TfrmChoice::ResultNo << false;
  QTest::newRow("Esc cancels") << Act::Escape << TfrmChoice::ResultCancel << true;
  QTest::newRow("Cancel clicked") << Act::ClickCancel << TfrmChoice::ResultCancel << true;
  QTest::newRow("Enter on the focused Cancel cancels")
      << Act::TabToCancelThenEnter << TfrmChoice::ResultCancel << true;
  QTest::newRow("focus past Cancel: Enter presses OK again")
      << Act::TabPastCancelThenEnter << TfrmChoice::ResultYes << true;
  QTest::newRow("closed another way counts as Cancel")
      << Act::Close << TfrmChoice::ResultCancel << true;
}

void ChoiceTest::answers() {
  QFETCH(Act, act);
  QFETCH(int, result);
  QFETCH(bool, youChecked);

  QWidget owner;
  owner.resize(300, 300);
  owner.show();
  TfrmChoice dialog(&owner);
  // Each row has a new dialog, so the expected state starts from the default and not from the row
  // before.
  QVERIFY(dialog.chkYou->isChecked());
  QCOMPARE(ShowAndAct(dialog, act), result);
  QCOMPARE(dialog.chkYou->isChecked(), youChecked);
  // The two buttons must be opposites: exactly one of them is checked after every way out.
  QCOMPARE(dialog.chkProg->isChecked(), !youChecked);
}

void ChoiceTest::keepsLastChoice() {
  // `youCheckedBefore` is tested before the step acts, so it checks what the previous step left
  // behind. Step 0 picks the program; step 1 therefore expects false, and its plain Enter gives
  // ResultNo.
  struct Step {
    Act act;
    bool youCheckedBefore;
    int result;
  };
  // The choice is kept whether the dialog was left with OK or with Cancel.
  const Step steps[] = {
      {Act::PickProgramThenEnter, true, TfrmChoice::ResultNo},
      {Act::Enter, false, TfrmChoice::ResultNo},
      {Act::Escape, false, TfrmChoice::ResultCancel},
      {Act::PickYouThenEnter, false, TfrmChoice::ResultYes},
      {Act::Escape, true, TfrmChoice::ResultCancel},
      {Act::Enter, true, TfrmChoice::ResultYes},
      // Left with Enter on Cancel: OK is the default again at the next showing.
      {Act::TabToCancelThenEnter, true, TfrmChoice::ResultCancel},
      {Act::Enter, true, TfrmChoice::ResultYes},
  };
  QWidget owner;
  owner.show();
  // One dialog serves all the steps. Made inside the loop, it would start from the default each
  // time and the test would prove nothing about keeping the choice.
  TfrmChoice dialog(&owner);
  int index = 0;
  for (const Step& step : steps) {
    // The index, counted from 0, tells which step failed, as the loop gives the same source line
    // for all of them.
    QVERIFY2(dialog.chkYou->isChecked() == step.youCheckedBefore,
             qPrintable(QString::number(index)));
    QCOMPARE(ShowAndAct(dialog, step.act), step.result);
    ++index;
  }
}

void ChoiceTest::layout() {
  QWidget owner;
  TfrmChoice dialog(&owner);
  QCOMPARE(dialog.size(), QSize(168, 96));
  // Equal minimum and maximum sizes mean that the person cannot resize the dialog.
  QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Who begins?"));
  QCOMPARE(dialog.lblQ->geometry(), QRect(16, 8, 144, 13));
  QCOMPARE(dialog.chkYou->geometry(), QRect(32, 24, 89, 17));
  QCOMPARE(dialog.chkProg->geometry(), QRect(32, 40, 113, 17));
  QCOMPARE(dialog.btnOK->geometry(), QRect(16, 64, 65, 25));
  QCOMPARE(dialog.btnCancel->geometry(), QRect(88, 64, 65, 25));
  QVERIFY(dialog.btnOK->isDefault());
  QCOMPARE(dialog.font().pixelSize(), 11);
  const Qt::WindowFlags flags = dialog.windowFlags();
  // The mask is nonzero if even one of these hints is set, so this demands that all of them are
  // absent.
  QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint |
                     Qt::WindowContextHelpButtonHint)));
  // TabFromOK counts its key presses by this order; a change here changes what the two Tab rows of
  // answers() do.
  QCOMPARE(dialog.btnOK->nextInFocusChain(), dialog.btnCancel);
  QCOMPARE(dialog.btnCancel->nextInFocusChain(), dialog.chkYou);
  QCOMPARE(dialog.chkYou->nextInFocusChain(), dialog.chkProg);
}

// The real dialog is attached to a real window here, because the rig's scripted one has no
// position to measure.
void ChoiceTest::centredOnOwnerWhenStartingAGame() {
  TempFolder folder;
  ScriptedDialogs dialogs;
  TfrmZolvadrop window(dialogs);
  window.show();
  auto* dialog = new TfrmChoice(&window);
  window.AttachChoice(dialog);
  dialogs.Files.push_back(QString::fromStdString(folder.AddContestant("left.exe")));
  dialogs.Answers.push_back(QMessageBox::Yes);
  window.mnuChooseClick();

  QPoint centre;
  // The position is taken while the dialog is up, and Enter then lets mnuNewClick return. The
  // timer must be set before that call, which blocks in the modal loop.
  QTimer::singleShot(0, dialog, [&] {
    centre = dialog->frameGeometry().center();
    QTest::keyClick(dialog, Qt::Key_Return);
  });
  window.mnuNewClick();

  // Enter pressed the default OK with chkYou checked, so the person is player 1 and the board
  // waits for a column.
  QCOMPARE(window.HumanSide, std::uint8_t{1});
  QVERIFY(window.BoardView->Waiting);
  // Within the few pixels by which the window frames differ.
  QVERIFY((centre - window.frameGeometry().center()).manhattanLength() <= 8);
}

QTEST_MAIN(ChoiceTest)
#include "tst_Choice.moc"
