// Living with a long run in the window: resuming an interrupted run, its progress in the
// status bar, the standings window, replaying a finished game, and the folder picker
// that remembers the last folder.

#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "CupWindows.h"
#include "TempFolder.h"
#include "zolva/ProgressPanel.h"
#include "zolva/ReportView.h"
#include "zolva/ZolvaImage.h"
#include "zolva/ZolvaLang.h"
#include "zolva/ufrmStandings.h"

using zolva::TfrmZolvaTrn;
using zolva::testing::CupWindows;
using zolva::testing::TempFolder;

namespace {

// Three quick contestants whose six games end in wins of both sides and illegal moves.
void AddThree(TempFolder& folder) {
  // The order matters: the written COMPETITORS.CSV numbers them Ann 1, Cid 2, Dan 3, and the
  // expected schedules, standings and log lines in the tests follow from that.
  folder.AddContestant("left-1.exe", "Ann");
  folder.AddContestant("same-3.exe", "Cid");
  folder.AddContestant("seq000111242424353535-4.exe", "Dan");
}

// Whole contents of the run's files, kept as strings so that two runs can be compared after their
// folders are gone.
struct RunFiles {
  std::string Games, Moves, Results, Competitors;
};

RunFiles Files(const TempFolder& folder) {
  // The braces fill RunFiles by position, so the order of the reads must match the order of its
  // members.
  return {folder.Read("GAMES.LOG"), folder.Read("MOVES.LOG"), folder.Read("RESULTS.CSV"),
          folder.Read("COMPETITORS.CSV")};
}

// The files of the three played through without a stop.
const RunFiles& Uninterrupted() {
  // The run is played on the first call only; later calls return the same strings. Reading
  // straight after mnuStartClick works because that call returns when the tournament is over.
  static const RunFiles files = [] {
    TempFolder folder;
    AddThree(folder);
    CupWindows cup;
    cup.Load(folder.Path());
    cup.Main.mnuStartClick();
    return Files(folder);
  }();
  return files;
}

std::string FirstLines(const std::string& log, int lines) {
  std::size_t end = 0;
  // Each find stops on a CR, and + 2 steps over the CR LF, so end is the start of the next line.
  // With "ab\r\ncd\r\n" and one line, find gives 2, end becomes 4 and "ab\r\n" is returned. The
  // log must hold at least that many line ends: a failed find gives npos, and npos + 2 wraps round
  // to 1.
  for (int k = 0; k < lines; ++k) end = log.find("\r\n", end) + 2;
  return log.substr(0, end);
}

// An interrupted run of the three: the first `games` games logged, plus `tail` on GAMES.LOG.
void Interrupted(TempFolder& folder, int games, const std::string& tail = "") {
  AddThree(folder);
  folder.Write("COMPETITORS.CSV",
               "1,Ann,left-1.exe\r\n2,Cid,same-3.exe\r\n3,Dan,seq000111242424353535-4.exe\r\n");
  // One line more than the games is kept because the first line of each log belongs to no game:
  // games = 0 leaves just that line, games = 6 leaves seven. The tail goes after the last CR LF,
  // so it stands as an unfinished line.
  folder.Write("GAMES.LOG", FirstLines(Uninterrupted().Games, games + 1) + tail);
  folder.Write("MOVES.LOG", FirstLines(Uninterrupted().Moves, games + 1));
}

// Joins the first cells of each row with '|', so a whole table compares as one list. Callers pass
// 7 to leave out the time columns, which differ from run to run.
QStringList StandingsRows(const zolva::TfrmStandings& window, int columns) {
  QStringList rows;
  const auto* list = window.lvStandings;
  for (int row = 0; row < list->rowCount(); ++row) {
    QStringList cells;
    for (int col = 0; col < columns; ++col) cells << list->Text(row, col);
    rows << cells.join('|');
  }
  return rows;
}

int Pieces(const zolva::TBoard& board) {
  int count = 0;
  for (auto cell : board.Cells) count += cell != 0;
  return count;
}

// What the list reports when a row is double-clicked.
void DoubleClickRow(TfrmZolvaTrn& main, int row) {
  emit main.lvSchedule->cellDoubleClicked(row, 0);
}

}  // namespace

