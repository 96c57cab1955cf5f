// Whole games against fixture contestants, their failures, New Game during a
// game, and closing the window while a contestant thinks.

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "FileRights.h"
#include "FileSizeLimit.h"
#include "TesterRig.h"
#include "zolva/Sandbox.h"

using namespace zolva;
using namespace zolva::testing;

namespace {

// The tests compare against the English texts, which a new window shows until a language is chosen
// from its menu.
const QString GameOverCaption = QStringLiteral("Game Over");
const QString ClickNewGame = QStringLiteral("Click 'New Game' to begin...");
const QString YourTurn = QStringLiteral("Your turn");

// The cells hold 0 for empty and 1 or 2 for a player, 1 being the side that began. The cast gives
// QCOMPARE an int on both sides, since std::count returns a wider signed type.
int Count(const TBoard& board, std::uint8_t player) {
  return static_cast<int>(std::count(board.Cells.begin(), board.Cells.end(), player));
}

// What contestantFails breaks before the contestant's move. Fixture leaves a program that
// misbehaves by itself, DeletedAfterChoice removes the file between the choice and New Game, and
// QuestionCannotBeWritten puts a file size limit on the tester once the game has begun.
enum class Setup { Fixture, DeletedAfterChoice, QuestionCannotBeWritten };

}  // namespace

// Qt Test runs the private slots in the order declared here, and a `_data` slot supplies the rows
// for the test of the same name. The tests build their own TesterRig, one for each row, so no
// board, folder or recorded box passes from one to the next. A contestant's run ends inside the
// call that started it, which is why the checks can follow a click directly.
class GameFlowTest : public QObject {
  Q_OBJECT

 private slots:
  void wholeGames_data();
  void wholeGames();
  void programOpens();
  void fullColumnIsRefused();
  void contestantFails_data();
  void contestantFails();
  void newGameDuringGame_data();
  void newGameDuringGame();
  void cancelWithoutGameChangesNothing();
  void doubleClickMakesOneMove();
  void newGameWithoutProgram_data();
  void newGameWithoutProgram();
  void commandsRefusedDuringRun();
  void gameOverZeroChangesNothing();
  void closeDuringRun_data();
  void closeDuringRun();
  void closeDuringRunEndsProgram();
  // Last: it drops root's override of file modes for the rest of this process.
  void exchangeFileErrorEndsTheGameWithoutWinner();
  void sandboxedLimitIsInTheDetails();
};

// The digits in `columns` are the person's clicks in order, and the digits in a seq name are the
// columns the contestant plays. `contestantPieces` is what it must have on the board at the end.
void GameFlowTest::wholeGames_data() {
  QTest::addColumn<QString>("contestant");
  QTest::addColumn<int>("choice");
  QTest::addColumn<QString>("columns");
  QTest::addColumn<QString>("verdict");
  QTest::addColumn<int>("contestantPieces");

  // Four clicks in column 0 stand on top of each other and win. The contestant has answered the
  // first three in column 5, so a count of 4 here would mean it was run after the game was
  // decided.
  QTest::newRow("the person's four ends the game before the contestant runs")
      << "seq5555.exe" << TfrmChoice::ResultYes << "0000"
      << "You won!" << 3;
  // The contestant begins, so its fourth piece in column 0 comes as the answer to the person's
  // third click.
  QTest::newRow("the contestant's four wins for it")
      << "seq0000.exe" << TfrmChoice::ResultNo << "555"
      << "You lost!" << 4;
  // 18 moves from each side fill the 36 cells, six in every column. The contestant begins, so the
  // last cell falls to the person and the draw must be noticed after a click, with no further run.
  QTest::newRow("the person fills the last cell without a line")
      << "seq213151054453333240.exe" << TfrmChoice::ResultNo << "151501205402302244"
      << "It's a draw!" << 18;
}

