#include "zolva/ufrmZolvaTrn.h"

#include <cstdlib>

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <functional>
#include <stdexcept>

#include "zolva/ContestantFolder.h"
#include "zolva/CupText.h"
#include "zolva/Sandbox.h"
#include "zolva/ErrorReport.h"
#include "zolva/GetDir.h"
#include "zolva/ProgressPanel.h"
#include "zolva/Replay.h"
#include "zolva/Report.h"
#include "zolva/ReportView.h"
#include "zolva/StatusCaption.h"
#include "zolva/Resume.h"
#include "zolva/UserDialogs.h"
#include "zolva/Version.h"
#include "zolva/WindowFont.h"
#include "zolva/WindowPlacement.h"
#include "zolva/ZolvaImage.h"
#include "zolva/ufrmCompetitors.h"
#include "zolva/ufrmStandings.h"
#include "zolva/AuthorWarnings.h"
#include "zolva/StandingsCsv.h"
#include "zolva/AnswerExcerpt.h"
#include "zolva/ufrmTable.h"

namespace zolva {
namespace {

constexpr int ClientWidth = 450;
constexpr int ClientHeight = 245;
constexpr int StatusBarHeight = 21;
constexpr int PanelWidth = 210;
constexpr int PanelHeight = 225;
constexpr int ScheduleColumnWidth = 220;
constexpr int RowImageRole = Qt::UserRole;

const Qt::WindowFlags MainWindowFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                        Qt::WindowCloseButtonHint;

void ProcessMessages() { QCoreApplication::processEvents(); }

// Marks a command as in progress for as long as it runs, however it ends.
class TCommandScope {
 public:
  TCommandScope(bool& flag, std::function<void()> changed)
      : flag_(flag), changed_(std::move(changed)) {
    flag_ = true;
    changed_();
  }
  ~TCommandScope() {
    flag_ = false;
    changed_();
  }
  TCommandScope(const TCommandScope&) = delete;
  TCommandScope& operator=(const TCommandScope&) = delete;

 private:
  bool& flag_;
  std::function<void()> changed_;
};

// The choices of the games at once setting; 0 stands for one per core.
constexpr int GamesAtOnceChoices[] = {1, 2, 4, 8, 0};
const QString GamesAtOnceKey = QStringLiteral("gamesAtOnce");

// zolvaref beside this program, as installed; in the build tree, in its own folder.
std::string DefaultWorkerProgram() {
  const QString here = QCoreApplication::applicationDirPath();
  for (const QString& candidate :
       {here + QStringLiteral("/zolvaref"), here + QStringLiteral("/../cli/zolvaref")})
    if (QFileInfo(candidate).isExecutable()) return QFile::encodeName(candidate).toStdString();
  return QFile::encodeName(here + QStringLiteral("/zolvaref")).toStdString();
}

}  // namespace

// Declared first in every command: once the command and its boxes are over, a quit asked
// for during it is carried out.
class TCommandEnd {
 public:
  explicit TCommandEnd(TfrmZolvaTrn& main) : main_(main) {}
  ~TCommandEnd() { main_.QuitIfRequested(); }
  TCommandEnd(const TCommandEnd&) = delete;
  TCommandEnd& operator=(const TCommandEnd&) = delete;

