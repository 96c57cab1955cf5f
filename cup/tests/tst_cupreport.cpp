// Main > Save Report...: the library's page for the loaded folder, to the file the save
// dialog gives; and the ratings in View > Standings.

#include <QtTest>
#include <filesystem>

#include "CupWindows.h"
#include "KnownTournament.h"
#include "TempFolder.h"
#include "zolva/Report.h"
#include "zolva/ReportView.h"
#include "zolva/ZolvaLang.h"
#include "zolva/ufrmStandings.h"

using zolva::testing::CupWindows;
using zolva::testing::TempFolder;

namespace {

// Every contestant goes into the folder before Load, which is then given a complete folder. The
// byte for byte comparison with KnownResults further down counts on exactly this set.
void LoadKnown(CupWindows& cup, TempFolder& folder) {
  for (const auto& c : zolva::testing::KnownContestants) folder.AddContestant(c.FileName, c.Author);
  cup.Load(folder.Path());
}

}  // namespace

class CupReportTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { zolva::FillTextTable(); }

  // The handler is called directly as well, so the test shows that it asks for no file without a
  // loaded folder, even where the disabled menu item is bypassed.
  void saveReportNeedsALoadedFolder() {
    CupWindows cup;
    QVERIFY(!cup.Main.mnuSaveReport->isEnabled());
    cup.Main.mnuSaveReportClick();
    QVERIFY(cup.Dialogs.SaveRequests.empty());
    TempFolder folder;
    LoadKnown(cup, folder);
    QVERIFY(cup.Main.mnuSaveReport->isEnabled());
  }

  // A loaded folder whose run was never started: the box says why, nothing is written.
  void noRunIsExplainedInABox() {
    CupWindows cup;
    TempFolder folder, out;
    LoadKnown(cup, folder);
    // A queued path stands for a file picked in the save dialog, so the click gets past the dialog
    // and the box comes from the folder's missing log, not from a cancel.
    cup.Dialogs.SaveFiles.push_back(QString::fromStdString(out.File("page.html")));
    cup.Main.mnuSaveReportClick();
    QCOMPARE(cup.Dialogs.Messages.size(), std::size_t{1});
    const zolva::MessageRequest& box = cup.Dialogs.Messages.back();
    QCOMPARE(box.Caption, QString("Save Report"));
    QCOMPARE(box.Icon, QMessageBox::Warning);
    QVERIFY2(box.Text.contains("the folder has no GAMES.LOG"), qPrintable(box.Text));
    QVERIFY(!out.Exists("page.html"));
  }

  void savesTheLibrarysPageAfterARun() {
    CupWindows cup;
    TempFolder folder, out;
    LoadKnown(cup, folder);
    cup.Main.mnuStartClick();
    QCOMPARE(QByteArray::fromStdString(folder.Read("RESULTS.CSV")),
             QByteArray::fromStdString(zolva::testing::KnownResults));

    // Cancelled: nothing written.
    cup.Main.mnuSaveReportClick();
    QCOMPARE(cup.Dialogs.SaveRequests.size(), std::size_t{1});
    // A reference into the request list, so it is read only before the second click, which asks
    // for a file again.
    const zolva::OpenFileRequest& asked = cup.Dialogs.SaveRequests.front();
    QCOMPARE(asked.Owner, static_cast<QWidget*>(&cup.Main));
    QCOMPARE(asked.StartPath, QString::fromStdString(folder.File("REPORT.HTML")));
    QCOMPARE(asked.DefaultSuffix, QString("html"));
    QVERIFY(!folder.Exists("REPORT.HTML"));

    // The load and the run may have raised boxes of their own, so the successful save is checked
    // by the count staying the same, not by its being zero.
    const std::size_t boxes = cup.Dialogs.Messages.size();
    cup.Dialogs.SaveFiles.push_back(QString::fromStdString(out.File("page.html")));
    cup.Main.mnuSaveReportClick();
    QCOMPARE(cup.Dialogs.Messages.size(), boxes);
    // The expected page is made from the same folder by a direct library call. Both pages go to a
    // separate folder, so neither adds a file to the tournament's own.
    zolva::WriteReport(folder.Path(), out.File("library.html"));
    QCOMPARE(QByteArray::fromStdString(out.Read("page.html")),
             QByteArray::fromStdString(out.Read("library.html")));
    // Three contestants who each meet every other twice make 3 x 2 = 6 games.
    QVERIFY(out.Read("page.html").find("Finished: all 6 games played") != std::string::npos);
    QCOMPARE(cup.Main.StatusText(),
             QString("Report saved: ") + QString::fromStdString(out.File("page.html")));

    // The standings window rates the run as the library does: Ann, Cy, Bob.
    const zolva::TReportView& view = *cup.Main.frmStandings->lvStandings;
    QCOMPARE(view.horizontalHeaderItem(10)->text(), QString("Rating"));
    QCOMPARE(view.horizontalHeaderItem(11)->text(), QString("95 % interval"));
    const QStringList ratings{view.Text(0, 10), view.Text(1, 10), view.Text(2, 10)};
    // The ratings are centred on zero: 150 + 77 - 227 = 0.
    QCOMPARE(ratings, (QStringList{"+150", "+77", "-227"}));
    // The middle of the interval is (-141 + 440) / 2 = 149.5, in line with the rounded +150 beside
    // it.
    QCOMPARE(view.Text(0, 11), QString("-141 to +440"));
  }
};

QTEST_MAIN(CupReportTest)
#include "tst_cupreport.moc"