void GameFlowTest::wholeGames() {
  QFETCH(QString, contestant);
  QFETCH(int, choice);
  QFETCH(QString, columns);
  QFETCH(QString, verdict);
  QFETCH(int, contestantPieces);

  TesterRig rig;
  rig.ChooseContestant(contestant.toStdString());
  // Choosing the program leaves its confirmation box in the record. It is cleared so that the loop
  // can demand an empty list before every click.
  rig.Dialogs.Messages.clear();
  rig.StartGame(choice);
  // Yes in the who-begins dialog makes the person side 1, and No makes the person side 2 with the
  // contestant opening.
  const std::uint8_t human = choice == TfrmChoice::ResultYes ? 1 : 2;
  QCOMPARE(rig.Window.HumanSide, human);

  // ClickColumn returns after the contestant's answer, so at the top of each turn the view must be
  // waiting again. The clicks before the last may not produce a box.
  for (QChar column : columns) {
    QVERIFY2(rig.Dialogs.Messages.empty(), "a box came before the last move");
    QVERIFY(rig.Window.BoardView->Waiting);
    QCOMPARE(rig.Window.lblStatus->text(), YourTurn);
    rig.ClickColumn(column.digitValue());
  }

  QCOMPARE(Describe(rig.Dialogs.Messages), QStringList{InfoBox(GameOverCaption, verdict)});
  QCOMPARE(rig.Window.HumanSide, std::uint8_t{0});
  QCOMPARE(rig.Window.lblStatus->text(), ClickNewGame);
  // Every click must have placed exactly one piece: a refused click would make this count too low.
  QCOMPARE(Count(rig.Window.GameBoard, human), static_cast<int>(columns.size()));
  QCOMPARE(Count(rig.Window.GameBoard, Opponent(human)), contestantPieces);
  QCOMPARE(rig.Window.BoardView->Board, rig.Window.GameBoard);

  // After the end no column counts, whether the view reports one or not.
  const TBoard final = rig.Window.GameBoard;
  // The direct call goes past the view and tests the window's own refusal; the click on the next
  // line tests the way through the view.
  rig.Window.BoardColumnChosen(4);
  rig.ClickColumn(4);
  QCOMPARE(rig.Window.GameBoard, final);
  QCOMPARE(rig.Dialogs.Messages.size(), std::size_t{1});
}

void GameFlowTest::programOpens() {
  TesterRig rig;
  rig.ChooseContestant("seq2.exe");
  rig.StartGame(TfrmChoice::ResultNo);

  QVERIFY(rig.Dialogs.Messages.size() == 1);  // only the confirmation of the choice
  // The contestant began, so its piece is a 1, at the bottom of column 2. Row 5 is the lowest row.
  QCOMPARE(Row(rig.Window.GameBoard, 5), std::string("001000"));
  QCOMPARE(Count(rig.Window.GameBoard, 1), 1);
  QCOMPARE(rig.Window.HumanSide, std::uint8_t{2});
  QCOMPARE(rig.Window.ToMove, std::uint8_t{2});
  QCOMPARE(rig.Window.lblStatus->text(), YourTurn);
  QVERIFY(rig.Window.BoardView->Waiting);
  QCOMPARE(rig.Window.BoardView->Board, rig.Window.GameBoard);

  // The person's 2 lands on the contestant's opening piece, one row up. Of the contestant's second
  // move the count is checked, not the place.
  rig.ClickColumn(2);
  QCOMPARE(Row(rig.Window.GameBoard, 4), std::string("002000"));
  QCOMPARE(Count(rig.Window.GameBoard, 1), 2);  // and the contestant has answered
}

void GameFlowTest::fullColumnIsRefused() {
  TesterRig rig;
  rig.ChooseContestant("seq000.exe");
  rig.StartGame(TfrmChoice::ResultYes);
  // Three clicks and three answers in column 0 fill its six cells. The sides alternate there, 1 2
  // 1 2 1 2, so no line of four ends the game first.
  for (int i = 0; i < 3; ++i) rig.ClickColumn(0);
  QCOMPARE(DropRow(rig.Window.GameBoard, 0), -1);
  const TBoard full = rig.Window.GameBoard;

  // A full column is refused both through the view and by a direct call. The turn stays with the
  // person, and the contestant is not run, since its answer would change the board.
  rig.ClickColumn(0);
  rig.Window.BoardColumnChosen(0);
  QCOMPARE(rig.Window.GameBoard, full);
  QVERIFY(rig.Window.BoardView->Waiting);
  QCOMPARE(rig.Window.lblStatus->text(), YourTurn);
  QCOMPARE(rig.Window.ToMove, std::uint8_t{1});
}

