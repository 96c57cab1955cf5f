// Start Tournament through the main window: the games shown and recorded, the three
// files byte for byte, the schedule list, quitting and file errors during a run.

#include <sys/stat.h>

#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

#include "CupWindows.h"
#include "FileRights.h"
#include "KnownTournament.h"
#include "TempFolder.h"
#include "zolva/EventWait.h"
#include "zolva/ReportView.h"
#include "zolva/StringGrid.h"
#include "zolva/ZolvaImage.h"
#include "zolva/ZolvaLang.h"

using zolva::TfrmZolvaTrn;
using zolva::testing::CupWindows;
using zolva::testing::MenuStates;
using zolva::testing::TempFolder;

namespace {

// One text per row of the schedule list: the pair and its image number. The tests pin the numbers
// down: -1 for a game not begun, 0 for one begun without a result, 1 and 2 for a win of the first
// or second player, 3 for a draw.
QStringList ScheduleRows(const TfrmZolvaTrn& main) {
  QStringList rows;
  for (int row = 0; row < main.lvSchedule->rowCount(); ++row)
    rows << main.lvSchedule->Text(row, 0) + " #" + QString::number(main.RowImage(row));
  return rows;
}

// The grid as RESULTS.CSV would hold it.
std::string GridText(const zolva::TStringGrid& grid) {
  // Every row ends in CR LF, the last one too, and cells are joined without quotes, so the result
  // can be compared with the file's bytes.
  std::string text;
  for (int row = 0; row < grid.RowCount(); ++row) {
    QStringList cells;
    for (int col = 0; col < grid.ColCount(); ++col) cells << grid.Cell(col, row);
    text += cells.join(',').toStdString() + "\r\n";
  }
  return text;
}

int Pieces(const zolva::TBoard& board) {
  int count = 0;
  // Each comparison adds 0 or 1; with one piece placed a move, the count is also the number of
  // moves played.
  for (auto cell : board.Cells) count += cell != 0;
  return count;
}

// Runs `action` once, at the first turn of the event loop after the first game has
// begun: inside that game, between its moves.
class DuringFirstGame {
 public:
  // Must be made before the command that starts the game, since that command returns only when the
  // game is over; the timer fires from the events served meanwhile. The timer's handler refers to
  // `main` and to this object, so both have to outlive the wait. If no game begins, the action
  // does not run.
  DuringFirstGame(const TfrmZolvaTrn& main, std::function<void()> action) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this, &main, action] {
      if (!main.StatusText().startsWith("Playing: ")) return;
      // Stopped before the action, which may itself serve events and would otherwise be entered
      // again.
      timer_.stop();
      action();
    });
    timer_.start();
  }

 private:
  QTimer timer_;
};

// The board of a move question, or nullopt for the info question.
std::optional<zolva::TBoard> QuestionBoard(const std::string& question) {
  // 51 is 3 + 6 * 8: three characters ahead of the board, then six rows of six cells and two more
  // characters each. Row 5, column 5 is read at 3 + 40 + 5 = 48, inside the text, so this length
  // check is what makes the indexing below valid.
  if (question.size() != 51) return std::nullopt;
  zolva::TBoard board;
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 6; ++col)
      board.At(row, col) = static_cast<std::uint8_t>(question[3 + row * 8 + col] - '0');
  return board;
}

// The boards the view held each time it was painted, in order.
class PaintedBoards : public QObject {
 public:
  explicit PaintedBoards(zolva::TZolvaImage& view) : view_(view) { view.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    // The filter sees the event before the view does, so this is the board about to be drawn;
    // returning false lets the painting go on.
    if (event->type() == QEvent::Paint) Boards.push_back(view_.Board);
    return false;
  }
  // Paints of a finished board that follow a paint of another board.
  int FinishedShowings() const {
    // Several paints of one final board in a row count once: empty, final, final, empty gives 1.
    // The test on i keeps Boards[i - 1] from being read for the first paint.
    int count = 0;
    for (std::size_t i = 0; i < Boards.size(); ++i)
      count += zolva::EvaluateBoard(Boards[i]).Outcome != zolva::OutcomeNone &&
               (i == 0 || Boards[i] != Boards[i - 1]);
    return count;
  }
  std::vector<zolva::TBoard> Boards;

