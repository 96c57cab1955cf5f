// Games at once in the tournament window: the serial files byte for byte, every game in
// play marked in the schedule, the board following the lowest-numbered game in play, the
// setting kept, and a worker program that is not there.

#include <QActionGroup>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <set>

#include "CupWindows.h"
#include "KnownTournament.h"
#include "TempFolder.h"
#include "zolva/ReportView.h"
#include "zolva/ZolvaImage.h"
#include "zolva/ZolvaLang.h"

using zolva::testing::CupWindows;
using zolva::testing::TempFolder;

namespace {

void AddKnownContestants(TempFolder& folder) {
  for (const auto& contestant : zolva::testing::KnownContestants)
    folder.AddContestant(contestant.FileName, contestant.Author);
}

zolva::TBoard BoardOf(const std::string& columns) {
  zolva::TBoard board;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int col = columns[i] - '0';
    board.At(zolva::DropRow(board, col), col) = i % 2 == 0 ? 1 : 2;
  }
  return board;
}

}  // namespace

class CupJobsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { zolva::FillTextTable(); }

  void theFilesAreTheSerialOnes_data() {
    QTest::addColumn<int>("games");
    for (const int games : {1, 2, 3, 8}) QTest::newRow(qPrintable(QString::number(games))) << games;
  }

  void theFilesAreTheSerialOnes() {
    QFETCH(int, games);
    TempFolder folder;
    AddKnownContestants(folder);
    CupWindows cup;
    cup.Main.SetWorkerProgram(ZOLVAREF_PATH);
    cup.Main.SetGamesAtOnce(games);
    cup.Load(folder.Path());
    cup.Main.mnuStartClick();
    COMPARE_FILE(folder, "GAMES.LOG", zolva::testing::KnownGamesLog);
    COMPARE_FILE(folder, "MOVES.LOG", zolva::testing::KnownMovesLog);
    COMPARE_FILE(folder, "RESULTS.CSV", zolva::testing::KnownResults);
    COMPARE_FILE(folder, "COMPETITORS.CSV", zolva::testing::KnownCompetitorsAfter);
    QCOMPARE(cup.Dialogs.Messages.size(), std::size_t{1});
    QCOMPARE(cup.Dialogs.Messages.back().Text, QStringLiteral("Tournament finished!"));
    for (int k = 0; k < cup.Main.GameCount(); ++k) QVERIFY(cup.Main.RowImage(k) > 0);
  }

  void theScheduleAndTheBoardFollowTheGamesInPlay_data() {
    QTest::addColumn<int>("games");
    QTest::newRow("one at a time") << 1;
    QTest::newRow("three at once") << 3;
  }

  // Three at once: the first three games are marked in play together (a game stays marked
  // until its result is handed on in schedule order), and while the fifth game waits out
  // its time-out (the lowest in play then) the board shows its moves, as one at a time.
  void theScheduleAndTheBoardFollowTheGamesInPlay() {
    QFETCH(int, games);
    TempFolder folder;
    AddKnownContestants(folder);
    CupWindows cup;
    cup.Main.SetWorkerProgram(ZOLVAREF_PATH);
    cup.Main.SetGamesAtOnce(games);
    cup.Load(folder.Path());
    std::size_t mostInPlay = 0;
    std::set<int> inPlay;
    QObject::connect(cup.Main.lvSchedule->model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& first, const QModelIndex& last) {
                       for (int row = first.row(); row <= last.row(); ++row) {
                         if (cup.Main.RowImage(row) == zolva::RowImagePlaying)
                           inPlay.insert(row);
                         else
                           inPlay.erase(row);
                       }
                       mostInPlay = std::max(mostInPlay, inPlay.size());
                     });
    const zolva::TBoard fifthBeforeItsTimeOut = BoardOf("1421440352");
    bool followed = false;
    QTimer sample;
    sample.setInterval(10);
    QObject::connect(&sample, &QTimer::timeout, [&] {
      followed = followed || cup.Main.Board->Board == fifthBeforeItsTimeOut;
    });
    sample.start();
    cup.Main.mnuStartClick();
    if (games == 1)
      QCOMPARE(mostInPlay, std::size_t{1});
    else
      QVERIFY2(mostInPlay >= 3, qPrintable(QString::number(mostInPlay)));
    QVERIFY(followed);
    COMPARE_FILE(folder, "GAMES.LOG", zolva::testing::KnownGamesLog);
  }

  // A quit while workers play stops the run as it stops one game at a time: the games
  // handed on so far are logged, in order, and nothing is finished.
  void quitDuringARun() {
    TempFolder folder;
    AddKnownContestants(folder);
    CupWindows cup;
    cup.Main.SetWorkerProgram(ZOLVAREF_PATH);
    cup.Main.SetGamesAtOnce(3);
    cup.Load(folder.Path());
    QTimer quit;
    quit.setInterval(0);
    QObject::connect(&quit, &QTimer::timeout, [&] {
      if (!cup.Main.StatusText().startsWith(QStringLiteral("Playing: "))) return;
      quit.stop();
      cup.Main.mnuQuitClick();
    });
    quit.start();
    cup.Main.mnuStartClick();
    QVERIFY(cup.Main.Terminated());
    QVERIFY(cup.Dialogs.Messages.empty());
    QVERIFY(!folder.Exists("RESULTS.CSV"));
    const std::string log = folder.Read("GAMES.LOG");
    QVERIFY(log.size() < zolva::testing::KnownGamesLog.size());
    QCOMPARE(zolva::testing::KnownGamesLog.substr(0, log.size()), log);
  }

  void theSettingIsKept() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("cup.ini")), QSettings::IniFormat);
    {
      CupWindows cup;
      cup.Main.SetFolderMemory(&settings);
      QCOMPARE(cup.Main.GamesAtOnce(), 1);
      const QList<QAction*> choices = cup.Main.grpGamesAtOnce->actions();
      QCOMPARE(choices.size(), 5);
      QVERIFY(choices[0]->isChecked());
      choices[2]->trigger();
      QCOMPARE(cup.Main.GamesAtOnce(), 4);
    }
    CupWindows cup;
    cup.Main.SetFolderMemory(&settings);
    QCOMPARE(cup.Main.GamesAtOnce(), 4);
    QVERIFY(cup.Main.grpGamesAtOnce->actions()[2]->isChecked());
    // A number from elsewhere is kept within the schedule's size.
    cup.Main.SetGamesAtOnce(0);
    QCOMPARE(cup.Main.GamesAtOnce(), 1);
  }

  void aMissingWorkerProgramIsAnErrorBox() {
    TempFolder folder;
    AddKnownContestants(folder);
    CupWindows cup;
    cup.Main.SetWorkerProgram(folder.File("no-such-zolvaref"));
    cup.Main.SetGamesAtOnce(2);
    cup.Load(folder.Path());
    cup.Main.mnuStartClick();
    QCOMPARE(cup.Dialogs.Messages.size(), std::size_t{1});
    QVERIFY2(cup.Dialogs.Messages.back().Text.contains(QStringLiteral("cannot start the worker")),
             qPrintable(cup.Dialogs.Messages.back().Text));
    QVERIFY(cup.Main.mnuStart->isEnabled());
    QVERIFY(!folder.Exists("RESULTS.CSV"));
  }
};

QTEST_MAIN(CupJobsTest)
#include "tst_cupjobs.moc"