 private:
  TfrmZolvaTrn& main_;
};

const char* const TfrmZolvaTrn::HelpText =
    "Zolvadrop Tournament\r\nThe purpose of the program is to hold a tournament between "
    "different Zolvadrop algorithm implementations.\r\n\n"
    "How to use: \r\n"
    "1. Put all Zolvadrop algorithm EXE files in one directory (and only them).\r\n"
    "2. Click \"Load Contestants\" and select that directory when prompted.\r\n"
    "3. A list of contestants will be created and saved in COMPETITORS.CSV file in that "
    "directory.\r\n"
    "4. Click \"Start Tournament\" and observe the tournament in progress.\r\n"
    "5. All games are logged to GAMES.LOG file.\r\n"
    "6. After the tournament ends, the results will be saved in RESULTS.CSV, and final "
    "rankings will be written to COMPETITORS.CSV file\r\n"
    "\r\n\n"
    "Please note: This program was not made to be completely foolproof and is intended for "
    "proper use only.\r\n\n";

TfrmZolvaTrn::TfrmZolvaTrn(TfrmCompetitors& competitors, TfrmResults& results,
                           TUserDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent, MainWindowFlags),
      competitors_(competitors),
      results_(results),
      dialogs_(dialogs),
      tournament_(competitors.Roster(), results.Table()),
      session_(competitors.Roster(), results.Table(), tournament_) {
  setObjectName(QStringLiteral("frmZolvaTrn"));
  setWindowTitle(QString::fromLatin1(ApplicationTitle));
  setWindowIcon(ProgramIcon());
  setFont(WindowFont());

  // The status bar lies over the bottom row of the panel and the list, as they are
  // one pixel taller than the room above it.
  auto* client = new QWidget(this);
  client->setFixedSize(ClientWidth, ClientHeight - StatusBarHeight);
  pnlMain = new QFrame(client);
  pnlMain->setObjectName(QStringLiteral("pnlMain"));
  pnlMain->setGeometry(0, 0, PanelWidth, PanelHeight);
  pnlMain->setFrameStyle(QFrame::Panel | QFrame::Raised);
  pnlMain->setLineWidth(1);
  // Mouse clicks on the board do nothing: the tournament never asks it for a column.
  Board = new TZolvaImage(pnlMain, ClockSeededRandom(), ProcessMessages);
  Board->move(0, 0);

  lvSchedule = new TReportView({{QString(), ScheduleColumnWidth}}, client);
  lvSchedule->setObjectName(QStringLiteral("lvSchedule"));
  lvSchedule->setGeometry(PanelWidth, 0, ClientWidth - PanelWidth, PanelHeight);
  lvSchedule->horizontalHeader()->hide();
  lvSchedule->KeepSelectionVisible();
  setCentralWidget(client);

  sb = new QStatusBar(this);
  sb->setObjectName(QStringLiteral("sb"));
  sb->setSizeGripEnabled(false);
  sb->setFixedHeight(StatusBarHeight);
  statusPanel_ = new TStatusCaption(sb);
  wineStatus_ = std::make_unique<TWineStatus>([this](const QString& text) { SetStatus(text); },
                                              [this] { return statusPanel_->text(); });
  sb->addWidget(statusPanel_, 1);
  Progress = new TProgressPanel(sb);
  sb->addPermanentWidget(Progress);
  setStatusBar(sb);
  frmStandings = new TfrmStandings(this);
  frmStandings->OnSave = [this] { SaveStandings(); };
  replay_ = new TReplay(*Board, this);
  connect(lvSchedule, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int) { ReplayGame(row); });

  CreateMenu();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  adjustSize();
  PlaceSideBySide({this, &competitors_, &results_});

  ConnectTournament();
  UpdateCommands();
  SetSandboxFailureNotice([this](const std::string& line) { SetStatus(FromBytes(line)); });
  // Said once, in the status line, where the machine cannot sandbox.
  if (const std::string reason = SandboxUnavailableReason();
      !reason.empty() && SandboxSettingsFromEnvironment().Enabled)
    SetStatus(QString::fromStdString("Contestants run without a sandbox: " + reason));
  // An application told to quit from outside stops a run as the Quit command does.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { terminated_ = true; });
}

TfrmZolvaTrn::~TfrmZolvaTrn() {
  tournament_.Hooks = {};
  SetSandboxFailureNotice(nullptr);
}

