// zolvadrop: one person plays against one contestant program.

#include <QApplication>
#include <QIcon>
#include <iostream>

#include "zolva/UserDialogs.h"
#include "zolva/Version.h"
#include "zolva/WindowFont.h"
#include "zolva/ZolvaLang.h"
#include "zolva/ufrmChoice.h"
#include "zolva/ufrmZolvadrop.h"

int main(int argc, char** argv) {
  if (zolva::PrintVersionIfAsked(argc, argv, "zolvadrop", std::cout)) return 0;
  zolva::FillTextTable();
  QApplication application(argc, argv);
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