// `opening` chooses whether the failing move is the contestant's first of the game or its reply to
// a click in column 3. The failure text is expected twice: in the Status box and as the first line
// of the details.
void GameFlowTest::contestantFails_data() {
  QTest::addColumn<QString>("contestant");
  QTest::addColumn<Setup>("setup");
  QTest::addColumn<bool>("opening");
  QTest::addColumn<QString>("failure");
  QTest::addColumn<QStringList>("wrote");  // the details after the time; none: no time either
  QTest::addColumn<QString>("reason");     // the kit's words after the failure; empty: none

  const QString noFile = "The program didn't produce an output file.";
  const QString illegal = "The program produced output, not acceptable as a legal move.";
  // The backslashes are doubled because the details show a line end as the visible characters
  // \r\n, not as a line break.
  const QString row = "000000\\r\\n";
  const QStringList nothing = {"(no output file)"};
  QTest::newRow("no answer file to a reply")
      << "nofile.exe" << Setup::Fixture << false << noFile << nothing << QString("exited with status 0, nothing written");
  QTest::newRow("no answer file to the opening")
      << "nofile.exe" << Setup::Fixture << true << noFile << nothing << QString("exited with status 0, nothing written");
  // The last row is the person's piece from the click in column 3. An answer equal to the question
  // adds no piece, so it is no legal move.
  QTest::newRow("the question's board sent back")
      << "same.exe" << Setup::Fixture << false << illegal
      << QStringList{row, row, row, row, row, "000100\\r\\n"} << QString();
  QTest::newRow("an empty answer file")
      << "empty.exe" << Setup::Fixture << false << illegal << QStringList{"(an empty file)"} << QString();
  QTest::newRow("a row of five characters")
      << "short.exe" << Setup::Fixture << true << illegal
      << QStringList{"00000\\r\\n", row, row, row, row, "100000\\r\\n"} << QString();
  QTest::newRow("control bytes, escaped")
      << "junk.exe" << Setup::Fixture << false << illegal
      << QStringList{"\\x1b[31mred\\x1b[0m\\x07\\r\\n", "\\x01\\x02\\xff\\x9b\\r\\n"} << QString();
  // With `wrote` empty the details must be the failure line alone, as no run took place that could
  // have a time or an output.
  QTest::newRow("the executable is gone at the opening")
      << "left.exe" << Setup::DeletedAfterChoice << true << "The program could not be executed."
      << QStringList{} << QString();
  QTest::newRow("the question cannot be written")
      << "script.exe" << Setup::QuestionCannotBeWritten << false
      << "The program produced an incorrect output file." << QStringList{row} << QString();
  QTest::newRow("never answers the opening")
      << "hangmove.exe" << Setup::Fixture << true
      << "The program failed to produce a legal move - it timed out." << nothing << QString();
}

void GameFlowTest::contestantFails() {
  QFETCH(QString, contestant);
  QFETCH(Setup, setup);
  QFETCH(bool, opening);
  QFETCH(QString, failure);
  QFETCH(QStringList, wrote);
  QFETCH(QString, reason);

  TesterRig rig;
  const std::string name = contestant.toStdString();
  // The script's move answer is one row of six zeros and a line end, 8 bytes in all. It is written
  // here, before the limit below exists, so that the limit cannot hit the script itself.
  if (setup == Setup::QuestionCannotBeWritten) {
    rig.Choose(AddScript(rig.Folder, name, "Script\r\n", std::string(6, '0') + "\r\n"));
  } else {
    const std::string path = rig.ChooseContestant(name);
    if (setup == Setup::DeletedAfterChoice) std::filesystem::remove(path);
  }
  // Makes sure the choice was accepted. Otherwise New Game would ask for a program and the test
  // would fail for another reason.
  QVERIFY(!rig.Window.Runner.ProgramPath().empty());
  rig.Dialogs.Messages.clear();

  // When the contestant opens, its run and its failure are over once StartGame returns. Otherwise
  // no contestant has run yet, and the click below brings the failure.
  rig.StartGame(opening ? TfrmChoice::ResultNo : TfrmChoice::ResultYes);
  // A full disk: the 51-byte question fails, the program's short answer still fits.
  std::optional<zolva::testing::FileSizeLimit> full;
  // With 20 bytes allowed, the 51-byte question cannot be written whole, while the script's 8-byte
  // answer can. The limit stays in force until `full` is destroyed at the end of the test.
  if (setup == Setup::QuestionCannotBeWritten) full.emplace(20);
  if (!opening) rig.ClickColumn(3);

  QCOMPARE(Describe(rig.Dialogs.Messages),
           QStringList({InfoBox("Status", failure), InfoBox(GameOverCaption, "You won!")}));
  // The details: the failure, the program's time, and what it wrote.
  QStringList details = rig.Dialogs.Details[0].split(QLatin1Char('\n'));
  // The expected lines are built in the order of the details: failure, reason if there is one,
  // time, then the output.
  QStringList expected{failure};
  if (!reason.isEmpty()) expected << reason;
  if (!wrote.isEmpty()) {
    // The time line follows whatever has been collected so far: index 2 for nofile.exe, which has
    // a reason, and index 1 for same.exe, which has none.
    const int time = static_cast<int>(expected.size());
    // value() gives an empty string past the end, so details that are too short fail here and the
    // assignment below cannot go out of range. The milliseconds differ from run to run and are
    // replaced by N before the comparison.
    QVERIFY(details.value(time).contains(QRegularExpression("^Time taken: \\d+ ms$")));
    details[time] = "Time taken: N ms";
    expected << "Time taken: N ms"
             << "The program wrote:" << wrote;
  }
  QCOMPARE(details, expected);
  QCOMPARE(rig.Dialogs.Details[1], QString());
  QCOMPARE(rig.Window.HumanSide, std::uint8_t{0});
  QCOMPARE(rig.Window.lblStatus->text(), ClickNewGame);
  // The contestant is side 1 when it opens and side 2 when it replies. A failed move must leave no
  // piece of it on the board.
  QCOMPARE(Count(rig.Window.GameBoard, opening ? 1 : 2), 0);
}