void TfrmZolvaTrn::CreateMenu() {
  const auto item = [this](QMenu* menu, const char* name, const char* caption, int image,
                           void (TfrmZolvaTrn::*command)(), QKeySequence shortcut = {}) {
    QAction* action = menu->addAction(imlImages.Icon(image), QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, command);
    return action;
  };
  Main1 = menuBar()->addMenu(QStringLiteral("&Main"));
  Main1->setObjectName(QStringLiteral("Main1"));
  Main1->setToolTipsVisible(true);
  // The keys the tester window uses where it has the same command, the common ones elsewhere.
  mnuHelp = item(Main1, "mnuHelp", "&Help", ImageBook, &TfrmZolvaTrn::btnHelpClick,
                 QKeySequence(Qt::Key_F1));
  mnuLoad = item(Main1, "mnuLoad", "&Load Contestants...", ImageTick,
                 &TfrmZolvaTrn::mnuLoadContestantsClick, QKeySequence(Qt::CTRL | Qt::Key_O));
  mnuStart = item(Main1, "mnuStart", "&Start Tournament", ImageBulb, &TfrmZolvaTrn::mnuStartClick,
                  QKeySequence(Qt::Key_F5));
  mnuResume = item(Main1, "mnuResume", "R&esume Tournament", ImageBulb,
                   &TfrmZolvaTrn::mnuResumeClick, QKeySequence(Qt::SHIFT | Qt::Key_F5));
  mnuSaveReport = item(Main1, "mnuSaveReport", "Save &Report...", ImageSheetLens,
                       &TfrmZolvaTrn::mnuSaveReportClick);
  GamesAtOnce1 = Main1->addMenu(QStringLiteral("&Games at Once"));
  GamesAtOnce1->setObjectName(QStringLiteral("GamesAtOnce1"));
  grpGamesAtOnce = new QActionGroup(this);
  for (const int games : GamesAtOnceChoices) {
    const QString caption =
        games == 1   ? QStringLiteral("&1, every move shown")
        : games == 0 ? QStringLiteral("One per &core (%1)").arg(JobsForCores())
                     : QStringLiteral("&%1").arg(games);
    QAction* choice = GamesAtOnce1->addAction(caption);
    choice->setCheckable(true);
    choice->setData(games == 0 ? JobsForCores() : games);
    choice->setChecked(games == 1);
    grpGamesAtOnce->addAction(choice);
    connect(choice, &QAction::triggered, this, [this, choice] {
      SetGamesAtOnce(choice->data().toInt());
      if (folderMemory_) folderMemory_->setValue(GamesAtOnceKey, gamesAtOnce_);
    });
  }
  mnuSandbox = item(Main1, "mnuSandbox", "Run contestants in a s&andbox", -1,
                    &TfrmZolvaTrn::mnuSandboxClick);
  mnuSandbox->setCheckable(true);
  mnuSandbox->setChecked(SandboxSettingsFromEnvironment().Enabled &&
                         SandboxUnavailableReason().empty());
  if (const std::string reason = SandboxUnavailableReason(); !reason.empty())
    mnuSandbox->setToolTip(QString::fromStdString(reason));
  N1 = Main1->addSeparator();
  N1->setObjectName(QStringLiteral("N1"));
  mnuQuit = item(Main1, "mnuQuit", "&Quit", ImageDoor, &TfrmZolvaTrn::mnuQuitClick,
                 QKeySequence(Qt::CTRL | Qt::Key_Q));
  View1 = menuBar()->addMenu(QStringLiteral("&View"));
  View1->setObjectName(QStringLiteral("View1"));
  mnuShowCompetitors = item(View1, "mnuShowCompetitors", "&Competitors", ImageSheetLens,
                            &TfrmZolvaTrn::mnuShowCompetitorsClick,
                            QKeySequence(Qt::CTRL | Qt::Key_1));
  mnuShowResults = item(View1, "mnuShowResults", "&Results", ImageWindowTable,
                        &TfrmZolvaTrn::mnuShowResultsClick, QKeySequence(Qt::CTRL | Qt::Key_2));
  mnuShowStandings = item(View1, "mnuShowStandings", "&Standings", ImageWindowTable,
                          &TfrmZolvaTrn::mnuShowStandingsClick,
                          QKeySequence(Qt::CTRL | Qt::Key_3));
  mnuShowCompetitors->setEnabled(false);
  mnuShowResults->setEnabled(false);
  mnuShowStandings->setEnabled(false);
}