 private:
  zolva::TZolvaImage& view_;
};

QString SystemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

const char* const NoFile = "The program didn't produce an output file.";
const char* const Illegal = "The program produced output, not acceptable as a legal move.";
const char* const TimedOut = "The program failed to produce a legal move - it timed out.";

std::string Line(const std::string& caption, const std::string& result) {
  return caption + " - " + result + "\r\n";
}

}  // namespace

// mnuStartClick and PlayGame return when their games are over, so the tests look at files and
// windows right after the call; what has to happen inside a game is put on a timer. A TempFolder
// is declared ahead of the CupWindows that load it, so the windows are destroyed before the
// folder.
class CupRunTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { zolva::FillTextTable(); }

  // Each side wins, a full board is drawn, and moves fail by a missing answer and an
  // illegal board; the outcomes follow from the fixtures' fixed moves.
  void aWholeTournament() {
    TempFolder folder;
    folder.AddContestant("left-1.exe", "Ann");
    folder.AddContestant("nofile-2.exe", "Bob");
    folder.AddContestant("same-3.exe", "Cid");
    folder.AddContestant("seq000111242424353535-4.exe", "Dan");
    folder.AddContestant("seq000111424242535353-5.exe", "Eve");
    CupWindows cup;
    cup.Load(folder.Path());
    cup.Main.mnuStartClick();

    // Games run by first player and then by second, 5 * 4 = 20 lines after an empty one. Each pair
    // meets twice, once with each side beginning.
    const std::string log =
        "\r\n" + Line("Ann VS Bob", std::string("Player 2 lost: ") + NoFile) +
        Line("Ann VS Cid", std::string("Player 2 lost: ") + Illegal) +
        Line("Ann VS Dan", "Player 1 won.") + Line("Ann VS Eve", "Player 1 won.") +
        Line("Bob VS Ann", std::string("Player 1 lost: ") + NoFile) +
        Line("Bob VS Cid", std::string("Player 1 lost: ") + NoFile) +
        Line("Bob VS Dan", std::string("Player 1 lost: ") + NoFile) +
        Line("Bob VS Eve", std::string("Player 1 lost: ") + NoFile) +
        Line("Cid VS Ann", std::string("Player 1 lost: ") + Illegal) +
        Line("Cid VS Bob", std::string("Player 1 lost: ") + Illegal) +
        Line("Cid VS Dan", std::string("Player 1 lost: ") + Illegal) +
        Line("Cid VS Eve", std::string("Player 1 lost: ") + Illegal) +
        Line("Dan VS Ann", "Player 1 won.") +
        Line("Dan VS Bob", std::string("Player 2 lost: ") + NoFile) +
        Line("Dan VS Cid", std::string("Player 2 lost: ") + Illegal) +
        Line("Dan VS Eve", "Player 1 won.") + Line("Eve VS Ann", "Player 2 won.") +
        Line("Eve VS Bob", std::string("Player 2 lost: ") + NoFile) +
        Line("Eve VS Cid", std::string("Player 2 lost: ") + Illegal) + Line("Eve VS Dan", "Draw.");
    // A win gives 3 points, whether by four in a line or by the other's failure, and a draw 1 to
    // each. Dan's 4 against Eve is the win in Dan VS Eve plus the draw in Eve VS Dan; Eve's 1 is
    // that draw alone. Ann's total is 6 + 6 + 3 + 6 = 21.
    const std::string results =
        ",1,2,3,4,5,Total\r\n"
        "1. Ann,X,6,6,3,6,21\r\n"
        "2. Bob,0,X,3,0,0,3\r\n"
        "3. Cid,0,3,X,0,0,3\r\n"
        "4. Dan,3,6,6,X,4,19\r\n"
        "5. Eve,0,6,6,1,X,13\r\n";
    COMPARE_FILE(folder, "GAMES.LOG", log);
    COMPARE_FILE(folder, "RESULTS.CSV", results);
    COMPARE_FILE(folder, "COMPETITORS.CSV",
                 std::string("1,Ann,left-1.exe,21\r\n2,Bob,nofile-2.exe,3\r\n3,Cid,same-3.exe,3\r\n"
                             "4,Dan,seq000111242424353535-4.exe,19\r\n"
                             "5,Eve,seq000111424242535353-5.exe,13\r\n"));
    QCOMPARE(GridText(*cup.Results.tblResults), results);

    QCOMPARE(cup.Main.GameCount(), 20);
    const QStringList authors{"Ann", "Bob", "Cid", "Dan", "Eve"};
    // In the order of the log lines. The last four are Eve's games as first player: 2 for the loss
    // to Ann, 1 and 1 for the failures of Bob and Cid, 3 for the draw with Dan.
    const QList<int> images{1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 2, 1, 1, 3};
    QStringList expectedRows;
    int k = 0;
    for (int a = 1; a <= 5; ++a)
      for (int b = 1; b <= 5; ++b)
        if (a != b) {
          QCOMPARE(cup.Main.Schedule().Game(k).First, a);
          QCOMPARE(cup.Main.Schedule().Game(k).Second, b);
          expectedRows << authors[a - 1] + " VS " + authors[b - 1] + " #" +
                              QString::number(images[k++]);
        }
    QCOMPARE(ScheduleRows(cup.Main), expectedRows);

    // The board keeps the last game's final position: the drawn full board.
    zolva::TBoard drawn;
    // Pairs of equal cells along a row, swapped from row to row: 2 2 1 1 2 2, then 1 1 2 2 1 1. No
    // line of four arises, and each side has 18 of the 36 cells.
    for (int row = 0; row < 6; ++row)
      for (int col = 0; col < 6; ++col) drawn.At(row, col) = ((row + col / 2) % 2 == 0) ? 2 : 1;
    QCOMPARE(cup.Main.Board->Board, drawn);
    QCOMPARE(cup.Main.Board->Outcome, zolva::OutcomeDraw);

    QCOMPARE(cup.Main.StatusText(), QString("Finished"));
    // The state with no run going; commandsDuringARun gets --CR from the same call inside a game.
    QCOMPARE(MenuStates(cup.Main), QString("LSCR"));
    QVERIFY(cup.Results.isVisible());
    QCOMPARE(cup.Dialogs.Messages.size(), std::size_t{1});
    const auto& box = cup.Dialogs.Messages[0];
    QCOMPARE(box.Text, QString("Tournament finished!"));
    QCOMPARE(box.Caption, QString("Congratulations!"));
    QCOMPARE(box.Icon, QMessageBox::Information);
    QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.Owner, &cup.Main);
  }

  // Every board is in the view before the next question is asked, and the last board of
  // every game is painted before the next game's empty board replaces it.
  void boardsShownInTheOrderOfTheGame() {
    TempFolder folder;
    folder.AddContestant("left-1.exe", "Ann");
    folder.AddContestant("seq000111242424353535-2.exe", "Dan");
    folder.AddContestant("seq000111424242535353-3.exe", "Eve");
    CupWindows cup;
    int questions = 0, notShownFirst = 0;
    // Takes the place of the wait for a program's answer, the moment when a question is out and
    // the view must already show its board. It has to hand on to the real wait, which serves the
    // events that paint the view. An info question gives no board and is passed over.
    cup.Competitors.Roster().WaitServingEvents = [&](int descriptor, std::uint32_t ms,
                                                     const bool& stop) {
      if (const auto asked = QuestionBoard(folder.Read("ZOLVA.SIS"))) {
        ++questions;
        notShownFirst += *asked != cup.Main.Board->Board;
      }
      zolva::WaitServingEvents(descriptor, ms, stop);
    };
    PaintedBoards painted(*cup.Main.Board);
    cup.Load(folder.Path());
    cup.Main.mnuStartClick();
    // A paint comes from the event loop after the board has changed, so the last one may still be
    // due when the run returns; this serves events until it has come.
    QTRY_VERIFY(!painted.Boards.empty() && painted.Boards.back() == cup.Main.Board->Board);

    QCOMPARE(cup.Main.GameCount(), 6);
    // Guards the next check, which would also pass if no move question had been seen at all. Three
    // contestants play 3 * 2 = 6 games, each of more than one move.
    QVERIFY(questions > 6);
    QCOMPARE(notShownFirst, 0);
    QCOMPARE(painted.FinishedShowings(), 6);
  }

  // The same folder through zolvaref and the library gives these very bytes.
  void theKnownTournamentWritesWhatTheCommandLineWrites() {
    TempFolder folder;
    for (const auto& contestant : zolva::testing::KnownContestants)
      folder.AddContestant(contestant.FileName, contestant.Author);
    CupWindows cup;
    cup.Load(folder.Path());
    // Compared before the run, which writes the same file again with the totals.
    COMPARE_FILE(folder, "COMPETITORS.CSV", zolva::testing::KnownCompetitorsBefore);
    cup.Main.mnuStartClick();
    COMPARE_FILE(folder, "GAMES.LOG", zolva::testing::KnownGamesLog);
    COMPARE_FILE(folder, "MOVES.LOG", zolva::testing::KnownMovesLog);
    COMPARE_FILE(folder, "RESULTS.CSV", zolva::testing::KnownResults);
    COMPARE_FILE(folder, "COMPETITORS.CSV", zolva::testing::KnownCompetitorsAfter);
    QCOMPARE(GridText(*cup.Results.tblResults), zolva::testing::KnownResults);
  }

  void aTimeOutLosesTheGame() {
    TempFolder folder;
    // Bob times out once as first and once as second player, so Ann gets 3 + 3 = 6 and the images
    // are 2 and then 1.
    folder.AddContestant("hangmove-a.exe", "Bob");
    folder.AddContestant("left-b.exe", "Ann");
    CupWindows cup;
    cup.Load(folder.Path());
    cup.Main.mnuStartClick();
    COMPARE_FILE(folder, "GAMES.LOG",
                 "\r\n" + Line("Bob VS Ann", std::string("Player 1 lost: ") + TimedOut) +
                     Line("Ann VS Bob", std::string("Player 2 lost: ") + TimedOut));
    COMPARE_FILE(folder, "RESULTS.CSV", ",1,2,Total\r\n1. Bob,X,0,0\r\n2. Ann,6,X,6\r\n");
    QCOMPARE(ScheduleRows(cup.Main), (QStringList{"Bob VS Ann #2", "Ann VS Bob #1"}));
  }

  void oneContestantHasNoGames() {
    TempFolder folder;
    folder.AddContestant("left-a.exe", "Ann");
    CupWindows cup;
    cup.Load(folder.Path());
    cup.Main.mnuStartClick();
    // No games is still a whole run: the log gets its opening line, both files are written and the
    // closing box comes.
    QCOMPARE(cup.Main.GameCount(), 0);
    QCOMPARE(cup.Main.lvSchedule->rowCount(), 0);
    COMPARE_FILE(folder, "GAMES.LOG", std::string("\r\n"));
    COMPARE_FILE(folder, "RESULTS.CSV", std::string(",1,Total\r\n1. Ann,X,0\r\n"));
    COMPARE_FILE(folder, "COMPETITORS.CSV", std::string("1,Ann,left-a.exe,0\r\n"));
    QCOMPARE(cup.Dialogs.Captions(), QStringList{"Congratulations!"});
  }

  // Each game is shown move by move, and a second run starts again from nothing.
  void twoContestantsPlayTwiceInOneSession() {
    TempFolder folder;
    folder.AddContestant("left-a.exe", "Ann");
    folder.AddContestant("left-b.exe", "Bob");
    CupWindows cup;
    cup.Load(folder.Path());
    std::set<int> shown;
    QTimer sampler;
    sampler.setInterval(0);
    // Samples at each turn of the event loop. The status text keeps positions of the second game
    // out, and the set drops repeated counts.
    connect(&sampler, &QTimer::timeout, [&] {
      if (cup.Main.StatusText() == "Playing: Ann VS Bob")
        shown.insert(Pieces(cup.Main.Board->Board));
    });
    sampler.start();
    const std::string log = "\r\nAnn VS Bob - Player 1 won.\r\nBob VS Ann - Player 1 won.\r\n";
    const std::string results = ",1,2,Total\r\n1. Ann,X,3,3\r\n2. Bob,3,X,3\r\n";
    const std::string competitors = "1,Ann,left-a.exe,3\r\n2,Bob,left-b.exe,3\r\n";
    // The second pass compares with the same texts: a log that was appended to, or points kept
    // from the first run (3 + 3 = 6), would show here.
    for (int run = 1; run <= 2; ++run) {
      cup.Main.mnuStartClick();
      COMPARE_FILE(folder, "GAMES.LOG", log);
      COMPARE_FILE(folder, "RESULTS.CSV", results);
      COMPARE_FILE(folder, "COMPETITORS.CSV", competitors);
      QCOMPARE(ScheduleRows(cup.Main), (QStringList{"Ann VS Bob #1", "Bob VS Ann #1"}));
      QCOMPARE(cup.Competitors.Totals()[1], 3);
      QCOMPARE(cup.Dialogs.Messages.size(), static_cast<std::size_t>(run));
    }
    sampler.stop();
    // Four in a line on the nineteenth move; every position before it was shown.
    QCOMPARE(*shown.rbegin(), 19);
    // Move 19 is odd, so the first player made it, as the log says. The empty board, count 0, is
    // not asked for.
    for (int pieces = 1; pieces <= 19; ++pieces) QVERIFY2(shown.count(pieces), "a move not shown");
  }

  void playGameRecordsOneScheduledGame() {
    TempFolder folder;
    folder.AddContestant("left-a.exe", "Ann");
    folder.AddContestant("left-b.exe", "Bob");
    CupWindows cup;
    cup.Load(folder.Path());
    cup.Main.mnuStartClick();
    // The run leaves games 0 and 1. Game 1 is played again and adds its 3 points and its log line
    // to what is there; 2 and -1 are outside the schedule and do nothing.
    cup.Main.PlayGame(1);
    cup.Main.PlayGame(2);
    cup.Main.PlayGame(-1);
    COMPARE_FILE(folder, "GAMES.LOG",
                 "\r\nAnn VS Bob - Player 1 won.\r\nBob VS Ann - Player 1 won.\r\n"
                 "Bob VS Ann - Player 1 won.\r\n");
    QCOMPARE(cup.Results.Points()[2][1], 6);
    QCOMPARE(cup.Results.tblResults->Cell(1, 2), QString("6"));
    QCOMPARE(cup.Results.tblResults->Cell(3, 2), QString("6"));
    QCOMPARE(cup.Results.tblResults->Cell(2, 1), QString("3"));
    QCOMPARE(cup.Results.tblResults->Cell(3, 1), QString("3"));
    QCOMPARE(cup.Main.RowImage(1), 1);
  }

  // A later load may leave a schedule behind whose contestants are gone.
  void playGameIgnoresAGameOfAnEarlierRoster() {
    TempFolder folder;
    folder.AddContestant("left-a.exe", "Ann");
    folder.AddContestant("left-b.exe", "Bob");
    TempFolder other;
    other.AddContestant("left-c.exe", "Cid");
    CupWindows cup;
    cup.Load(folder.Path());
    cup.Main.mnuStartClick();
    // The list still holds two games of contestants 1 and 2, while the new roster has contestant 1
    // alone.
    cup.Load(other.Path());
    cup.Main.PlayGame(0);
    cup.Main.PlayGame(1);
    QVERIFY(!other.Exists("GAMES.LOG"));
    COMPARE_FILE(folder, "GAMES.LOG",
                 std::string("\r\nAnn VS Bob - Player 1 won.\r\nBob VS Ann - Player 1 won.\r\n"));
    // With one contestant column 2 is the totals' column, so a game credited to the new roster
    // would show here.
    QCOMPARE(cup.Results.tblResults->Cell(2, 1), QString("0"));
    QCOMPARE(cup.Dialogs.Captions(), QStringList{"Congratulations!"});
  }

  // A game played on its own is a command: the others wait, and a file error is boxed.
  void playGameOnItsOwnIsACommand() {
    TempFolder folder;
    folder.AddContestant("left-a.exe", "Ann");
    folder.AddContestant("left-b.exe", "Bob");
    CupWindows cup;
    cup.Load(folder.Path());
    cup.Main.mnuStartClick();
    // Start creates the log. A game played on its own only adds to it, so a removed log is an
    // error and not a reason for a new file.
    std::filesystem::remove(folder.File("GAMES.LOG"));
    QString states;
    DuringFirstGame during(cup.Main, [&] {
      states = MenuStates(cup.Main);
      cup.Main.mnuStartClick();
    });
    cup.Main.PlayGame(0);
    QCOMPARE(states, QString("--CR"));
    QCOMPARE(cup.Dialogs.Captions(), (QStringList{"Congratulations!", "Zolvadrop Tournament"}));
    QCOMPARE(cup.Dialogs.Messages.back().Text, SystemMessage(ENOENT));
    QVERIFY(!folder.Exists("GAMES.LOG"));
    QCOMPARE(MenuStates(cup.Main), QString("LSCR"));
  }

  void commandsDuringARun() {
    TempFolder folder;
    folder.AddContestant("left-a.exe", "Ann");
    folder.AddContestant("left-b.exe", "Bob");
    CupWindows cup;
    cup.Load(folder.Path());
    QString states;
    bool helpAndQuit = false;
    DuringFirstGame during(cup.Main, [&] {
      states = MenuStates(cup.Main);
      helpAndQuit = cup.Main.mnuHelp->isEnabled() && cup.Main.mnuQuit->isEnabled();
      // An answer is ready for the folder question, so that a load let through would go on;
      // FolderOwners shows below that only the first load asked.
      cup.Dialogs.Folders.push_back(QString::fromStdString(folder.Path()));
      cup.Main.mnuLoadContestantsClick();
      cup.Main.mnuStartClick();
      // Closing the results window does not stop the run.
      cup.Results.close();
    });
    cup.Main.mnuStartClick();
    // The end of the run does not open the window again; the games recorded while it was closed
    // are in its grid all the same.
    QVERIFY(!cup.Results.isVisible());
    cup.Main.mnuShowResults->trigger();
    QVERIFY(cup.Results.isVisible());
    QCOMPARE(GridText(*cup.Results.tblResults), folder.Read("RESULTS.CSV"));
    QCOMPARE(states, QString("--CR"));
    QVERIFY(helpAndQuit);
    QCOMPARE(cup.Dialogs.FolderOwners.size(), std::size_t{1});
    QCOMPARE(cup.Dialogs.Captions(), QStringList{"Congratulations!"});
    COMPARE_FILE(folder, "GAMES.LOG",
                 std::string("\r\nAnn VS Bob - Player 1 won.\r\nBob VS Ann - Player 1 won.\r\n"));
    QCOMPARE(MenuStates(cup.Main), QString("LSCR"));
  }

  void quitDuringAGame_data() {
    QTest::addColumn<bool>("byClosing");
    QTest::newRow("the Quit command") << false;
    QTest::newRow("closing the main window") << true;
  }
  void quitDuringAGame() {
    QFETCH(bool, byClosing);
    TempFolder folder;
    folder.AddContestant("left-a.exe", "Ann");
    folder.AddContestant("left-b.exe", "Bob");
    // An old file shows that a stopped run leaves RESULTS.CSV as it was, instead of writing a part
    // of the table.
    folder.Write("RESULTS.CSV", "from an earlier run\r\n");
    CupWindows cup;
    cup.Load(folder.Path());
    DuringFirstGame during(cup.Main, [&] {
      if (byClosing)
        cup.Main.close();
      else
        cup.Main.mnuQuit->trigger();
    });
    cup.Main.mnuStartClick();

    QVERIFY(cup.Main.Terminated());
    // The game in play is dropped without a log line, a result or points; the roster file is still
    // the one the load wrote, without totals.
    COMPARE_FILE(folder, "GAMES.LOG", std::string("\r\n"));
    COMPARE_FILE(folder, "RESULTS.CSV", std::string("from an earlier run\r\n"));
    COMPARE_FILE(folder, "COMPETITORS.CSV",
                 std::string("1,Ann,left-a.exe\r\n2,Bob,left-b.exe\r\n"));
    QCOMPARE(ScheduleRows(cup.Main), (QStringList{"Ann VS Bob #0", "Bob VS Ann #-1"}));
    QCOMPARE(cup.Results.tblResults->Cell(2, 1), QString());
    QCOMPARE(cup.Results.tblResults->Cell(3, 1), QString("0"));
    QCOMPARE(cup.Competitors.Totals()[1] + cup.Competitors.Totals()[2], 0);
    QCOMPARE(cup.Main.StatusText(), QString("Finished"));
    QVERIFY(cup.Main.mnuLoad->isEnabled());
    QVERIFY(cup.Dialogs.Messages.empty());
  }

  // A folder in the log's place fails for anyone; a read-only log does once root's
  // override of file modes is dropped.
  void logFailsDuringARun_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("error");
    QTest::newRow("log removed") << "remove" << ENOENT;
    QTest::newRow("log replaced by a folder") << "folder" << EISDIR;
    QTest::newRow("log made read-only") << "read-only" << EACCES;
  }
  void logFailsDuringARun() {
    QFETCH(QString, change);
    QFETCH(int, error);
    if (change == "read-only" && !zolva::testing::DropFileOverrideRights())
      QSKIP("file modes cannot be made to bind");
    TempFolder folder;
    folder.AddContestant("left-a.exe", "Ann");
    folder.AddContestant("left-b.exe", "Bob");
    CupWindows cup;
    cup.Load(folder.Path());
    const std::string log = folder.File("GAMES.LOG");
    // The log has already been created at this point; the change is met when the first game's
    // result is to be added.
    DuringFirstGame during(cup.Main, [&] {
      if (change == "read-only") {
        ::chmod(log.c_str(), 0444);
        return;
      }
      std::filesystem::remove(log);
      if (change == "folder") std::filesystem::create_directory(log);
    });
    cup.Main.mnuStartClick();

    // One box, so the run stops at the first failure: the second game is not tried and neither CSV
    // file is written at the end.
    QCOMPARE(cup.Dialogs.Messages.size(), std::size_t{1});
    const auto& box = cup.Dialogs.Messages[0];
    QCOMPARE(box.Caption, QString("Zolvadrop Tournament"));
    QCOMPARE(box.Icon, QMessageBox::Critical);
    QCOMPARE(box.Text, SystemMessage(error));
    QCOMPARE(box.Owner, &cup.Main);
    QCOMPARE(ScheduleRows(cup.Main), (QStringList{"Ann VS Bob #0", "Bob VS Ann #-1"}));
    QCOMPARE(cup.Results.tblResults->Cell(2, 1), QString());
    QCOMPARE(cup.Competitors.Totals()[1], 0);
    QVERIFY(!folder.Exists("RESULTS.CSV"));
    COMPARE_FILE(folder, "COMPETITORS.CSV",
                 std::string("1,Ann,left-a.exe\r\n2,Bob,left-b.exe\r\n"));
    QCOMPARE(cup.Main.StatusText(), QString("Finished"));
    QCOMPARE(MenuStates(cup.Main), QString("LSCR"));
  }

  void filesAtTheEndCannotBeWritten_data() {
    QTest::addColumn<QString>("blocked");
    // RESULTS.CSV is written before COMPETITORS.CSV. Blocking the first leaves the roster file as
    // the load wrote it; blocking the second comes too late to touch the results.
    QTest::addColumn<bool>("resultsWritten");
    QTest::newRow("results file") << "RESULTS.CSV" << false;
    QTest::newRow("roster file") << "COMPETITORS.CSV" << true;
  }
  void filesAtTheEndCannotBeWritten() {
    QFETCH(QString, blocked);
    QFETCH(bool, resultsWritten);
    TempFolder folder;
    folder.AddContestant("left-a.exe", "Ann");
    folder.AddContestant("left-b.exe", "Bob");
    CupWindows cup;
    cup.Load(folder.Path());
    const std::string path = folder.File(blocked.toStdString());
    DuringFirstGame during(cup.Main, [&] {
      // Takes away the roster file the load wrote, and quietly does nothing for a results file
      // that is not there yet; either way the name is then free for the folder.
      std::filesystem::remove(path);
      std::filesystem::create_directory(path);
    });
    cup.Main.mnuStartClick();
    QCOMPARE(cup.Dialogs.Captions(), QStringList{"Zolvadrop Tournament"});
    QCOMPARE(cup.Dialogs.Messages[0].Text, SystemMessage(EISDIR));
    COMPARE_FILE(folder, "GAMES.LOG",
                 "\r\nAnn VS Bob - Player 1 won.\r\nBob VS Ann - Player 1 won.\r\n");
    if (resultsWritten)
      COMPARE_FILE(folder, "RESULTS.CSV", ",1,2,Total\r\n1. Ann,X,3,3\r\n2. Bob,3,X,3\r\n");
    else
      COMPARE_FILE(folder, "COMPETITORS.CSV", "1,Ann,left-a.exe\r\n2,Bob,left-b.exe\r\n");
    QCOMPARE(cup.Main.StatusText(), QString("Finished"));
    QCOMPARE(MenuStates(cup.Main), QString("LSCR"));
  }

  void logCannotBeCreated() {
    TempFolder folder;
    folder.AddContestant("left-a.exe", "Ann");
    folder.AddContestant("left-b.exe", "Bob");
    CupWindows cup;
    cup.Load(folder.Path());
    // In the way before Start, unlike in logFailsDuringARun, so the log fails before any game. The
    // schedule is already listed by then, with both games at -1.
    std::filesystem::create_directory(folder.File("GAMES.LOG"));
    cup.Main.mnuStartClick();
    QCOMPARE(cup.Dialogs.Captions(), QStringList{"Zolvadrop Tournament"});
    QCOMPARE(cup.Dialogs.Messages[0].Text, SystemMessage(EISDIR));
    QCOMPARE(ScheduleRows(cup.Main), (QStringList{"Ann VS Bob #-1", "Bob VS Ann #-1"}));
    QCOMPARE(cup.Main.StatusText(), QString("Finished"));
    QCOMPARE(MenuStates(cup.Main), QString("LSCR"));
  }

  void scrollToItem_data() {
    QTest::addColumn<int>("startTop");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a row in view does not scroll") << 0 << 3 << "unchanged";
    QTest::newRow("the top row in view") << 40 << 40 << "unchanged";
    // The test replaces -1 by startTop + perPage, since how many rows fit is known only once the
    // window is there.
    QTest::newRow("the row below the page comes in at the bottom") << 0 << -1 << "bottom";
    QTest::newRow("a row far below comes in at the bottom") << 0 << 500 << "bottom";
    QTest::newRow("the last row") << 0 << 869 << "bottom";
    QTest::newRow("a row above comes in at the top") << 500 << 20 << "top";
  }
  void scrollToItem() {
    QFETCH(int, startTop);
    QFETCH(int, index);
    QFETCH(QString, expected);
    CupWindows cup;
    auto* list = cup.Main.lvSchedule;
    for (int k = 0; k < 870; ++k) list->AddRow({QString("game %1").arg(k)});
    const int perPage = list->viewport()->height() / list->rowHeight(0);
    QVERIFY(perPage > 1);
    if (index < 0) index = startTop + perPage;
    // The list may put its layout off, and a scroll bar cuts a value down to its range; without
    // this line startTop might not be reached, which the check below would catch.
    list->LayOutRowsNow();
    list->verticalScrollBar()->setValue(startTop);
    QCOMPARE(list->verticalScrollBar()->value(), startTop);
    cup.Main.ScrollToItem(index);
    const int top = list->verticalScrollBar()->value();
    if (expected == "unchanged") QCOMPARE(top, startTop);
    if (expected == "top") QCOMPARE(top, index);
    // For index 500 and 10 rows a page the top row is 491, so 491 to 500 are in view and the
    // wanted row is last. The row just below the page moves the list by a single row.
    if (expected == "bottom") QCOMPARE(top, index - perPage + 1);
  }
};

QTEST_MAIN(CupRunTest)
#include "tst_cuprun.moc"
