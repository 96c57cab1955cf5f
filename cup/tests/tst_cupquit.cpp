// A quit asked for during a load: the load goes on to its end, every box it shows is
// really shown (a modal box runs its own event loop, which a quit already taken from the
// queue would end at once), and the program ends afterwards. Real boxes, real loops.

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "TempFolder.h"
#include "zolva/UserDialogs.h"
#include "zolva/ZolvaLang.h"
#include "zolva/ufrmCompetitors.h"
#include "zolva/ufrmTable.h"
#include "zolva/ufrmZolvaTrn.h"

using zolva::testing::TempFolder;

namespace {

// Qt's own boxes, each closed by a timer of its own once its event loop has run for a
// while; a box whose loop ended before that was never seen and is not recorded.
class ClosingDialogs final : public zolva::TUserDialogs {
 public:
  QMessageBox::StandardButton Message(const zolva::MessageRequest& request) override {
    QMessageBox box(request.Icon, request.Caption, request.Text, request.Buttons, request.Owner);
    QPointer<QMessageBox> alive(&box);
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (alive && box.isVisible()) {
        Seen << request.Caption + ": " + request.Text;
        box.accept();
      }
    });
    closer.start(100);
    if (OnMessage) OnMessage();
    return static_cast<QMessageBox::StandardButton>(box.exec());
  }
  std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return Folder; }
  std::optional<QString> ChooseFile(const zolva::OpenFileRequest&) override { return std::nullopt; }

  QString Folder;
  QStringList Seen;
  std::function<void()> OnMessage;
};

}  // namespace

class CupQuitTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { zolva::FillTextTable(); }

  void boxesOfALoadAreSeenAfterAQuit_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Quit command") << "menu";
    QTest::newRow("main window closed") << "close";
  }

  // The quit comes during the first info query; two refused programs and the empty
  // roster's box follow it, then the roster file cannot be written.
  void boxesOfALoadAreSeenAfterAQuit() {
    QFETCH(QString, how);
    TempFolder folder;
    folder.AddContestant("noinfo-a.exe");
    folder.AddContestant("noinfo-b.exe");
    ClosingDialogs dialogs;
    dialogs.Folder = QString::fromStdString(folder.Path());
    zolva::TfrmCompetitors competitors;
    zolva::TfrmResults results(competitors);
    zolva::TfrmZolvaTrn main(competitors, results, dialogs);
    main.show();
    QTimer::singleShot(0, &main, [&] {
      if (how == "menu") {
        main.mnuQuitClick();
      } else {
        main.close();
      }
    });
    main.mnuLoadContestantsClick();
    QVERIFY(main.Terminated());
    const QString refused =
        " didn't provide author's name and will not be qualified for the "
        "tournament";
    QCOMPARE(dialogs.Seen, (QStringList{"Note: Program noinfo-a.exe" + refused,
                                        "Note: Program noinfo-b.exe" + refused,
                                        "Noone to compete!: No programs to compete found!"}));
    QCOMPARE(QString::fromStdString(folder.Read("COMPETITORS.CSV")), QString());

    // Then the program ends: its event loop, as main() runs it, quits by itself.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    watchdog.start(10000);
    QCOMPARE(QApplication::exec(), 0);
  }

  void theFileErrorBoxOfALoadIsSeenAfterAQuit() {
    TempFolder folder;
    folder.AddContestant("left-a.exe", "Ann");
    std::filesystem::create_directory(folder.File("COMPETITORS.CSV"));
    ClosingDialogs dialogs;
    dialogs.Folder = QString::fromStdString(folder.Path());
    zolva::TfrmCompetitors competitors;
    zolva::TfrmResults results(competitors);
    zolva::TfrmZolvaTrn main(competitors, results, dialogs);
    main.show();
    QTimer::singleShot(0, &main, [&] { main.mnuQuitClick(); });
    main.mnuLoadContestantsClick();
    QCOMPARE(dialogs.Seen.size(), 1);
    QVERIFY2(dialogs.Seen[0].startsWith("Zolvadrop Tournament: "), qPrintable(dialogs.Seen[0]));
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    watchdog.start(10000);
    QCOMPARE(QApplication::exec(), 0);
  }
};

QTEST_MAIN(CupQuitTest)
#include "tst_cupquit.moc"