void TfrmZolvaTrn::ConnectTournament() {
  TTournamentHooks& hooks = tournament_.Hooks;
  hooks.ShowBoard = [this](const TBoard& board) {
    Board->SetBoard(board);
    return Board->Outcome;
  };
  hooks.SetStatus = [this](const std::string& text) { SetStatus(FromBytes(text)); };
  hooks.ScheduleCleared = [this] { lvSchedule->setRowCount(0); };
  hooks.ScheduleRowAdded = [this](int, const std::string& caption) {
    lvSchedule->AddRow({FromBytes(caption)});
  };
  hooks.SetRowImage = [this](int gameIndex, int image) {
    if (!lvSchedule->item(gameIndex, 0)) return;
    MarkRow(gameIndex, image);
    if (image == RowImagePlaying) Progress->GameBegins(gameIndex);
  };
  hooks.GameFinished = [this](int, const TGameResult&) {
    Progress->GameFinished();
    ShowStandings();
  };
  hooks.ScrollToItem = [this](int gameIndex) { ScrollToItem(gameIndex); };
  hooks.ProcessMessages = ProcessMessages;
  hooks.Terminated = [this] { return terminated_; };
  hooks.SetLoadEnabled = [this](bool enabled) {
    loadAllowed_ = enabled;
    UpdateCommands();
  };
  hooks.ShowResultsWindow = [this] {
    results_.show();
    // Called once the schedule is built and a resumed run's games are scored.
    int done = 0;
    while (tournament_.Finished(done)) ++done;
    Progress->Start(GameCount(), done);
    ShowStandings();
  };
}

void TfrmZolvaTrn::MarkRow(int gameIndex, int image) {
  QTableWidgetItem* row = lvSchedule->item(gameIndex, 0);
  if (!row) return;
  row->setIcon(imlImages.Icon(image));
  row->setData(RowImageRole, image);
}

void TfrmZolvaTrn::SetFolderMemory(QSettings* memory) {
  folderMemory_ = memory;
  if (memory) SetGamesAtOnce(memory->value(GamesAtOnceKey, 1).toInt());
}

void TfrmZolvaTrn::SetGamesAtOnce(int games) {
  gamesAtOnce_ = std::clamp(games, 1, MaxGames);
  // The closest choice shows it: a number from the settings may be none of them.
  for (QAction* choice : grpGamesAtOnce->actions())
    choice->setChecked(choice->data().toInt() == gamesAtOnce_);
}

TPlayOptions TfrmZolvaTrn::PlayOptions() {
  TPlayOptions options;
  options.Jobs = gamesAtOnce_;
  options.WorkerProgram = workerProgram_.empty() ? DefaultWorkerProgram() : workerProgram_;
  // A quit stops the workers as it stops a game here: after the move in hand.
  options.Stops = [this] { return terminated_ ? 1 : 0; };
  options.Hooks.GameStarted = [this](int gameIndex) { MarkRow(gameIndex, RowImagePlaying); };
  options.Hooks.Moves = [this](int, const std::string& columns) {
    TBoard board;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const int col = columns[i] - '0';
      const int row = DropRow(board, col);
      if (row < 0) break;
      board.At(row, col) = i % 2 == 0 ? 1 : 2;
    }
    Board->SetBoard(board);
  };
  options.Hooks.ProcessMessages = ProcessMessages;
  return options;
}

// Two commands never run inside each other: while one waits for a contestant, the
// commands that would clear or use the roster's runners are disabled.
void TfrmZolvaTrn::UpdateCommands() {
  mnuLoad->setEnabled(loadAllowed_ && !CommandRunning());
  mnuStart->setEnabled(startAllowed_ && !CommandRunning());
  mnuResume->setEnabled(resumeAllowed_ && !CommandRunning());
  mnuSaveReport->setEnabled(startAllowed_ && !CommandRunning());
  mnuSandbox->setEnabled(SandboxUnavailableReason().empty() && loadAllowed_ && !CommandRunning());
}

