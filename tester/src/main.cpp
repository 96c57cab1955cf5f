// zolvadrop: one person plays against one contestant program.

#include <QApplication>
#include <QIcon>
#include <iostream>
#include <string>
#include <vector>

#include "zolva/UserDialogs.h"
#include "zolva/Version.h"
#include "zolva/WindowFont.h"
#include "zolva/ZolvaLang.h"
#include "zolva/ufrmChoice.h"
#include "zolva/ufrmZolvadrop.h"

namespace {

const char* const CommandLineHelp =
    "Usage: zolvadrop [--help] [--version]\n"
    "The tester window of the Zolvadrop referee kit: Menu > Choose program... picks one\n"
    "contestant, New Game plays against it. It takes no program on its command line; to\n"
    "try a program without a screen use 'zolvaref check PROGRAM'.\n"
    "\n"
    "  --help, -h   print this help and exit\n"
    "  --version    print the program's name and version and exit\n"
    "\n"
    "Qt's own options (-platform offscreen, -style ...) are passed on to Qt.\n";

}  // namespace

int main(int argc, char** argv) {
  const int early = zolva::HandleWindowOptions(argc, argv, "zolvadrop", CommandLineHelp, std::cout,
                                               std::cerr);
  if (early >= 0) return early;
  zolva::FillTextTable();
  QApplication application(argc, argv);
  // Qt has taken its own options from argv; anything left is no option of ours.
  std::vector<std::string> left;
  for (const QString& arg : QApplication::arguments().mid(1)) left.push_back(arg.toStdString());
  const int refused = zolva::RefuseLeftArguments("zolvadrop", left, std::cerr);
  if (refused >= 0) return refused;
  zolva::UseWindowFont();
  QApplication::setApplicationName(QStringLiteral("zolvadrop"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/tester/zolvadrop.png")));

  zolva::TQtUserDialogs dialogs;
  zolva::TfrmZolvadrop frmZolvadrop(dialogs);
  // Owned by the main window, which it is centred on and which re-texts it.
  auto* frmChoice = new zolva::TfrmChoice(&frmZolvadrop);
  frmZolvadrop.AttachChoice(frmChoice);

  frmZolvadrop.show();
  return application.exec();
}
