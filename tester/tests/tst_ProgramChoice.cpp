// The Choose program command: the open-file dialog, the confirmation, the info
// query, the previous program restored on failure, and the information lines.

#include <QAction>
#include <QTest>
#include <filesystem>

#include "FileSizeLimit.h"
#include "TesterRig.h"
#include "zolva/ZolvaLang.h"

using namespace zolva;
using namespace zolva::testing;

namespace {

// Runs the command that chooses a contestant program and checks each outcome by what is left
// behind: the recorded messages, the runner's program path, the labels and the board's lock.
// Control passes from the file dialog to a confirmation, then to a query that asks the program for
// its author, and ends with the new program in force or the former one put back. Files and answers
// are queued in the rig's dialogs before the command starts, in the order they will be asked for.
// Hooks called during a dialog or a wait observe states that are gone when the command returns.
const QString WrongFile = Describe(
    MessageRequest{nullptr, "Most probably you selected a wrong file. Please, select another one.",
                   "Wrong file", QMessageBox::Warning, QMessageBox::Ok});

// Takes the bare file name, without its folder and with ampersands as they are, because that is
// how the question is expected to show it.
QString Confirmation(const QString& name) {
  return Describe(MessageRequest{
      nullptr, "Are you sure that file " + name + " contains your Zolvadrop algorithm?", "Sure?",
      QMessageBox::Question, QMessageBox::Yes | QMessageBox::No});
}

// How failedQueryWithNoneBefore prepares the file: Fixture puts a contestant program in the
// folder, NotExecutable writes a plain text file, and Missing leaves the path with nothing behind
// it.
enum class Failing { Fixture, NotExecutable, Missing };

}  // namespace

// The tests work on a rig and folder of their own, so a program chosen in one is not the previous
// program of the next. Slots ending in _data fill the rows for their namesakes.
class ProgramChoiceTest : public QObject {
  Q_OBJECT

 private slots:
  void openFileDialogSettings_data();
  void openFileDialogSettings();
  void cancelledOrDeclinedChangesNothing_data();
  void cancelledOrDeclinedChangesNothing();
  void acceptedProgramShown_data();
  void acceptedProgramShown();
  void emptyAuthorLineIsAccepted();
  void failedQueryWithNoneBefore_data();
  void failedQueryWithNoneBefore();
  void failedQueryRestoresPrevious();
  void refusedWindowsProgramWarningSaysWhy();
  void previousProgramGoneAfterFailure();
  void labelsDuringQuery();
  void exchangeFileErrorKeepsPrevious();
  void choosingDuringAGameAsksFirst_data();
  void choosingDuringAGameAsksFirst();
  void closeDuringQuery_data();
  void closeDuringQuery();
};

void ProgramChoiceTest::openFileDialogSettings_data() {
  QTest::addColumn<int>("language");
  for (int language = 0; language < LanguageCount; ++language)
    QTest::newRow(qPrintable(QStringLiteral("language %1").arg(language))) << language;
}

// The dialog's title and filter are expected in English whichever language is in force.
void ProgramChoiceTest::openFileDialogSettings() {
  QFETCH(int, language);

  TesterRig rig;
  const QList<QAction*> items{rig.Window.mnuEng, rig.Window.mnuEst, rig.Window.mnuRut,
                              rig.Window.mnuRus};
  items[language]->trigger();
  const std::string path = rig.Folder.AddContestant("left.exe");
  rig.Dialogs.Files.push_back(QString::fromStdString(path));
  // One file and one answer are queued for two clicks. The first click takes the file and is
  // declined; the second is made for its request alone, which shows where the dialog opens.
  rig.Dialogs.Answers.push_back(QMessageBox::No);
  rig.Window.mnuChooseClick();
  rig.Window.mnuChooseClick();

  QCOMPARE(rig.Dialogs.FileRequests.size(), std::size_t{2});
  for (const OpenFileRequest& request : rig.Dialogs.FileRequests) {
    QCOMPARE(request.Owner, &rig.Window);
    QCOMPARE(request.Title, QStringLiteral("Choose program"));
    QCOMPARE(request.Filter, QStringLiteral("Executables (*.exe)"));
    QCOMPARE(request.DefaultSuffix, QStringLiteral("exe"));
  }
  // Nothing has been chosen yet, so the first request carries no starting path.
  QVERIFY(rig.Dialogs.FileRequests[0].StartPath.isEmpty());
  // The dialog opens again on the file chosen last, even one that was declined.
  QCOMPARE(rig.Dialogs.FileRequests[1].StartPath, QString::fromStdString(path));
}

