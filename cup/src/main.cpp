// zolvacup, the tournament referee.

#include <QApplication>
#include <QSettings>
#include <iostream>

#include "zolva/CupText.h"
#include "zolva/UserDialogs.h"
#include "zolva/Version.h"
#include "zolva/WindowFont.h"
#include "zolva/ZolvaLang.h"
#include "zolva/ufrmCompetitors.h"
#include "zolva/ufrmTable.h"
#include "zolva/ufrmZolvaTrn.h"

int main(int argc, char** argv) {
  if (zolva::PrintVersionIfAsked(argc, argv, "zolvacup", std::cout)) return 0;
  QApplication app(argc, argv);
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