void GameFlowTest::newGameDuringGame_data() {
  QTest::addColumn<QMessageBox::StandardButton>("answer");
  QTest::addColumn<int>("choice");
  QTest::addColumn<QStringList>("boxesAfterQuestion");
  QTest::addColumn<int>("humanSide");
  QTest::addColumn<QString>("status");
  QTest::addColumn<bool>("boardKept");

  // The answer No must end the command before the who-begins dialog, so the `choice` of this row
  // is not used.
  QTest::newRow("No: the game goes on unchanged")
      << QMessageBox::No << TfrmChoice::ResultYes << QStringList{} << 1 << YourTurn << true;
  QTest::newRow("Yes, then Cancel: the game is lost and none runs")
      << QMessageBox::Yes << TfrmChoice::ResultCancel
      << QStringList{InfoBox(GameOverCaption, "You lost!")} << 0 << ClickNewGame << true;
  QTest::newRow("Yes, then the program begins a new game")
      << QMessageBox::Yes << TfrmChoice::ResultNo
      << QStringList{InfoBox(GameOverCaption, "You lost!")} << 2 << YourTurn << false;
}

void GameFlowTest::newGameDuringGame() {
  QFETCH(QMessageBox::StandardButton, answer);
  QFETCH(int, choice);
  QFETCH(QStringList, boxesAfterQuestion);
  QFETCH(int, humanSide);
  QFETCH(QString, status);
  QFETCH(bool, boardKept);

  TesterRig rig;
  rig.ChooseContestant("seq5.exe");
  rig.StartGame(TfrmChoice::ResultYes);
  rig.ClickColumn(0);
  const TBoard played = rig.Window.GameBoard;
  rig.Dialogs.Messages.clear();

  // Answers the abort question that New Game asks while a game runs.
  rig.Dialogs.Answers.push_back(answer);
  rig.StartGame(choice);

  const QString question =
      Describe(MessageRequest{nullptr, "Do you wish to abort current game?", "Abort game?",
                              QMessageBox::Question, QMessageBox::Yes | QMessageBox::No});
  QCOMPARE(Describe(rig.Dialogs.Messages), QStringList{question} + boxesAfterQuestion);
  // The first showing started the game being given up. A second one may follow only if the person
  // agreed to abort.
  QCOMPARE(rig.Choice->Shown, answer == QMessageBox::Yes ? 2 : 1);
  QCOMPARE(rig.Window.HumanSide, std::uint8_t(humanSide));
  QCOMPARE(rig.Window.lblStatus->text(), status);
  QCOMPARE(rig.Window.GameBoard == played, boardKept);
  // The contestant now plays as side 1, the person's side in the old game. Had the old board been
  // kept, the person's piece and the new opening would make 2.
  if (!boardKept) QCOMPARE(Count(rig.Window.GameBoard, 1), 1);

  // A column after a given-up game is ignored, and the view no longer waits for one:
  // no drop pointer is drawn in the strip above the board.
  const TBoard before = rig.Window.GameBoard;
  const std::size_t boxes = rig.Dialogs.Messages.size();
  if (humanSide == 0) {
    QVERIFY(!rig.Window.BoardView->Waiting);
    const QImage& picture = rig.Window.BoardView->Picture();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < picture.width(); ++x)
        QCOMPARE(picture.pixel(x, y) | 0xff000000u, qRgb(0, 0, 0));
    rig.ClickColumn(2);
    QCOMPARE(rig.Window.GameBoard, before);
    QCOMPARE(rig.Dialogs.Messages.size(), boxes);
  }
}

