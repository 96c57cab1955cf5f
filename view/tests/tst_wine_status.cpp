// Wine's first preparation in a process takes a while with the message loop blocked: the
// window's status text says so during it and shows its earlier text again after.

#include <QLabel>
#include <QTimer>
#include <QtTest>

#include "TempFolder.h"
#include "zolva/WineHost.h"
#include "zolva/WineStatus.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

class WineStatusTest : public QObject {
  Q_OBJECT

 private slots:
  void statusTextDuringThePreparation() {
    if (zolva::FindWineInstall().Wine.empty()) QSKIP("Wine is not installed");
    if (zolva::testing::PeFixturePath().empty()) QSKIP("mingw-w64 did not build the fixture");
    zolva::FillTextTable();
    QLabel status(QStringLiteral("Click Start"));
    zolva::TWineStatus wine([&](const QString& text) { status.setText(text); },
                            [&] { return status.text(); });
    QStringList seen;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (seen.isEmpty() || seen.last() != status.text()) seen << status.text();
    });
    watch.start();
    zolva::testing::TempFolder folder;
    zolva::TZolvaApp runner(folder.AddPeContestant("wendy.exe", "Wendy"));
    runner.ProcessMessages = [] { QCoreApplication::processEvents(); };
    // Asked as a tournament asks, up to three times: on a busy machine one Wine start can take
    // longer than the limit, and the preparation (what is checked here) comes once however often.
    bool answered = false;
    for (int tries = 0; tries < 3 && !answered; ++tries) answered = runner.QueryAuthor();
    QVERIFY2(answered, runner.LastError().c_str());
    watch.stop();
    QCOMPARE(runner.Author(), std::string("Wendy"));
    // The first event served is the one the notice serves, to paint its text.
    QCOMPARE(seen, (QStringList{"Preparing Wine...", "Click Start"}));
    QCOMPARE(status.text(), QStringLiteral("Click Start"));
  }
};

QTEST_MAIN(WineStatusTest)
#include "tst_wine_status.moc"
