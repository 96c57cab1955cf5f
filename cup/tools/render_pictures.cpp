// Draws the pictures of zolvacup for docs/images, offscreen: a tournament of fixture
// contestants in the real windows, caught in the middle of the run (the main window with
// its progress, the standings window) and after a replay has ended. Takes half a minute.
//   zolvacup_pictures FIXTURE OUTPUT_FOLDER

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "zolva/ProgressPanel.h"
#include "zolva/UserDialogs.h"
#include "zolva/WindowFont.h"
#include "zolva/ZolvaImage.h"
#include "zolva/ZolvaLang.h"
#include "zolva/ufrmCompetitors.h"
#include "zolva/ufrmStandings.h"
#include "zolva/ufrmTable.h"
#include "zolva/ufrmZolvaTrn.h"

namespace {

// Picks the one folder and answers every box with OK.
class QuietDialogs final : public zolva::TUserDialogs {
 public:
  explicit QuietDialogs(QString folder) : folder_(std::move(folder)) {}
  QMessageBox::StandardButton Message(const zolva::MessageRequest&) override {
    return QMessageBox::Ok;
  }
  std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return folder_; }
  std::optional<QString> ChooseFile(const zolva::OpenFileRequest&) override { return std::nullopt; }

 private:
  QString folder_;
};

void Add(const std::string& fixture, const std::string& folder, const std::string& name,
         const std::string& author) {
  std::filesystem::copy_file(fixture, folder + name);
  std::ofstream(folder + name + ".author", std::ios::binary) << author;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  zolva::UseWindowFont();
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FIXTURE OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  zolva::FillTextTable();
  const std::string fixture = std::filesystem::absolute(argv[1]).string();
  const QString output = QString::fromLocal8Bit(argv[2]);
  const std::string folder =
      (std::filesystem::temp_directory_path() / "zolvacup-pictures").string() + "/";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // Three that think 80 ms a move, one that never answers a move and one that cheats.
  Add(fixture, folder, "nofile-4.exe", "Dan Silent");
  Add(fixture, folder, "same-5.exe", "Eve Cheater");
  Add(fixture, folder, "slow80-1.exe", "Ann Example");
  Add(fixture, folder, "slow80-2.exe", "Bob Sample");
  Add(fixture, folder, "slow80-3.exe", "Cid Tester");

  QuietDialogs dialogs(QString::fromStdString(folder));
  zolva::TfrmCompetitors competitors;
  zolva::TfrmResults results(competitors);
  zolva::TfrmZolvaTrn main(competitors, results, dialogs);
  main.show();
  main.mnuLoadContestantsClick();
  main.mnuShowStandingsClick();
  bool taken = false;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // Mid-run: game 13 of 20, a few moves in.
    if (taken || !main.Progress->text().startsWith("game 15 of")) return;
    int pieces = 0;
    for (auto cell : main.Board->Board.Cells) pieces += cell != 0;
    if (pieces < 9) return;
    taken = true;
    main.grab().save(output + "/zolvacup-progress.png");
    main.frmStandings->grab().save(output + "/zolvacup-standings.png");
  });
  watch.start();
  main.mnuStartClick();
  watch.stop();
  // A game between two thinkers, replayed to its end.
  main.ReplayGame(15);
  while (main.Replaying()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  main.grab().save(output + "/zolvacup-replay.png");
  std::filesystem::remove_all(folder);
  return taken ? 0 : 1;
}
