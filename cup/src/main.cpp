// zolvacup, the tournament referee.

#include <QApplication>
#include <QSettings>
#include <iostream>
#include <string>
#include <vector>

#include "zolva/CupText.h"
#include "zolva/UserDialogs.h"
#include "zolva/Version.h"
#include "zolva/WindowFont.h"
#include "zolva/ZolvaLang.h"
#include "zolva/ufrmCompetitors.h"
#include "zolva/ufrmTable.h"
#include "zolva/ufrmZolvaTrn.h"

namespace {

const char* const CommandLineHelp =
    "Usage: zolvacup [--help] [--version]\n"
    "The tournament window of the Zolvadrop referee kit: Main > Load Contestants... picks a\n"
    "folder of *.exe programs, Main > Start Tournament plays every ordered pair once.\n"
    "It takes no folder on its command line; for a run without a screen use\n"
    "'zolvaref tournament FOLDER'.\n"
    "\n"
    "  --help, -h   print this help and exit\n"
    "  --version    print the program's name and version and exit\n"
    "\n"
    "Qt's own options (-platform offscreen, -style ...) are passed on to Qt.\n";

}  // namespace

int main(int argc, char** argv) {
  const int early = zolva::HandleWindowOptions(argc, argv, "zolvacup", CommandLineHelp, std::cout,
                                               std::cerr);
  if (early >= 0) return early;
  QApplication app(argc, argv);
  // Qt has taken its own options from argv; anything left is no option of ours.
  std::vector<std::string> left;
  for (const QString& arg : QApplication::arguments().mid(1)) left.push_back(arg.toStdString());
  const int refused = zolva::RefuseLeftArguments("zolvacup", left, std::cerr);
  if (refused >= 0) return refused;
  zolva::UseWindowFont();
  QApplication::setApplicationName(QString::fromLatin1(zolva::ApplicationTitle));
  // The main window ends the program when it closes; the other two only hide.
  QApplication::setQuitOnLastWindowClosed(false);
  zolva::FillTextTable();

  zolva::TQtUserDialogs dialogs;
  // The main window drives the other two, so they exist before it; all three live
  // until the program ends.
  zolva::TfrmCompetitors frmCompetitors;
  zolva::TfrmResults frmResults(frmCompetitors);
  zolva::TfrmZolvaTrn frmZolvaTrn(frmCompetitors, frmResults, dialogs);
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zolvadrop"),
                     QStringLiteral("zolvacup"));
  frmZolvaTrn.SetFolderMemory(&settings);
  frmZolvaTrn.show();
  return QApplication::exec();
}