void TfrmZolvaTrn::ShowStandings() {
  frmStandings->ShowStandings(tournament_.Standings.Ranked(competitors_.Roster()),
                              competitors_.Roster());
}

void TfrmZolvaTrn::ShowError(const std::exception& error) { ShowErrorBox(dialogs_, this, error); }

void TfrmZolvaTrn::SetStatus(const QString& text) { statusPanel_->setText(text); }

void TfrmZolvaTrn::SaveStandings() {
  const TRoster& roster = competitors_.Roster();
  if (roster.Count() == 0) return;
  const std::optional<QString> path = dialogs_.ChooseSaveFile(
      {frmStandings, QStringLiteral("Save Standings"), QStringLiteral("CSV files (*.csv)"),
       QStringLiteral("csv"), FromBytes(roster.Folder) + QStringLiteral("STANDINGS.csv")});
  if (!path) return;
  try {
    SaveStandingsCsv(path->toLocal8Bit().toStdString(), tournament_.Standings.Ranked(roster),
                     roster);
  } catch (const std::exception& error) {
    ShowError(error);
  }
}

void TfrmZolvaTrn::ShowAuthorWarnings() {
  // Said once, in the status until the run starts, and whole in its tooltip; the files
  // take the author lines as they are.
  QStringList warnings;
  for (const std::string& warning : AuthorWarnings(competitors_.Roster()))
    warnings << FromBytes(EscapeControlBytes(warning));
  statusPanel_->setToolTip(warnings.join(QLatin1Char('\n')));
  if (!warnings.isEmpty())
    SetStatus(StatusText() + QStringLiteral("  Note: ") + warnings.join(QStringLiteral("  ")));
}

QString TfrmZolvaTrn::StatusText() const { return statusPanel_->text(); }

int TfrmZolvaTrn::RowImage(int index) const {
  const QTableWidgetItem* row = lvSchedule->item(index, 0);
  if (!row) return RowImageNone;
  const QVariant image = row->data(RowImageRole);
  return image.isValid() ? image.toInt() : RowImageNone;
}

void TfrmZolvaTrn::btnHelpClick() {
  const QString author = QStringLiteral("Zolvadrop referee kit %1: the tournament referee.")
                             .arg(QString::fromLatin1(KitVersion()));
  dialogs_.Message({this, QString::fromLatin1(HelpText) + author, QStringLiteral("Help"),
                    QMessageBox::Information, QMessageBox::Ok});
}

void TfrmZolvaTrn::mnuSandboxClick() {
  SetStatus(mnuSandbox->isChecked()
                ? QStringLiteral("Contestants run in a sandbox each from the next load.")
                : QStringLiteral("Contestants run without a sandbox from the next load."));
}

