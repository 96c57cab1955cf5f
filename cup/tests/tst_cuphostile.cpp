// A tournament through the window with contestants that escape their process group and
// link result files out of the folder (POSIX): the window gets the runner's protection.

#include <sys/stat.h>
#include <sys/wait.h>

#include <QtTest>
#include <cerrno>
#include <filesystem>

#include "CupWindows.h"
#include "TempFolder.h"
#include "zolva/Sandbox.h"
#include "zolva/ZolvaLang.h"

using zolva::testing::CupWindows;
using zolva::testing::TempFolder;

namespace {

bool IsLink(const TempFolder& folder, const std::string& name) {
  struct stat info;
  return ::lstat(folder.File(name).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool NoChildLeft() {
  errno = 0;
  return ::waitpid(-1, nullptr, WNOHANG | __WALL) == -1 && errno == ECHILD;
}

}  // namespace

class CupHostileTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { zolva::FillTextTable(); }

  // Both play like "left", so the files must be those of a tournament of innocents.
  void escapesAndLinksChangeNothing() {
    TempFolder outside;
    outside.Write("keep.txt", "outside bytes\n");
    TempFolder folder;
    folder.AddContestant("escapedouble-a.exe", "Ann");
    folder.AddContestant("link-b.exe", "Bob");
    folder.Write("link-b.exe.target", outside.File("keep.txt"));
    CupWindows cup;
    cup.Load(folder.Path());
    cup.Main.mnuStartClick();

    TempFolder clean;
    clean.AddContestant("left-a.exe", "Ann");
    clean.AddContestant("left-b.exe", "Bob");
    CupWindows reference;
    reference.Load(clean.Path());
    reference.Main.mnuStartClick();

    QCOMPARE(cup.Dialogs.Captions(), reference.Dialogs.Captions());
    COMPARE_FILE(folder, "GAMES.LOG", clean.Read("GAMES.LOG"));
    COMPARE_FILE(folder, "RESULTS.CSV", clean.Read("RESULTS.CSV"));
    QString roster = QString::fromStdString(clean.Read("COMPETITORS.CSV"));
    roster.replace("left-a.exe", "escapedouble-a.exe").replace("left-b.exe", "link-b.exe");
    COMPARE_FILE(folder, "COMPETITORS.CSV", roster.toStdString());
    QVERIFY(!IsLink(folder, "RESULTS.CSV"));
    QVERIFY(!IsLink(folder, "COMPETITORS.CSV"));
    QCOMPARE(QString::fromStdString(outside.Read("keep.txt")), QString("outside bytes\n"));
    QVERIFY(NoChildLeft());
  }

  // With the window's sandbox ticked: one contestant cuts GAMES.LOG, forges lines in the
  // other result files and overwrites its rival's program, the other keeps a data file
  // between its moves. Both play like "left", so the files are a tournament of innocents'.
  void sandboxedCheatsChangeNothing() {
    if (const std::string reason = zolva::SandboxUnavailableReason(); !reason.empty())
      QSKIP(("no sandbox here: " + reason).c_str());
    TempFolder folder;
    folder.AddContestant("keeper-a.exe", "Ann");
    folder.AddContestant("overwrite-b.exe", "Bob");
    folder.Write("overwrite-b.exe.target",
                 "keeper-a.exe\nGAMES.LOG\nMOVES.LOG\nCOMPETITORS.CSV\nRESULTS.CSV\n");
    const std::string rival = folder.Read("keeper-a.exe");
    CupWindows cup;
    QVERIFY(!cup.Main.mnuSandbox->isChecked());  // the tests run without one by default
    cup.Main.mnuSandbox->trigger();
    QVERIFY(cup.Main.mnuSandbox->isChecked());
    cup.Load(folder.Path());
    cup.Main.mnuStartClick();

    TempFolder clean;
    clean.AddContestant("left-a.exe", "Ann");
    clean.AddContestant("left-b.exe", "Bob");
    CupWindows reference;
    reference.Load(clean.Path());
    reference.Main.mnuStartClick();

    QCOMPARE(cup.Dialogs.Captions(), reference.Dialogs.Captions());
    COMPARE_FILE(folder, "GAMES.LOG", clean.Read("GAMES.LOG"));
    COMPARE_FILE(folder, "RESULTS.CSV", clean.Read("RESULTS.CSV"));
    QString roster = QString::fromStdString(clean.Read("COMPETITORS.CSV"));
    roster.replace("left-a.exe", "keeper-a.exe").replace("left-b.exe", "overwrite-b.exe");
    COMPARE_FILE(folder, "COMPETITORS.CSV", roster.toStdString());
    QVERIFY(folder.Read("keeper-a.exe") == rival);
    // The exchange files and the keeper's data stayed in the contestants' layers.
    QVERIFY(!folder.Exists("ZOLVA.SIS"));
    QVERIFY(!folder.Exists("keeper-a.exe.data"));
  }
};

QTEST_MAIN(CupHostileTest)
#include "tst_cuphostile.moc"