// QTest::addColumn and QFETCH carry values through Qt's metatype system, which has to know this
// type. The macro must stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(std::function<void(TempFolder&)>)

class CupLongTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this once before the other tests. The text table is filled before the first
  // window is made, and the reference run is played here rather than in the middle of whichever
  // test asks for it first.
  void initTestCase() {
    zolva::FillTextTable();
    Uninterrupted();
  }

  void resumeGoesOnToTheUninterruptedFiles_data() {
    QTest::addColumn<int>("games");
    QTest::addColumn<QString>("tail");
    QTest::newRow("nothing played yet") << 0 << "";
    QTest::newRow("after two games") << 2 << "";
    QTest::newRow("before the last game") << 5 << "";
    // Game 5 is Dan VS Ann, so this is its line cut off while being written. The resumed run has
    // to drop the fragment and play game 5 again, or GAMES.LOG would not match.
    QTest::newRow("half a line after four") << 4 << "Dan VS Ann - Pla";
  }
  void resumeGoesOnToTheUninterruptedFiles() {
    QFETCH(int, games);
    QFETCH(QString, tail);
    TempFolder folder;
    Interrupted(folder, games, tail.toStdString());
    CupWindows cup;
    cup.Load(folder.Path());
    QVERIFY(cup.Main.mnuResume->isEnabled());
    QVERIFY(cup.Main.mnuStart->isEnabled());
    cup.Main.mnuResume->trigger();
    const RunFiles files = Files(folder);
    // Whole contents are compared, so a game logged twice, a skipped game or a leftover half line
    // would each fail here.
    QCOMPARE(files.Games, Uninterrupted().Games);
    QCOMPARE(files.Moves, Uninterrupted().Moves);
    QCOMPARE(files.Results, Uninterrupted().Results);
    QCOMPARE(files.Competitors, Uninterrupted().Competitors);
    QCOMPARE(cup.Main.GameCount(), 6);
    for (int k = 0; k < 6; ++k) QVERIFY(cup.Main.RowImage(k) >= 1);
    QCOMPARE(cup.Dialogs.Captions(), QStringList{"Congratulations!"});
    QVERIFY2(!cup.Main.mnuResume->isEnabled(), "a finished run has nothing to resume");
    QCOMPARE(cup.Main.StatusText(), QString("Finished"));
    QVERIFY2(cup.Main.Progress->text().startsWith("game 6 of 6, "),
             qPrintable(cup.Main.Progress->text()));
    // Times are known only for the games played now: a contestant with none shows none.
    const auto* standings = cup.Main.frmStandings->lvStandings;
    // Columns 7, 8 and 9 are the average time, the longest time and the count over 2000 ms. They
    // must show "-" together or not at all.
    int untimed = 0;
    for (int row = 0; row < standings->rowCount(); ++row) {
      const bool none = standings->Text(row, 7) == "-";
      untimed += none;
      QCOMPARE(standings->Text(row, 8) == "-", none);
      QCOMPARE(standings->Text(row, 9) == "-", none);
    }
    if (games == 0) QCOMPARE(untimed, 0);
    // Only Dan VS Cid is played after the resume, so Ann has no times.
    if (games == 5) QCOMPARE(untimed, 1);  // the last game leaves one of the three out
  }

  // Read while the run goes on: the games played before the resume count among those done,
  // so the time left is for the games still to play. Each game seems to take 20 s.
  void progressOfAResumedRunCountsTheGamesBefore() {
    TempFolder folder;
    Interrupted(folder, 2);
    CupWindows cup;
    cup.Load(folder.Path());
    // Replaces real time so that the expected texts are exact. Counting starts at row 2 because
    // rows 0 and 1 were played before the resume and took no time in this one: while game 5 is
    // played, rows 2 and 3 are done and the clock says 40 s.
    cup.Main.Progress->SetElapsedClock([&cup] {
      int played = 0;
      for (int k = 2; k < cup.Main.GameCount(); ++k)
        played += cup.Main.RowImage(k) >= 1;
      return std::chrono::milliseconds(20000 * played);
    });
    QStringList seen;
    QTimer watch;
    watch.setInterval(0);
    // A zero interval timer fires whenever the event loop runs, so it looks at the window from
    // inside the run, which handles events while it plays.
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!cup.Main.StatusText().startsWith("Playing: ")) return;
      // The text as each game begins.
      const QString text = cup.Main.Progress->text();
      // Only the part before the first comma, such as "game 4 of 6", is compared, so one text is
      // kept for each game even if the time behind it changes later.
      if (seen.isEmpty() || seen.last().section(',', 0, 0) != text.section(',', 0, 0))
        seen << text;
    });
    watch.start();
    cup.Main.mnuResume->trigger();
    watch.stop();
    // The time left is the average of the games played now times the games still to finish, the
    // current one included. At game 4 one game took 20 s and three remain, giving 1:00; at game 5
    // it is 40 / 2 * 2 = 40 s. Game 3 has no average yet, so it shows no estimate.
    QCOMPARE(seen, (QStringList{"game 3 of 6, 0:00", "game 4 of 6, 0:20, ~1:00 left",
                                "game 5 of 6, 0:40, ~0:40 left", "game 6 of 6, 1:00, ~0:20 left"}));
  }

  void resumeIsOfferedOnlyForAnUnfinishedRunOfTheRoster_data() {
    QTest::addColumn<std::function<void(TempFolder&)>>("prepare");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("why");  // the disabled item's tip
    // The lambdas are wrapped explicitly because a test row's value must have exactly the type its
    // column was declared with.
    QTest::newRow("interrupted run")
        << std::function<void(TempFolder&)>([](TempFolder& f) { Interrupted(f, 3); }) << true << "";
    QTest::newRow("no run yet") << std::function<void(TempFolder&)>(AddThree) << false << "";
    QTest::newRow("finished run") << std::function<void(TempFolder&)>([](TempFolder& f) {
      Interrupted(f, 6);
      f.Write("COMPETITORS.CSV", Uninterrupted().Competitors);
    }) << false << "The tournament cannot be resumed: ";
    // The files on disk still describe a run of three, while the folder now holds four
    // contestants.
    QTest::newRow("another roster") << std::function<void(TempFolder&)>([](TempFolder& f) {
      Interrupted(f, 3);
      f.AddContestant("left-0.exe", "Zed");
    }) << false << "The tournament cannot be resumed: the roster differs";
  }
  void resumeIsOfferedOnlyForAnUnfinishedRunOfTheRoster() {
    QFETCH(std::function<void(TempFolder&)>, prepare);
    QFETCH(bool, offered);
    QFETCH(QString, why);
    TempFolder folder;
    prepare(folder);
    CupWindows cup;
    QVERIFY(!cup.Main.mnuResume->isEnabled());
    cup.Load(folder.Path());
    QCOMPARE(cup.Main.mnuResume->isEnabled(), offered);
    // The status line tells what the menu offers.
    QCOMPARE(cup.Main.StatusText(),
             QString(offered ? TfrmZolvaTrn::ResumableStatus
                             : "Click \"Start Tournament\" to begin..."));
    const QString tip = cup.Main.mnuResume->toolTip();
    // An empty reason stands for two cases, a run that can be resumed and a folder without a run;
    // in neither may the tip speak of a refusal.
    if (why.isEmpty())
      QVERIFY2(!tip.contains("cannot be resumed"), qPrintable(tip));
    else
      QVERIFY2(tip.startsWith(why), qPrintable(tip));
  }

  void resumeRefusesLogsChangedSinceTheLoad() {
    TempFolder folder;
    Interrupted(folder, 3);
    CupWindows cup;
    cup.Load(folder.Path());
    QVERIFY(cup.Main.mnuResume->isEnabled());
    std::string games = folder.Read("GAMES.LOG");
    // Both names are 10 characters long, so only the pairing in the first game's line changes and
    // the rest of the log stays where it was.
    games.replace(games.find("Ann VS Cid"), 10, "Cid VS Ann");
    folder.Write("GAMES.LOG", games);
    // Taken after the change, so the later comparison shows that a refused resume writes nothing
    // to the logs.
    const RunFiles before = Files(folder);
    // The menu item was enabled at load time, so this passes only if the click checks the logs
    // again.
    cup.Main.mnuResumeClick();
    QCOMPARE(cup.Dialogs.Messages.size(), std::size_t{1});
    const auto& box = cup.Dialogs.Messages[0];
    QCOMPARE(box.Caption, QString("Resume Tournament"));
    QCOMPARE(box.Icon, QMessageBox::Warning);
    QVERIFY2(box.Text.startsWith("The tournament cannot be resumed: the GAMES.LOG line of game 1 "
                                 "is not \"Ann VS Cid\""),
             qPrintable(box.Text));
    const RunFiles after = Files(folder);
    QCOMPARE(after.Games, before.Games);
    QCOMPARE(after.Moves, before.Moves);
    QCOMPARE(cup.Main.GameCount(), 0);
    QVERIFY(!cup.Main.mnuResume->isEnabled());
  }

  // "game k of N" while game k is played; the status texts stay as they were.
  void progressAndStandingsDuringARun() {
    TempFolder folder;
    AddThree(folder);
    CupWindows cup;
    cup.Load(folder.Path());
    QStringList progress, statuses;
    QStringList standingsSeen;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      const QString text = cup.Main.Progress->text().section(',', 0, 0);
      if (!cup.Main.StatusText().startsWith("Playing: ")) return;
      if (progress.isEmpty() || progress.last() != text) {
        progress << text;
        statuses << cup.Main.StatusText();
        // No replay while a run goes on.
        cup.Main.ReplayGame(0);
        // Inside the lambda a failing QVERIFY returns from the lambda alone: the failure is
        // recorded and the run goes on.
        QVERIFY(!cup.Main.Replaying());
        // Row 0 is the leader and column 3 the points. Ann wins games 1, 2 and 3 at 3 points each,
        // so games 2, 3 and 4 begin with 3, 6 and 9. Dan wins the last three and only draws level
        // at 9 after game 6, so the value stays 9.
        standingsSeen << cup.Main.frmStandings->lvStandings->Text(0, 3);
      }
    });
    watch.start();
    cup.Main.mnuStartClick();
    watch.stop();
    QCOMPARE(progress, (QStringList{"game 1 of 6", "game 2 of 6", "game 3 of 6", "game 4 of 6",
                                    "game 5 of 6", "game 6 of 6"}));
    QCOMPARE(statuses,
             (QStringList{"Playing: Ann VS Cid", "Playing: Ann VS Dan", "Playing: Cid VS Ann",
                          "Playing: Cid VS Dan", "Playing: Dan VS Ann", "Playing: Dan VS Cid"}));
    // The leader's points as each game began: the standings follow every game.
    QCOMPARE(standingsSeen, (QStringList{"0", "3", "6", "9", "9", "9"}));
    // The panel must have room for its widest text, not just for the one this short run leaves in
    // it.
    const QFontMetrics metrics(cup.Main.Progress->font());
    QVERIFY(metrics.horizontalAdvance(zolva::TProgressPanel::WidestText()) <=
            cup.Main.Progress->contentsRect().width());
    QVERIFY(metrics.horizontalAdvance(cup.Main.Progress->text()) <=
            cup.Main.Progress->contentsRect().width());
  }

  void standingsSaveWritesTheRankedTableAsCsv() {
    TempFolder folder;
    AddThree(folder);
    CupWindows cup;
    cup.Load(folder.Path());
    cup.Main.mnuStartClick();
    cup.Main.mnuShowStandings->trigger();
    const std::string file = folder.File("ranked.csv");
    // Cancelled first: nothing is written; then saved where the dialog says.
    cup.Dialogs.SaveFiles = {std::nullopt, QString::fromStdString(file)};
    // The answers are used in order, one for each click: the first is the cancelled dialog, the
    // second the path.
    cup.Main.frmStandings->btnSave->click();
    QVERIFY(!folder.Exists("ranked.csv"));
    cup.Main.frmStandings->btnSave->click();
    QCOMPARE(cup.Dialogs.SaveRequests.size(), std::size_t{2});
    QCOMPARE(cup.Dialogs.SaveRequests[0].Owner, static_cast<QWidget*>(cup.Main.frmStandings));
    QCOMPARE(cup.Dialogs.SaveRequests[0].StartPath,
             QString::fromStdString(folder.File("STANDINGS.csv")));
    const QStringList lines = QString::fromStdString(folder.Read("ranked.csv")).split("\r\n");
    QCOMPARE(lines.size(), 5);  // a header, three rows and the end after the last CR LF
    QCOMPARE(lines[0], QString("Rank,ID,Program,Author,Points,Wins,Draws,Losses,Avg ms,Max ms,"
                               ">2000 ms"));
    // Only the start of each line is checked because the times after it vary. Three wins make 9
    // points, and the file has an ID column that the window does not show.
    QVERIFY2(lines[1].startsWith("1,1,left-1.exe,Ann,9,3,0,1,"), qPrintable(lines[1]));
    QVERIFY2(lines[2].startsWith("1,3,seq000111242424353535-4.exe,Dan,9,3,0,1,"),
             qPrintable(lines[2]));
    // Two contestants share rank 1, so the next rank is 3.
    QVERIFY2(lines[3].startsWith("3,2,same-3.exe,Cid,0,0,0,4,"), qPrintable(lines[3]));
    QCOMPARE(lines[4], QString());
    QVERIFY(cup.Dialogs.Messages.size() >= 1);  // "Tournament finished!" and no error box
    QCOMPARE(cup.Dialogs.Messages.back().Caption, QString("Congratulations!"));
  }

  void standingsWindowAfterARun() {
    TempFolder folder;
    AddThree(folder);
    CupWindows cup;
    QVERIFY(!cup.Main.mnuShowStandings->isEnabled());
    cup.Load(folder.Path());
    cup.Main.mnuStartClick();
    cup.Main.mnuShowStandings->trigger();
    const auto& window = *cup.Main.frmStandings;
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QString("Standings"));
    // Ann and Dan beat Cid twice and each other once as first mover.
    QCOMPARE(StandingsRows(window, 7),
             (QStringList{"1|left-1.exe|Ann|9|3|0|1", "1|seq000111242424353535-4.exe|Dan|9|3|0|1",
                          "3|same-3.exe|Cid|0|0|0|4"}));
    for (int row = 0; row < 3; ++row) {
      bool number = false;
      // The flag tells a real 0 from text that is no number: "-" would also convert to 0 but leave
      // number false.
      const int average = window.lvStandings->Text(row, 7).toInt(&number);
      QVERIFY(number);
      QVERIFY(average <= window.lvStandings->Text(row, 8).toInt());
      QCOMPARE(window.lvStandings->Text(row, 9), QString("0"));
    }
    const QStringList headers{"Rank",  "Program", "Author", "Points", "Wins",
                              "Draws", "Losses",  "Avg ms", "Max ms", ">2000 ms"};
    const QFontMetrics metrics(window.lvStandings->horizontalHeader()->font());
    for (int col = 0; col < headers.size(); ++col) {
      QCOMPARE(window.lvStandings->horizontalHeaderItem(col)->text(), headers[col]);
      // The header's text and its margins fit the column.
      QVERIFY2(metrics.horizontalAdvance(headers[col]) + 8 <= window.lvStandings->columnWidth(col),
               qPrintable(headers[col]));
    }
  }

  void replayEndsOnTheRecordsFinalBoard() {
    TempFolder folder;
    AddThree(folder);
    CupWindows cup;
    cup.Load(folder.Path());
    cup.Main.mnuStartClick();
    // Ann VS Dan played once more, on its own: where the game itself ends.
    cup.Main.PlayGame(1);
    // A copy, because the replay below draws on the same board.
    const zolva::TBoard last = cup.Main.Board->Board;
    const zolva::TOutcome lastOutcome = cup.Main.Board->Outcome;
    QCOMPARE(lastOutcome, zolva::TOutcome(1));

    DoubleClickRow(cup.Main, 1);  // Ann VS Dan
    QVERIFY(cup.Main.Replaying());
    // Checked before the event loop runs again, so the replay has cleared the board but placed
    // nothing yet. The two waits that follow run the loop and let it advance.
    QCOMPARE(Pieces(cup.Main.Board->Board), 0);
    QTRY_COMPARE_WITH_TIMEOUT(Pieces(cup.Main.Board->Board), 1, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!cup.Main.Replaying(), 30000);
    QCOMPARE(cup.Main.Board->Board, last);
    QCOMPARE(cup.Main.Board->Outcome, lastOutcome);
  }

  void aCommandStopsAReplay() {
    TempFolder folder;
    AddThree(folder);
    CupWindows cup;
    cup.Load(folder.Path());
    cup.Main.mnuStartClick();
    cup.Main.ReplayGame(1);
    QVERIFY(cup.Main.Replaying());
    cup.Main.mnuLoadContestantsClick();  // the picker is cancelled
    QVERIFY(!cup.Main.Replaying());
    // The replay must stop even though the picker was cancelled and nothing was loaded. The copy
    // is compared after 700 ms of running events, in which a step still pending would change the
    // board.
    const zolva::TBoard stopped = cup.Main.Board->Board;
    QTest::qWait(2 * 300 + 100);
    QCOMPARE(cup.Main.Board->Board, stopped);
    cup.Main.ReplayGame(99);
    QVERIFY2(!cup.Main.Replaying(), "no such game");
  }

  void folderPickerOpensOnTheLastFolder() {
    TempFolder folder, settingsFolder;
    AddThree(folder);
    // Declared before the windows that use it through a pointer, so it outlives them. It lies in
    // its own folder, apart from the contestants.
    QSettings memory(QString::fromStdString(settingsFolder.File("zolvacup.ini")),
                     QSettings::IniFormat);
    {
      CupWindows cup;
      cup.Main.SetFolderMemory(&memory);
      cup.Load(folder.Path());
      cup.Main.mnuLoadContestantsClick();  // cancelled: the memory keeps the folder
      // Load goes through the picker too: its request starts with no folder, and the click after
      // it starts in the folder just loaded.
      QCOMPARE(cup.Dialogs.FolderStarts,
               (QStringList{QString(), QString::fromStdString(folder.Path())}));
    }
    // Writes the settings out to the file, from which the second QSettings object is to read them.
    memory.sync();
    QSettings later(QString::fromStdString(settingsFolder.File("zolvacup.ini")),
                    QSettings::IniFormat);
    CupWindows cup;
    cup.Main.SetFolderMemory(&later);
    // Nothing has been loaded in this window, so the start folder can come only from the settings.
    cup.Main.mnuLoadContestantsClick();
    QCOMPARE(cup.Dialogs.FolderStarts, QStringList{QString::fromStdString(folder.Path())});
  }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(CupLongTest)
#include "tst_cuplong.moc"
