#pragma once
// The three tournament windows as the program creates them, over scripted dialogs.

#include <QByteArray>
#include <QString>
#include <string>

#include "ScriptedDialogs.h"
#include "zolva/WindowFont.h"
#include "zolva/ufrmCompetitors.h"
#include "zolva/ufrmTable.h"
#include "zolva/ufrmZolvaTrn.h"

// Compares a whole file with the bytes it should hold, showing both when they differ.
#define COMPARE_FILE(folder, name, expected)               \
  QCOMPARE(QByteArray::fromStdString((folder).Read(name)), \
           QByteArray::fromStdString(std::string(expected)))

namespace zolva::testing {

// The window font is the application's, as the program makes it at start.
struct ProgramFont {
  ProgramFont() { UseWindowFont(); }
};

struct CupWindows {
  CupWindows() { Main.show(); }

  // Picks `folder` and runs the Load Contestants command to its end.
  void Load(const std::string& folder) {
    Dialogs.Folders.push_back(QString::fromStdString(folder));
    Main.mnuLoadContestantsClick();
  }

  ProgramFont Font;
  ScriptedDialogs Dialogs;
  TfrmCompetitors Competitors;
  TfrmResults Results{Competitors};
  TfrmZolvaTrn Main{Competitors, Results, Dialogs};
};

// Menu states as a word: load, start, competitors, results, with "-" for disabled.
inline QString MenuStates(const TfrmZolvaTrn& main) {
  QString states;
  states += main.mnuLoad->isEnabled() ? 'L' : '-';
  states += main.mnuStart->isEnabled() ? 'S' : '-';
  states += main.mnuShowCompetitors->isEnabled() ? 'C' : '-';
  states += main.mnuShowResults->isEnabled() ? 'R' : '-';
  return states;
}

}  // namespace zolva::testing
