#pragma once
// TfrmZolvaTrn, the tournament's main window: the board, the schedule list, the status
// bar and the menu with Load Contestants, Start Tournament, Resume Tournament and Save
// Report. The
// work of the commands is done by the tournament library; this window shows it.

#include <QMainWindow>
#include <memory>
#include <optional>
#include <string>

#include "zolva/CupLook.h"
#include "zolva/RunSession.h"
#include "zolva/Tournament.h"
#include "zolva/WineStatus.h"

class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QMenu;
class QSettings;
class QStatusBar;

namespace zolva {

class TfrmCompetitors;
class TfrmResults;
class TfrmStandings;
class TProgressPanel;
class TReplay;
class TReportView;
class TStatusCaption;
class TUserDialogs;
class TZolvaImage;

class TfrmZolvaTrn : public QMainWindow {
  Q_OBJECT

 public:
  TfrmZolvaTrn(TfrmCompetitors& competitors, TfrmResults& results, TUserDialogs& dialogs,
               QWidget* parent = nullptr);
  ~TfrmZolvaTrn() override;

  void btnHelpClick();
  void mnuLoadContestantsClick();
  void SetStatus(const QString& text);
  // The author lines that spoil the results (a comma, the same twice, an empty one).
  void ShowAuthorWarnings();
  // View > Standings, Save...: asks where, then writes the ranked table as CSV.
  void SaveStandings();
  void mnuQuitClick();
  void mnuShowCompetitorsClick();
  void mnuShowResultsClick();
  void mnuStartClick();
  void mnuResumeClick();
  // Contestants of the next load run in a sandbox each, or without one.
  void mnuSandboxClick();
  void mnuShowStandingsClick();
  // Writes the tournament report of the loaded folder's run to a file the user picks.
  void mnuSaveReportClick();
  void PlayGame(int gameIndex);
  // Plays finished game index k back on the board; nothing while a command runs.
  void ReplayGame(int gameIndex);
  bool Replaying() const;
  // Where the folder picker keeps the last folder chosen, and the games at once their
  // setting; none when unset.
  void SetFolderMemory(QSettings* memory);
  // How many games a run plays at once: 1 shows every move of the one game in play; more
  // play in workers (`zolvaref game`), the board following the lowest-numbered game in
  // play. The files are the same either way.
  void SetGamesAtOnce(int games);
  int GamesAtOnce() const { return gamesAtOnce_; }
  // The program the workers run; zolvaref beside this program unless set.
  void SetWorkerProgram(const std::string& path) { workerProgram_ = path; }
  void ScrollToItem(int index);

  // True once quitting was asked for (the Quit command, closing this window, or the
  // application about to quit); a run stops at its next check.
  bool Terminated() const { return terminated_; }
  QString StatusText() const;
  // A load or a run is in progress.
  bool CommandRunning() const { return loading_ || running_; }
  const TSchedule& Schedule() const { return tournament_.Schedule; }
  int GameCount() const { return tournament_.Schedule.GameCount; }
  // The image index shown on schedule row `index`, RowImageNone for none.
  int RowImage(int index) const;

  QFrame* pnlMain;
  TReportView* lvSchedule;
  TImageList imlImages;
  QStatusBar* sb;
  QMenu* Main1;
  QAction* mnuHelp;
  QAction* mnuLoad;
  QAction* mnuStart;
  QAction* mnuResume;
  QAction* mnuSaveReport;
  QMenu* GamesAtOnce1;
  QActionGroup* grpGamesAtOnce;
  QAction* mnuSandbox;
  QAction* N1;
  QAction* mnuQuit;
  QMenu* View1;
  QAction* mnuShowCompetitors;
  QAction* mnuShowResults;
  QAction* mnuShowStandings;
  TZolvaImage* Board;
  TProgressPanel* Progress;
  TfrmStandings* frmStandings;

  static const char* const HelpText;
  // The status text after a load that found a run to go on with.
  static constexpr const char* ResumableStatus =
      "The run in this folder can be resumed: click \"Resume Tournament\"...";

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateMenu();
  void ConnectTournament();
  void UpdateCommands();
  void ShowError(const std::exception& error);
  void RequestQuit();
  void QuitIfRequested();
  bool RunTournament(const TResumePlan* plan);
  TPlayOptions PlayOptions();
  void SetResumable();
  void MarkRow(int gameIndex, int image);
  void ShowStandings();
  friend class TCommandEnd;

  TfrmCompetitors& competitors_;
  TfrmResults& results_;
  TUserDialogs& dialogs_;
  TTournament tournament_;
  TRunSession session_;
  TStatusCaption* statusPanel_;
  std::unique_ptr<TWineStatus> wineStatus_;
  // The menu states the commands give; a command in progress disables more on top.
  bool loadAllowed_ = true;
  bool startAllowed_ = false;
  bool resumeAllowed_ = false;
  int gamesAtOnce_ = 1;
  std::string workerProgram_;
  bool loading_ = false;
  bool running_ = false;
  bool terminated_ = false;
  // Quitting waits until the command in progress has ended: a quit taken from the queue
  // would close every later box of that command unseen.
  bool quitPending_ = false;
  QSettings* folderMemory_ = nullptr;
  TReplay* replay_;
};

}  // namespace zolva