void GameFlowTest::doubleClickMakesOneMove() {
  TesterRig rig;
  rig.ChooseContestant("left.exe");
  rig.StartGame(TfrmChoice::ResultYes);
  // The contestant answers within the first click, so the view waits again
  // before the second one arrives.
  rig.DoubleClickColumn(4);
  // The person's piece is in column 4 and the contestant's in column 0. Had the second press
  // counted, column 4 would hold another 1 in row 4 and the contestant would have been run again.
  QCOMPARE(Row(rig.Window.GameBoard, 5), std::string("200010"));
  QCOMPARE(Count(rig.Window.GameBoard, 1), 1);
  QVERIFY(rig.Window.BoardView->Waiting);
  QCOMPARE(rig.Window.lblStatus->text(), YourTurn);
  // A separate click in the same column must still count, so ignoring the double-click's second
  // press may not block later moves.
  rig.ClickColumn(4);
  QCOMPARE(Row(rig.Window.GameBoard, 4), std::string("200010"));
}

void GameFlowTest::cancelWithoutGameChangesNothing() {
  TesterRig rig;
  rig.ChooseContestant("left.exe");
  const QString status = rig.Window.lblStatus->text();
  rig.Dialogs.Messages.clear();

  rig.StartGame(TfrmChoice::ResultCancel);
  QCOMPARE(rig.Choice->Shown, 1);
  QVERIFY(rig.Dialogs.Messages.empty());
  QCOMPARE(rig.Window.HumanSide, std::uint8_t{0});
  QCOMPARE(rig.Window.lblStatus->text(), status);
  QVERIFY(!rig.Window.BoardView->Waiting);
}

void GameFlowTest::newGameWithoutProgram_data() {
  QTest::addColumn<bool>("chooses");
  QTest::addColumn<int>("dialogShown");
  QTest::newRow("the file dialog cancelled: no game") << false << 0;
  QTest::newRow("a program chosen: the who-begins dialog follows") << true << 1;
}

void GameFlowTest::newGameWithoutProgram() {
  QFETCH(bool, chooses);
  QFETCH(int, dialogShown);

  TesterRig rig;
  // Without these entries the script has no file to offer. With them the program is chosen and
  // confirmed within the New Game command.
  if (chooses) {
    rig.Dialogs.Files.push_back(QString::fromStdString(rig.Folder.AddContestant("left.exe")));
    rig.Dialogs.Answers.push_back(QMessageBox::Yes);
  }
  rig.StartGame(TfrmChoice::ResultYes);

  // front() on an empty vector is undefined, so this check must come first. Just the first box is
  // compared, because choosing a program adds its confirmation after it.
  QVERIFY(!rig.Dialogs.Messages.empty());
  QCOMPARE(Describe(rig.Dialogs.Messages.front()),
           InfoBox("Choose a program to play with",
                   "You must specify the EXE file that implements the algorithm at first."));
  QCOMPARE(rig.Dialogs.FileRequests.size(), std::size_t{1});
  QCOMPARE(rig.Choice->Shown, dialogShown);
  // dialogShown serves as the expected side too: 0 when no game began, and 1 when the dialog was
  // shown and answered Yes.
  QCOMPARE(rig.Window.HumanSide, std::uint8_t(dialogShown));
}