void ProgramChoiceTest::cancelledOrDeclinedChangesNothing_data() {
  QTest::addColumn<bool>("fileChosen");
  QTest::newRow("the open-file dialog cancelled") << false;
  QTest::newRow("the question answered No") << true;
}

// Both ways of backing out must leave the window as it was at the start, with no program in force
// and the opening hint still in the status line.
void ProgramChoiceTest::cancelledOrDeclinedChangesNothing() {
  QFETCH(bool, fileChosen);

  TesterRig rig;
  const std::string path = rig.Folder.AddContestant("left.exe");
  bool lockedInDialog = false;
  // The lock exists while the dialog is open and is gone once the command returns, so it has to be
  // read from inside the dialog's hook.
  rig.Dialogs.OnChooseFile = [&](const OpenFileRequest&) {
    lockedInDialog = rig.Window.BoardView->Locked;
  };
  // With nothing queued, the file dialog stands for one that was cancelled.
  if (fileChosen) {
    rig.Dialogs.Files.push_back(QString::fromStdString(path));
    rig.Dialogs.Answers.push_back(QMessageBox::No);
  }
  rig.Window.mnuChooseClick();

  QVERIFY(lockedInDialog);
  QVERIFY(!rig.Window.BoardView->Locked);
  // A cancelled dialog leads to no question at all; a declined one leads to the confirmation and
  // nothing after it.
  QCOMPARE(Describe(rig.Dialogs.Messages),
           fileChosen ? QStringList{Confirmation("left.exe")} : QStringList{});
  QVERIFY(rig.Window.Runner.ProgramPath().empty());
  QVERIFY(!rig.Folder.Exists("ZOLVA.SIS"));  // the program was not asked anything
  QCOMPARE(rig.Window.lblProg->text(), QStringLiteral("not specified"));
  QCOMPARE(rig.Window.lblAuthor->text(), QStringLiteral("not available"));
  // An accepted choice empties this line, so the hint still being here shows that the query was
  // not begun.
  QCOMPARE(rig.Window.lblStatus->text(), QStringLiteral("Click 'New Game' to begin..."));
}

void ProgramChoiceTest::acceptedProgramShown_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("author");
  QTest::addColumn<QString>("shownAuthor");

  // The limit is 25 characters: 10 + 1 + 10 + 1 + 3 makes exactly that, so nothing is cut.
  QTest::newRow("an author of 25 characters is shown whole") << "left.exe"
                                                             << "Abcdefghij Klmnopqrst Uvw"
                                                             << "Abcdefghij Klmnopqrst Uvw";
  // One character more is too long. The first 22, up to and including the second space, are kept,
  // and the three dots bring the result back to 25.
  QTest::newRow("one of 26 is cut to 22 and three dots") << "left.exe"
                                                         << "Abcdefghij Klmnopqrst Uvwx"
                                                         << "Abcdefghij Klmnopqrst ...";
  // These 25 characters take 47 bytes in UTF-8, 22 letters of two bytes and three others of one,
  // so a limit counted in bytes would cut the name.
  QTest::newRow("characters are counted, not bytes") << "left.exe"
                                                     << "Пётр Ильич Чайковский-Бах"
                                                     << "Пётр Ильич Чайковский-Бах";
  // With 26 characters the cut falls after the hyphen, which is the 22nd; a cut by bytes could
  // split a letter.
  QTest::newRow("a long Cyrillic author is cut by characters") << "left.exe"
                                                               << "Пётр Ильич Чайковский-Бахх"
                                                               << "Пётр Ильич Чайковский-...";
  QTest::newRow("an ampersand in the file name and the author stays") << "left&co.exe"
                                                                      << "Tom & Jerry"
                                                                      << "Tom & Jerry";
  // Neither the tags nor the entity may be interpreted or removed.
  QTest::newRow("markup in the author is shown as it stands") << "left.exe"
                                                              << "<b>bold</b> &amp;"
                                                              << "<b>bold</b> &amp;";
}

