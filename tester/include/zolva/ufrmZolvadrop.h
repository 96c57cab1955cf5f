#pragma once
// TfrmZolvadrop, the tester's main window: one person plays against one
// contestant program on the board view, in one of four languages.

#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zolva/Board.h"
#include "zolva/DialogTranslations.h"
#include "zolva/UserDialogs.h"
#include "zolva/WineStatus.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ufrmMoveList.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressDialog;
class QPushButton;

namespace zolva {

class TfrmChoice;
class TZolvaImage;

// Tag of a component: 1..999 the text id of its caption, 1000..1003 a language
// item, 0 (or none) a caption that does not come from the text table.
int Tag(const QObject* component);
void SetTag(QObject* component, int tag);

class TfrmZolvadrop : public QMainWindow {
 public:
  static constexpr int LanguageTagBase = 1000;
  static constexpr int ClientWidth = 211;
  static constexpr int ClientHeight = 326;
  // Where the file name and author lines begin, and the least room after a caption.
  static constexpr int InformationLeft = 66;
  static constexpr int InformationGap = 4;

  explicit TfrmZolvadrop(TUserDialogs& dialogs,
                         std::shared_ptr<IProcessLauncher> launcher = SystemProcessLauncher(),
                         QWidget* parent = nullptr);
  ~TfrmZolvadrop() override;

  // The who-begins dialog is created after this window; from then on the
  // window shows it for every new game and re-texts it with its own captions.
  void AttachChoice(TfrmChoice* choice);

  // Game flow.
  void mnuNewClick();
  void btnNewGameClick();
  void NewGame(std::uint8_t side);
  void GameOver(TOutcome result);
  void BoardColumnChosen(std::int32_t column);
  void FormClose();

  // Program choice and the information lines.
  void mnuChooseClick();
  // Runs the check battery on the chosen program and shows its report.
  void mnuCheckClick();
  // Runs the program in a sandbox from its next query on, or without one.
  void mnuSandboxClick();
  void SetStatus(const QString& text);
  void SetProg(const std::string& path);
  void SetAuthor(const QString& text);

  // Window, languages, help.
  void SetLanguage();
  void mnuLangClick(QAction* sender);
  void mnuHelpClick();
  void mnuAboutClick();
  void mnuQuitClick();
  void mnuMoveListClick();

  TZolvaImage* BoardView;
  TZolvaApp Runner;
  std::uint8_t HumanSide = 0;
  TBoard GameBoard;
  std::uint8_t ToMove = 0;
  TfrmChoice* frmChoice = nullptr;
  // The moves of the running (or last) game, as the move list shows them.
  std::vector<TMoveRecord> Moves;
  TfrmMoveList* frmMoveList;

  QLabel* Label1;
  QLabel* Label2;
  QLabel* lblProg;
  QLabel* lblAuthor;
  QLabel* lblStatus;
  QPushButton* btnNewGame;
  QPushButton* btnClose;
  QMenuBar* MainMenu;
  OpenFileRequest OD;

  QMenu* Menu1;
  QAction* mnuNew;
  QAction* mnuChoose;
  QAction* mnuCheck;
  // Shown while the check runs, with its Cancel; null otherwise.
  QProgressDialog* CheckProgress = nullptr;
  QAction* mnuSandbox;
  QMenu* Language1;
  QAction* mnuEng;
  QAction* mnuEst;
  QAction* mnuRut;
  QAction* mnuRus;
  QAction* N1;
  QAction* mnuQuit;
  QMenu* View1;
  QAction* mnuMoveList;
  QMenu* Help1;
  QAction* mnuHelp;
  QAction* N2;
  std::unique_ptr<TWineStatus> WineStatus;
  QAction* mnuAbout;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class BusyGuard;

  void CreateControls(QWidget* client);
  void CreateMenu();
  void FormCreate();
  void PlaceInformationLines();
  void WidenToFit();
  void ShowBoard();
  bool RunMove();
  void ContestantFailed(std::uint8_t winner);
  QString FailureDetails() const;
  void RecordMove(bool byProgram, std::int32_t column);
  bool QueryAuthor(QString& ioError);
  void SetCommandsEnabled(bool enabled);
  QString KnownAuthor() const;
  QMessageBox::StandardButton Box(const QString& text, const QString& caption,
                                  QMessageBox::Icon icon,
                                  QMessageBox::StandardButtons buttons = QMessageBox::Ok);

  TUserDialogs& dialogs_;
  std::shared_ptr<IProcessLauncher> launcher_;
  // Qt's words in the boxes and the file dialog follow the language menu.
  TDialogTranslations dialogTranslations_;
  bool closing_ = false;
  QString fileError_;  // why the last move query could not even begin
  // Non-zero while a handler runs that may process messages (the contestant's
  // run, the info query, a board shown at a game's end): New Game and Choose
  // program are refused then, so the runner never runs twice at once.
  int busy_ = 0;
};

}  // namespace zolva