void GameFlowTest::commandsRefusedDuringRun() {
  TesterRig rig;
  rig.ChooseContestant("slow400.exe");
  rig.StartGame(TfrmChoice::ResultYes);
  rig.Dialogs.Messages.clear();

  struct Seen {
    // The flags start as true, so the checks below also fail if the hook is never run.
    bool NewGame = true, Button = true, Choose = true;
    QString Status;
  } seen;
  bool first = true;
  rig.DuringWait([&] {
    // The hook runs in every wait slice. Acting in the first one alone keeps the Help box to a
    // single entry in the record.
    if (!first) return;
    first = false;
    seen = {rig.Window.mnuNew->isEnabled(), rig.Window.btnNewGame->isEnabled(),
            rig.Window.mnuChoose->isEnabled(), rig.Window.lblStatus->text()};
    // These handlers are called directly, past the disabled menu items, so they must refuse by
    // themselves. click() on a disabled button does nothing.
    rig.Window.mnuNewClick();
    rig.Window.btnNewGame->click();
    rig.Window.mnuChooseClick();
    rig.Window.BoardColumnChosen(5);
    rig.Window.mnuHelpClick();  // boxes that start no run stay available
  });
  rig.ClickColumn(3);

  QVERIFY(!seen.NewGame);
  QVERIFY(!seen.Button);
  QVERIFY(!seen.Choose);
  QCOMPARE(seen.Status, QStringLiteral("Executing program..."));
  QCOMPARE(rig.Dialogs.FileRequests.size(), std::size_t{1});  // the choice before the game
  QCOMPARE(rig.Choice->Shown, 1);
  QCOMPARE(Describe(rig.Dialogs.Messages), QStringList{InfoBox("Help", "Sorry, no help now.")});

  // The bottom row has the person's click in column 3 and the answer in column 0. Column 5, asked
  // for during the run, must have stayed empty.
  QCOMPARE(Row(rig.Window.GameBoard, 5), std::string("200100"));
  QCOMPARE(Count(rig.Window.GameBoard, 1), 1);
  QVERIFY(rig.Window.mnuNew->isEnabled());
  QVERIFY(rig.Window.btnNewGame->isEnabled());
  QVERIFY(rig.Window.mnuChoose->isEnabled());
  QCOMPARE(rig.Window.lblStatus->text(), YourTurn);
  QVERIFY(rig.Window.BoardView->Waiting);
}

void GameFlowTest::gameOverZeroChangesNothing() {
  TesterRig rig;
  rig.ChooseContestant("left.exe");
  rig.StartGame(TfrmChoice::ResultYes);
  rig.Dialogs.Messages.clear();
  rig.Window.GameOver(OutcomeNone);
  QVERIFY(rig.Dialogs.Messages.empty());
  QCOMPARE(rig.Window.HumanSide, std::uint8_t{1});
  QCOMPARE(rig.Window.lblStatus->text(), YourTurn);
}

void GameFlowTest::closeDuringRun_data() {
  QTest::addColumn<bool>("opening");
  QTest::newRow("while the program opens") << true;
  QTest::newRow("while the program replies") << false;
}

void GameFlowTest::closeDuringRun() {
  QFETCH(bool, opening);

  TesterRig rig;
  rig.ChooseContestant("hangmove.exe");
  rig.Dialogs.Messages.clear();
  // The choice may have waited for the contestant too. Starting from 0 makes slice 1 the first one
  // of the move.
  rig.WaitSlices = 0;
  // The value -1 cannot come from ProcessesIn, so it would show that the hook never acted.
  int running = -1;
  rig.DuringWait([&] {
    if (rig.WaitSlices != 1) return;
    // Counted before the window closes, this proves that a contestant was running, which gives the
    // later count of 0 its meaning.
    running = ProcessesIn(rig.Folder.Path());
    rig.Window.close();
  });
  rig.StartGame(opening ? TfrmChoice::ResultNo : TfrmChoice::ResultYes);
  if (!opening) rig.ClickColumn(1);

  QCOMPARE(running, 1);
  QCOMPARE(rig.WaitSlices, 1);  // the wait ended in the slice the window closed in
  QVERIFY(rig.Window.Runner.Aborted());
  // A run cut short by closing reports itself as timed out as well as aborted. No box may follow
  // from that, neither a failure nor a verdict.
  QVERIFY(rig.Window.Runner.TimedOut());
  QVERIFY(rig.Window.Runner.LastError().empty());
  QVERIFY(rig.Dialogs.Messages.empty());
  // The side is still set, since closing does not go through the end of a game.
  QCOMPARE(rig.Window.HumanSide, std::uint8_t(opening ? 2 : 1));
  QCOMPARE(ProcessesIn(rig.Folder.Path()), 0);
  QVERIFY(!rig.Window.isVisible());
}