void ProgramChoiceTest::acceptedProgramShown() {
  QFETCH(QString, file);
  QFETCH(QString, author);
  QFETCH(QString, shownAuthor);

  TesterRig rig;
  const std::string path = rig.ChooseContestant(file.toStdString(), author.toStdString());

  // The whole list is compared, so a warning after the confirmation would fail too.
  QCOMPARE(Describe(rig.Dialogs.Messages), QStringList{Confirmation(file)});
  QCOMPARE(rig.Window.Runner.ProgramPath(), path);
  QCOMPARE(rig.Window.lblProg->text(), file);
  QCOMPARE(rig.Window.lblAuthor->text(), shownAuthor);
  // text() returns the same string whether or not the label renders it as markup, so the
  // comparisons above cannot tell. QLabel's default format guesses from the content, and the
  // author row with tags would then appear in bold.
  QCOMPARE(rig.Window.lblProg->textFormat(), Qt::PlainText);
  QCOMPARE(rig.Window.lblAuthor->textFormat(), Qt::PlainText);
  QCOMPARE(rig.Window.lblStatus->text(), QString());
  QVERIFY(!rig.Window.BoardView->Locked);
}

// An answer whose first line is empty is still an answer: the program is accepted without a
// warning and the author label falls back to its placeholder. The second line must not be taken
// for the author.
void ProgramChoiceTest::emptyAuthorLineIsAccepted() {
  TesterRig rig;
  const std::string path = AddScript(rig.Folder, "blank.exe", "\r\nsecond line\r\n", "");
  rig.Choose(path);

  QCOMPARE(Describe(rig.Dialogs.Messages), QStringList{Confirmation("blank.exe")});
  QCOMPARE(rig.Window.Runner.ProgramPath(), path);
  QCOMPARE(rig.Window.lblProg->text(), QStringLiteral("blank.exe"));
  QCOMPARE(rig.Window.lblAuthor->text(), QStringLiteral("not available"));
}

// Five different failures that must end alike, with one warning and no program in force. Just one
// row has a reason to add to the box.
void ProgramChoiceTest::failedQueryWithNoneBefore_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<Failing>("failing");
  // The kit's reason for not starting it, in the box after the text; else none there.
  QTest::addColumn<QString>("refusal");
  QTest::newRow("writes no answer") << "noinfo.exe" << Failing::Fixture << QString();
  QTest::newRow("aborts") << "crash.exe" << Failing::Fixture << QString();
  QTest::newRow("cannot be started")
      << "notes.exe" << Failing::NotExecutable << QString("not executable: chmod +x notes.exe");
  QTest::newRow("gone before it was asked") << "left.exe" << Failing::Missing << QString();
  // The program does not end by itself, so this row passes only if the query gives up waiting.
  QTest::newRow("never exits") << "hang.exe" << Failing::Fixture << QString();
}