void TfrmZolvaTrn::mnuLoadContestantsClick() {
  const TCommandEnd end(*this);
  if (CommandRunning() || !loadAllowed_) return;
  replay_->Stop();
  const std::optional<std::string> folder = BrowseForFolder(dialogs_, this, folderMemory_);
  if (!folder) return;
  // A new launcher for each load: every contestant starts with an empty layer of its own.
  TSandboxSettings settings = SandboxSettingsFromEnvironment();
  settings.Enabled = mnuSandbox->isChecked();
  competitors_.Roster().SetLauncher(ContestantLauncher(settings));
  // The workers of games at once take the setting from the environment they inherit.
  ::setenv("ZOLVA_SANDBOX", settings.Enabled ? "on" : "off", 1);
  resumeAllowed_ = false;

  TLoadHooks hooks;
  hooks.SetStatus = [this](const std::string& text) { SetStatus(FromBytes(text)); };
  hooks.ShowRoster = [this] { competitors_.show(); };
  hooks.HideRoster = [this] { competitors_.hide(); };
  hooks.HideResults = [this] { results_.hide(); };
  hooks.ShowMessage = [this](const TLoadMessage& message) {
    const bool fromRoster = message.Box != TLoadBox::NoOneToCompete;
    const MessageRequest box{
        fromRoster ? static_cast<QWidget*>(&competitors_) : this, FromBytes(message.Text),
        FromBytes(message.Caption),
        message.Box == TLoadBox::TooMany ? QMessageBox::Critical : QMessageBox::Warning,
        QMessageBox::Ok};
    // The box says what the window always said; the kit's reason waits behind its details.
    if (message.Reason.empty())
      dialogs_.Message(box);
    else
      dialogs_.MessageWithDetails(box, FromBytes(message.Reason));
  };

  // The error box comes after the command has ended, so the menus are usable again.
  std::optional<std::string> failure;
  {
    TCommandScope scope(loading_, [this] { UpdateCommands(); });
    try {
      // The load rewrites COMPETITORS.CSV; a run to resume is judged by the file it found.
      switch (session_.Load(*folder, hooks)) {
        case TLoadResult::Loaded:
          startAllowed_ = true;
          SetResumable();
          if (resumeAllowed_) SetStatus(QString::fromLatin1(ResumableStatus));
          mnuShowCompetitors->setEnabled(true);
          mnuShowResults->setEnabled(true);
          mnuShowStandings->setEnabled(true);
          tournament_.Standings.Reset(competitors_.Roster().Count());
          ShowStandings();
          ShowAuthorWarnings();
          break;
        case TLoadResult::Empty:
          startAllowed_ = false;
          mnuShowResults->setEnabled(false);
          break;
        case TLoadResult::TooMany:
          break;
      }
    } catch (const std::exception& error) {
      failure = error.what();
    }
  }
  if (failure) ShowError(std::runtime_error(*failure));
}

void TfrmZolvaTrn::mnuStartClick() {
  const TCommandEnd end(*this);
  if (CommandRunning() || !startAllowed_) return;
  replay_->Stop();
  // A load that found too many programs empties the roster but leaves this command
  // enabled; a tournament of nobody would only overwrite the folder's files.
  if (competitors_.Roster().Count() == 0) {
    dialogs_.Message({this, QStringLiteral("No programs to compete found!"),
                      QStringLiteral("Noone to compete!"), QMessageBox::Warning, QMessageBox::Ok});
    return;
  }
  RunTournament(nullptr);
}

void TfrmZolvaTrn::mnuResumeClick() {
  const TCommandEnd end(*this);
  if (CommandRunning() || !resumeAllowed_) return;
  replay_->Stop();
  std::optional<TResumePlan> plan;
  try {
    plan = session_.PlanResume();
  } catch (const TResumeRefused& refused) {
    resumeAllowed_ = false;
    UpdateCommands();
    dialogs_.Message(
        {this, QStringLiteral("The tournament cannot be resumed: ") + FromBytes(refused.what()),
         QStringLiteral("Resume Tournament"), QMessageBox::Warning, QMessageBox::Ok});
    return;
  }
  RunTournament(&*plan);
}

void TfrmZolvaTrn::SetResumable() {
  std::string why;
  resumeAllowed_ = session_.Resumable(why);
  // The menu item stays disabled for a run it cannot go on with; its tip says why.
  mnuResume->setToolTip(why.empty() ? QString()
                                    : QStringLiteral("The tournament cannot be resumed: ") +
                                          FromBytes(why));
}

bool TfrmZolvaTrn::RunTournament(const TResumePlan* plan) {
  bool finished = false;
  std::optional<std::string> failure;
  {
    TCommandScope scope(running_, [this] { UpdateCommands(); });
    try {
      finished = session_.Play(plan, PlayOptions());
    } catch (const std::exception& error) {
      failure = error.what();
    }
    Progress->Stop();
    // What is left in the folder now is what a later resume would go on with.
    SetResumable();
  }
  if (failure)
    ShowError(std::runtime_error(*failure));
  else if (finished)
    dialogs_.Message({this, QStringLiteral("Tournament finished!"),
                      QStringLiteral("Congratulations!"), QMessageBox::Information,
                      QMessageBox::Ok});
  return finished;
}