void GameFlowTest::closeDuringRunEndsProgram() {
  TesterRig rig;
  rig.ChooseContestant("hangmove.exe");
  rig.WaitSlices = 0;
  rig.DuringWait([&] {
    if (rig.WaitSlices == 1) rig.Window.close();
  });
  // The zero timer starts the game from inside exec(), so the window is closed while the event
  // loop is running, as in the real program.
  QTimer start;
  start.setSingleShot(true);
  QObject::connect(&start, &QTimer::timeout, [&] { rig.StartGame(TfrmChoice::ResultNo); });
  start.start(0);
  // Only a safety net: without it a broken close would hang the suite.
  QTimer safety;
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  safety.start(20000);

  // Closing the window must make exec() return 0. The safety timer would make it return 99 after
  // 20 seconds, which fails here.
  QCOMPARE(QApplication::exec(), 0);
  QCOMPARE(rig.WaitSlices, 1);
  QVERIFY(rig.Dialogs.Messages.size() == 1);  // only the confirmation of the choice
}

void GameFlowTest::exchangeFileErrorEndsTheGameWithoutWinner() {
  // Root may write to a folder whatever its mode says. Without giving up that right, the mode set
  // below would stop nothing.
  if (!zolva::testing::DropFileOverrideRights()) QSKIP("file modes cannot be made to bind");
  TesterRig rig;
  rig.ChooseContestant("left.exe");
  // A tree at ZOLVA.VAL whose inner folder nobody may empty: the tester cannot clear it.
  const std::string locked = rig.Folder.File("ZOLVA.VAL/locked");
  // A plain file left at this name would make create_directories fail. remove() does nothing if
  // the name does not exist.
  std::filesystem::remove(rig.Folder.File("ZOLVA.VAL"));
  std::filesystem::create_directories(locked);
  // The file has to be there before the mode changes, since a folder without write permission
  // takes no new entries. That same mode then keeps this one from being deleted.
  rig.Folder.Write("ZOLVA.VAL/locked/file", "x");
  ::chmod(locked.c_str(), 0555);
  rig.Dialogs.Messages.clear();

  // The contestant opens, so StartGame itself runs into the locked folder. The mode is given back
  // before the first check, because a failing QCOMPARE leaves the function at once and the
  // temporary folder must still be removable.
  rig.StartGame(TfrmChoice::ResultNo);
  ::chmod(locked.c_str(), 0755);
  QCOMPARE(rig.Dialogs.Messages.size(), std::size_t{1});
  const MessageRequest& error = rig.Dialogs.Messages[0];
  QCOMPARE(error.Icon, QMessageBox::Critical);
  QCOMPARE(error.Caption, QStringLiteral("Zolvadrop"));
  // Deleting from a folder without write permission gives EACCES, and the box must show the
  // system's text for it. One box in all means that nobody was declared the winner.
  QCOMPARE(error.Text, QString::fromLocal8Bit(std::strerror(EACCES)));
  QCOMPARE(rig.Window.HumanSide, std::uint8_t{0});
}

// With the window's sandbox ticked, a program that writes past the file size limit loses
// with the text that fits, the limit named in the details; its big file stays in its layer.
void GameFlowTest::sandboxedLimitIsInTheDetails() {
  // Skips where the sandbox cannot be set up, and shows the reason in the test's output.
  if (const std::string reason = zolva::SandboxUnavailableReason(); !reason.empty())
    QSKIP(("no sandbox here: " + reason).c_str());
  TesterRig rig;
  QVERIFY(!rig.Window.mnuSandbox->isChecked());  // the tests run without one by default
  rig.Window.mnuSandbox->trigger();
  QVERIFY(rig.Window.mnuSandbox->isChecked());
  rig.ChooseContestant("bigfile.exe");
  rig.Dialogs.Messages.clear();
  rig.StartGame(TfrmChoice::ResultNo);
  QCOMPARE(Describe(rig.Dialogs.Messages),
           QStringList({InfoBox("Status", "The program didn't produce an output file."),
                        InfoBox(GameOverCaption, "You won!")}));
  const QStringList details = rig.Dialogs.Details[0].split(QLatin1Char('\n'));
  // Searched for anywhere in the details, so the test does not depend on its place among the other
  // lines.
  QVERIFY(details.contains("Limit: it reached the file size limit (64 MiB)"));
  QCOMPARE(details.last(), QString("(no output file)"));
  QVERIFY(!rig.Folder.Exists("big.bin"));
}

// Supplies main() with a QApplication, which the windows here need and whose event loop
// closeDuringRunEndsProgram runs.
QTEST_MAIN(GameFlowTest)
#include "tst_GameFlow.moc"