void ProgramChoiceTest::failedQueryWithNoneBefore() {
  QFETCH(QString, file);
  QFETCH(Failing, failing);
  QFETCH(QString, refusal);

  TesterRig rig;
  const std::string name = file.toStdString();
  // The path is built first and stays as it is for Missing. The two lines below put something
  // behind it for the other cases.
  std::string path = rig.Folder.File(name);
  if (failing == Failing::Fixture) path = rig.Folder.AddContestant(name);
  if (failing == Failing::NotExecutable) rig.Folder.Write(name, "just text\r\n");
  rig.Choose(path);

  QString wrongFile = WrongFile;
  // QMessageBox::Warning has the value 2, so this mark is the icon's place in the described
  // message. Inserting before it adds a blank line and the reason to the end of the text. If the
  // layout made by Describe changed, replace() would find nothing and the row with a reason would
  // fail.
  if (!refusal.isEmpty()) wrongFile.replace(" | 2 |", "\n\n" + refusal + " | 2 |");
  QCOMPARE(Describe(rig.Dialogs.Messages), QStringList({Confirmation(file), wrongFile}));
  QVERIFY(rig.Window.Runner.ProgramPath().empty());
  QCOMPARE(rig.Window.lblProg->text(), QStringLiteral("not specified"));
  QCOMPARE(rig.Window.lblAuthor->text(), QStringLiteral("not available"));
  // The status shown during the query must be gone after a failure as well.
  QCOMPARE(rig.Window.lblStatus->text(), QString());
  QVERIFY(!rig.Window.BoardView->Locked);
}

// The first program answers properly and the second does not. The path, file name and author must
// all return to the first, not just the path used for playing.
void ProgramChoiceTest::failedQueryRestoresPrevious() {
  TesterRig rig;
  const std::string first = rig.ChooseContestant("left.exe", "First Author");
  rig.ChooseContestant("noinfo.exe");

  QCOMPARE(rig.Dialogs.Messages.back().Text,
           QStringLiteral("Most probably you selected a wrong file. Please, select another one."));
  QCOMPARE(rig.Window.Runner.ProgramPath(), first);
  QCOMPARE(rig.Window.lblProg->text(), QStringLiteral("left.exe"));
  QCOMPARE(rig.Window.lblAuthor->text(), QStringLiteral("First Author"));
  QCOMPARE(rig.Window.lblStatus->text(), QString());
}

// Builds the smallest header needed for the refusal: a block of 128 bytes with the DOS signature,
// followed by the signature and file header of a Windows executable.
void ProgramChoiceTest::refusedWindowsProgramWarningSaysWhy() {
  TesterRig rig;
  // A Windows program for ARM: refused by its header whatever Wine there is.
  std::string header(0x80, '\0');
  header[0] = 'M';
  header[1] = 'Z';
  // Offset 0x3c holds the position of the PE header. It is 0x80, the length of the block so far,
  // because the header is appended right behind it.
  header[0x3c] = static_cast<char>(0x80);
  // The explicit length of 6 keeps the zero bytes, at which a plain literal would end. The last
  // two are the machine number in little-endian order, 0xaa64 for 64-bit ARM; with the 18 zeros
  // they fill the 20 bytes of the file header.
  header += std::string("PE\0\0\x64\xaa", 6) + std::string(18, '\0');
  rig.Folder.Write("arm.exe", header);
  rig.Choose(rig.Folder.File("arm.exe"));

  // The reason follows the usual text after a blank line, as in the row of
  // failedQueryWithNoneBefore that has one.
  QCOMPARE(rig.Dialogs.Messages.back().Text,
           QStringLiteral("Most probably you selected a wrong file. Please, select another one.\n\n"
                          "a Windows program for a processor other than x86"));
  QCOMPARE(rig.Dialogs.Messages.back().Icon, QMessageBox::Warning);
  QVERIFY(rig.Window.Runner.ProgramPath().empty());
}

void ProgramChoiceTest::previousProgramGoneAfterFailure() {
  TesterRig rig;
  const std::string first = rig.ChooseContestant("left.exe", "First Author");
  // Removed after it was accepted, so when the next query fails there is no file left to go back
  // to.
  std::filesystem::remove(first);
  rig.ChooseContestant("noinfo.exe");

  // No program is in force, so no author is shown for it either.
  QVERIFY(rig.Window.Runner.ProgramPath().empty());
  QCOMPARE(rig.Window.lblProg->text(), QStringLiteral("not specified"));
  QCOMPARE(rig.Window.lblAuthor->text(), QStringLiteral("not available"));
}

