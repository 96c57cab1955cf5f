#pragma once
// What every tester test needs: a temporary folder for contestants, dialogs that
// answer from a script and record what they were asked, and the main window
// with a who-begins dialog whose modal results come from the test.

#include <QLabel>
#include <QMessageBox>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "zolva/UserDialogs.h"
#include "zolva/ZolvaImage.h"
#include "zolva/ufrmChoice.h"
#include "zolva/ufrmZolvadrop.h"

namespace zolva::testing {

class ScriptedDialogs : public TUserDialogs {
 public:
  // Answers for boxes with more than one button, in order; an OK box needs none.
  // A question without a scripted answer is answered No and counted.
  std::deque<QMessageBox::StandardButton> Answers;
  std::deque<QString> Files;  // an empty one cancels the dialog
  std::vector<MessageRequest> Messages;
  std::vector<QString> Details;  // one for each message, empty for a box without details
  std::vector<OpenFileRequest> FileRequests;
  int UnscriptedQuestions = 0;
  // Runs while a box or the file dialog is "open".
  std::function<void(const MessageRequest&)> OnMessage;
  std::function<void(const OpenFileRequest&)> OnChooseFile;

  QMessageBox::StandardButton Message(const MessageRequest& request) override;
  QMessageBox::StandardButton MessageWithDetails(const MessageRequest& request,
                                                 const QString& details) override;
  std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return std::nullopt; }
  std::optional<QString> ChooseFile(const OpenFileRequest& request) override;

  QStringList Texts() const;
};

class ScriptedChoice : public TfrmChoice {
 public:
  using TfrmChoice::TfrmChoice;
  std::deque<int> Results;  // Cancel once they are used up
  int Shown = 0;
  int ShowModal() override;
};

// A /bin/sh contestant in `folder` whose move answer is `moveAnswer` and whose
// info answer is `infoAnswer`, both written byte for byte.
std::string AddScript(TempFolder& folder, const std::string& name, const std::string& infoAnswer,
                      const std::string& moveAnswer);

// Filled before the window exists, as the program does at start; the window
// font is made the application's then too.
struct FilledTextTable {
  FilledTextTable();
};

struct TesterRig {
  TesterRig();
  ~TesterRig();

  // Chooses `path` in the open-file dialog and confirms it with Yes.
  void Choose(const std::string& path);
  // Chooses a fixture contestant of that name (and author) from the folder.
  std::string ChooseContestant(const std::string& name, const std::string& author = "");
  // The person's click on a column of the board view, as the mouse makes it.
  void ClickColumn(int column);
  // A quick double-click there: a click, then the second press and its release.
  void DoubleClickColumn(int column);
  // Starts a game through New Game and the who-begins dialog.
  void StartGame(int choiceResult);
  // Runs `hook` once per wait slice of the runner, before the window's own pumping.
  void DuringWait(std::function<void()> hook);

  FilledTextTable Texts;
  TempFolder Folder;
  ScriptedDialogs Dialogs;
  TfrmZolvadrop Window;
  ScriptedChoice* Choice;
  int WaitSlices = 0;
};

// One row of the board as digits, row 0 at the top.
std::string Row(const TBoard& board, int row);

}  // namespace zolva::testing

namespace zolva::testing {

// A box as one comparable line: "caption | text | icon | buttons".
QString Describe(const MessageRequest& request);
QStringList Describe(const std::vector<MessageRequest>& requests);
QString InfoBox(const QString& caption, const QString& text);

// Processes other than this one whose working directory is `folder`.
int ProcessesIn(const std::string& folder);

}  // namespace zolva::testing