void TfrmZolvaTrn::PlayGame(int gameIndex) {
  const TCommandEnd end(*this);
  if (CommandRunning() || gameIndex < 0 || gameIndex >= GameCount()) return;
  replay_->Stop();
  // A load after the run may have replaced the roster the schedule was built for.
  const TPairing& game = tournament_.Schedule.Game(gameIndex);
  const int contestants = competitors_.Roster().Count();
  if (game.First > contestants || game.Second > contestants) return;
  std::optional<std::string> failure;
  {
    // A game played on its own is a command too: nothing else may start inside it.
    TCommandScope scope(running_, [this] { UpdateCommands(); });
    try {
      tournament_.PlayGame(gameIndex);
    } catch (const std::exception& error) {
      failure = error.what();
    }
  }
  if (failure) ShowError(std::runtime_error(*failure));
}

void TfrmZolvaTrn::ScrollToItem(int index) {
  if (index < 0 || index >= lvSchedule->rowCount()) return;
  // The list scrolls by whole rows, so its scroll position is the top row's index.
  lvSchedule->LayOutRowsNow();
  QScrollBar* scroll = lvSchedule->verticalScrollBar();
  const int top = scroll->value();
  const int height = lvSchedule->rowHeight(index);
  const int perPage = height > 0 ? lvSchedule->viewport()->height() / height : 0;
  const int last = top + perPage - 1;
  if (index < top)
    scroll->setValue(top + (index - top));
  else if (index > last)
    scroll->setValue(top + (index - last));
}

void TfrmZolvaTrn::RequestQuit() {
  if (terminated_) return;
  terminated_ = true;
  quitPending_ = true;
  QuitIfRequested();
}

void TfrmZolvaTrn::QuitIfRequested() {
  if (!quitPending_ || CommandRunning()) return;
  quitPending_ = false;
  // Queued: a quit from inside a close would be refused. A command in progress sees
  // the flag at its next check; its boxes are still seen, and the loop ends after it.
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TfrmZolvaTrn::ReplayGame(int gameIndex) {
  if (CommandRunning()) return;
  if (const TGameResult* game = tournament_.Finished(gameIndex)) replay_->Start(game->Columns);
}

bool TfrmZolvaTrn::Replaying() const { return replay_->Active(); }

void TfrmZolvaTrn::mnuSaveReportClick() {
  if (CommandRunning() || !startAllowed_) return;
  const std::string folder = competitors_.Roster().Folder;
  const std::optional<QString> file = dialogs_.ChooseSaveFile(
      {this, QStringLiteral("Save Report"), QStringLiteral("Web pages (*.html *.htm)"),
       QStringLiteral("html"), FromBytes(DefaultReportFile(folder))});
  if (!file) return;
  try {
    WriteReport(folder, ToBytes(*file));
    SetStatus(QStringLiteral("Report saved: ") + *file);
  } catch (const TNoRun& none) {
    dialogs_.Message({this, FromBytes(none.what()), QStringLiteral("Save Report"),
                      QMessageBox::Warning, QMessageBox::Ok});
  } catch (const TInOutError& error) {
    ShowError(error);
  }
}

void TfrmZolvaTrn::mnuShowStandingsClick() {
  ShowStandings();
  frmStandings->show();
  frmStandings->raise();
  frmStandings->activateWindow();
}

void TfrmZolvaTrn::mnuQuitClick() { RequestQuit(); }

void TfrmZolvaTrn::closeEvent(QCloseEvent* event) {
  RequestQuit();
  event->accept();
}

void TfrmZolvaTrn::mnuShowCompetitorsClick() {
  competitors_.show();
  competitors_.raise();
  competitors_.activateWindow();
}

void TfrmZolvaTrn::mnuShowResultsClick() {
  results_.show();
  results_.raise();
  results_.activateWindow();
}

}  // namespace zolva