void ProgramChoiceTest::labelsDuringQuery() {
  TesterRig rig;
  // A first author is needed here: the test shows that the old name gives way to "Reading..."
  // while the new program is being asked.
  rig.ChooseContestant("left.exe", "Old Author");
  QStringList seen;
  bool locked = false;
  // Set after the first choice, so it sees the second query and not the first. The wait may call
  // it repeatedly; the test on seen keeps the first set of labels.
  rig.DuringWait([&] {
    if (!seen.isEmpty()) return;
    seen << rig.Window.lblProg->text() << rig.Window.lblAuthor->text()
         << rig.Window.lblStatus->text();
    locked = rig.Window.BoardView->Locked;
  });
  rig.ChooseContestant("slow300.exe", "New Author");

  // The new file name is shown before the program has answered, which is why a failure later has
  // to put the old one back.
  QCOMPARE(seen, QStringList({"slow300.exe", "Reading...", "Getting info..."}));
  QVERIFY(locked);
  QCOMPARE(rig.Window.lblAuthor->text(), QStringLiteral("New Author"));
  QVERIFY(!rig.Window.BoardView->Locked);
}

void ProgramChoiceTest::exchangeFileErrorKeepsPrevious() {
  TesterRig rig;
  const std::string first = rig.ChooseContestant("left.exe", "First Author");
  // The second program has the same file name in another folder, so the program label reads alike
  // for both. The path and the author tell which one is in force.
  TempFolder other;
  const std::string second = other.AddContestant("left.exe");
  // Drops the first choice's confirmation, so that index 0 below is the second confirmation and
  // index 1 the error.
  rig.Dialogs.Messages.clear();
  {
    // A full disk: the question cannot be written.
    zolva::testing::FileSizeLimit full(2);
    rig.Choose(second);
  }

  QCOMPARE(rig.Dialogs.Messages.size(), std::size_t{2});
  const MessageRequest& error = rig.Dialogs.Messages[1];
  // A question that could not be written is reported as an error, not with the warning about a
  // wrong file, since the program was not at fault.
  QCOMPARE(error.Icon, QMessageBox::Critical);
  QCOMPARE(error.Caption, QStringLiteral("Zolvadrop"));
  // Requires some explanation without fixing its wording.
  QVERIFY(!error.Text.isEmpty());
  QCOMPARE(rig.Window.Runner.ProgramPath(), first);
  QCOMPARE(rig.Window.lblProg->text(), QStringLiteral("left.exe"));
  QCOMPARE(rig.Window.lblAuthor->text(), QStringLiteral("First Author"));
  QCOMPARE(rig.Window.lblStatus->text(), QString());
  QVERIFY(!rig.Window.BoardView->Locked);
}

void ProgramChoiceTest::choosingDuringAGameAsksFirst_data() {
  QTest::addColumn<bool>("giveUp");
  QTest::newRow("No: the game goes on with its program") << false;
  QTest::newRow("Yes: the game is lost, then the choice") << true;
}

// Choosing another program in mid-game first asks whether to abort. No must leave the game
// untouched; Yes counts as a loss and then goes on to the file dialog.
void ProgramChoiceTest::choosingDuringAGameAsksFirst() {
  QFETCH(bool, giveUp);
  TesterRig rig;
  rig.ChooseContestant("seq5.exe");
  rig.StartGame(TfrmChoice::ResultYes);
  rig.Dialogs.Messages.clear();
  rig.Dialogs.FileRequests.clear();
  // Answers are used in order: this one is for the abort question, and the Yes queued below
  // confirms the new file. After a No here the file and the second answer stay unused.
  rig.Dialogs.Answers.push_back(giveUp ? QMessageBox::Yes : QMessageBox::No);
  const std::string next = rig.Folder.AddContestant("seq4.exe");
  rig.Dialogs.Files.push_back(QString::fromStdString(next));
  rig.Dialogs.Answers.push_back(QMessageBox::Yes);
  rig.Window.mnuChooseClick();

  const QString abort = Describe(MessageRequest{nullptr, "Do you wish to abort current game?",
                                                "Abort game?", QMessageBox::Question,
                                                QMessageBox::Yes | QMessageBox::No});
  QCOMPARE(Describe(rig.Dialogs.Messages).value(0), abort);
  // No question may come up that the queue had no answer for.
  QCOMPARE(rig.Dialogs.UnscriptedQuestions, 0);
  if (!giveUp) {
    // Nothing else was asked: the same program plays the same game on.
    QCOMPARE(rig.Dialogs.Messages.size(), std::size_t{1});
    QVERIFY(rig.Dialogs.FileRequests.empty());
    QCOMPARE(rig.Window.lblProg->text(), QStringLiteral("seq5.exe"));
    QVERIFY(rig.Window.BoardView->Waiting);
    // The person still plays side 1, and the click below proves that the turn is real.
    QCOMPARE(rig.Window.HumanSide, std::uint8_t{1});
    rig.ClickColumn(0);
    // The person's 1 lies in column 0 and the reply of seq5.exe in column 5, so the program of
    // this game is still the one playing.
    QCOMPARE(Row(rig.Window.GameBoard, 5), std::string("100002"));
    QCOMPARE(rig.Window.lblStatus->text(), QStringLiteral("Your turn"));
    return;
  }
  // The loss is announced right after the abort question, ahead of the confirmation for the new
  // file.
  QCOMPARE(Describe(rig.Dialogs.Messages).value(1),
           InfoBox("Game Over", "You lost!"));
  QCOMPARE(rig.Dialogs.FileRequests.size(), std::size_t{1});
  QCOMPARE(rig.Window.lblProg->text(), QStringLiteral("seq4.exe"));
  // Side 0 means that no game is on, although a new program has been chosen.
  QCOMPARE(rig.Window.HumanSide, std::uint8_t{0});
  QVERIFY(!rig.Window.BoardView->Waiting);
  // A click on the board is no move now: the next game begins with New Game.
  const TBoard before = rig.Window.GameBoard;
  rig.ClickColumn(0);
  // The board is compared as a whole, so a stone dropped anywhere would show.
  QVERIFY(rig.Window.GameBoard == before);
}

void ProgramChoiceTest::closeDuringQuery_data() {
  QTest::addColumn<bool>("fromNewGame");
  QTest::newRow("Choose program") << false;
  QTest::newRow("New Game with no program chosen") << true;
}

// Closing the window must end a query that would otherwise go on waiting, whether it was started
// by Choose program or by New Game.
void ProgramChoiceTest::closeDuringQuery() {
  QFETCH(bool, fromNewGame);

  TesterRig rig;
  rig.DuringWait([&] {
    // Closes in the first slice of the wait. The program used here does not exit by itself, so the
    // close has to be what ends the query.
    if (rig.WaitSlices == 1) rig.Window.close();
  });
  const std::string path = rig.Folder.AddContestant("hang.exe");
  rig.Dialogs.Files.push_back(QString::fromStdString(path));
  rig.Dialogs.Answers.push_back(QMessageBox::Yes);
  if (fromNewGame)
    rig.StartGame(TfrmChoice::ResultYes);
  else
    rig.Window.mnuChooseClick();

  // One slice means that the wait stopped at once after the close.
  QCOMPARE(rig.WaitSlices, 1);
  // New Game adds its demand for a program before the confirmation, which makes 2; Choose program
  // has the confirmation alone, 1.
  QCOMPARE(rig.Dialogs.Messages.size(), std::size_t(fromNewGame ? 2 : 1));  // no warning
  // The question of who begins must not appear after the close, even though an answer to it was
  // prepared for the New Game row.
  QCOMPARE(rig.Choice->Shown, 0);
  // The contestant must not outlive the window: no process may be left running in its folder.
  QCOMPARE(ProcessesIn(rig.Folder.Path()), 0);
  // The label keeps the text of the query, because nothing is restored in a window that is
  // closing.
  QCOMPARE(rig.Window.lblAuthor->text(), QStringLiteral("Reading..."));
}

QTEST_MAIN(ProgramChoiceTest)
#include "tst_ProgramChoice.moc"
