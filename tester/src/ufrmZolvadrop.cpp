#include "zolva/ufrmZolvadrop.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "zolva/TesterTexts.h"
#include "zolva/ZolvaImage.h"
#include "zolva/ZolvaLang.h"
#include "zolva/ufrmChoice.h"

namespace zolva {
namespace {

constexpr const char* TagProperty = "Tag";

// Text ids of the table.
constexpr int TextMenu = 1, TextNewGame = 2, TextChoose = 3, TextLanguage = 4, TextQuit = 5,
              TextHelp = 6, TextAbout = 7, TextProgramLabel = 8, TextAuthorLabel = 9;
constexpr int TextClickNewGame = 10, TextYourTurn = 11, TextExecuting = 12;
constexpr int TextYouWon = 13, TextYouLost = 14, TextNoAuthor = 15, TextNoProgram = 16;
constexpr int TextHelpBody = 17, TextHelpCaption = 18, TextAboutBody = 19, TextAboutCaption = 20;
constexpr int TextNeedProgram = 21, TextNeedProgramCaption = 22;
constexpr int TextAbortGame = 23, TextAbortGameCaption = 24;
constexpr int TextSureBefore = 25, TextSureAfter = 26, TextSureCaption = 27;
constexpr int TextReading = 28, TextGettingInfo = 29, TextWrongFile = 30, TextWrongFileCaption = 31;
constexpr int TextStatusCaption = 32, TextDraw = 33, TextGameOverCaption = 34;

const QString WindowCaption = QStringLiteral("Zolvadrop");
const QString AboutAuthorLine = QStringLiteral("Made by the Zolvadrop referee kit developers.");

void PlaceLabel(QLabel* label, int left, int top, int tag, bool bold) {
  label->move(left, top);
  label->setTextFormat(Qt::PlainText);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  SetTag(label, tag);
}

void SetLabelText(QLabel* label, const QString& text) {
  label->setText(text);
  label->adjustSize();
}

}  // namespace

int Tag(const QObject* component) { return component->property(TagProperty).toInt(); }

void SetTag(QObject* component, int tag) { component->setProperty(TagProperty, tag); }

class TfrmZolvadrop::BusyGuard {
 public:
  explicit BusyGuard(TfrmZolvadrop& window) : window_(window) {
    if (window_.busy_++ == 0) window_.SetCommandsEnabled(false);
  }
  ~BusyGuard() {
    if (--window_.busy_ == 0) window_.SetCommandsEnabled(true);
  }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  TfrmZolvadrop& window_;
};

TfrmZolvadrop::TfrmZolvadrop(TUserDialogs& dialogs, std::shared_ptr<IProcessLauncher> launcher,
                             QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      Runner(std::move(launcher)),
      dialogs_(dialogs) {
  setWindowTitle(WindowCaption);
  setWindowIcon(QIcon(QStringLiteral(":/tester/zolvadrop.png")));
  setFont(TesterFont());

  auto* client = new QWidget(this);
  client->setBackgroundRole(QPalette::Button);
  client->setAutoFillBackground(true);
  setCentralWidget(client);

  BoardView =
      new TZolvaImage(client, ClockSeededRandom(), [] { QCoreApplication::processEvents(); });
  BoardView->move(0, 0);
  BoardView->OnColumnChosen = [this](std::int32_t column) { BoardColumnChosen(column); };
  Runner.ProcessMessages = [] { QCoreApplication::processEvents(); };

  CreateControls(client);
  CreateMenu();
  OD.Owner = this;
  OD.Title = QStringLiteral("Choose program");
  OD.Filter = QStringLiteral("Executables (*.exe)");
  OD.DefaultSuffix = QStringLiteral("exe");

  FormCreate();

  resize(ClientWidth, ClientHeight + MainMenu->sizeHint().height());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

TfrmZolvadrop::~TfrmZolvadrop() = default;

void TfrmZolvadrop::CreateControls(QWidget* client) {
  Label1 = new QLabel(client);
  PlaceLabel(Label1, 8, 232, TextProgramLabel, false);
  Label2 = new QLabel(client);
  PlaceLabel(Label2, 8, 248, TextAuthorLabel, false);
  lblProg = new QLabel(client);
  PlaceLabel(lblProg, 66, 232, 0, true);
  lblAuthor = new QLabel(client);
  PlaceLabel(lblAuthor, 66, 248, 0, true);
  lblStatus = new QLabel(client);
  PlaceLabel(lblStatus, 16, 267, 0, true);
  QPalette navy = lblStatus->palette();
  navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
  lblStatus->setPalette(navy);

  // Created in their tab order: Quit first, then New Game.
  btnClose = new QPushButton(client);
  btnClose->setGeometry(110, 288, 97, 33);
  btnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  SetTag(btnClose, TextQuit);
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

  btnNewGame = new QPushButton(client);
  btnNewGame->setGeometry(4, 288, 97, 33);
  btnNewGame->setIcon(QIcon(QStringLiteral(":/tester/newgame.png")));
  btnNewGame->setIconSize(QSize(18, 18));
  SetTag(btnNewGame, TextNewGame);
  connect(btnNewGame, &QPushButton::clicked, this, &TfrmZolvadrop::btnNewGameClick);

  btnClose->setFocus();
}

void TfrmZolvadrop::CreateMenu() {
  MainMenu = menuBar();
  const auto command = [this](QMenu* parent, int tag, QKeySequence shortcut,
                              void (TfrmZolvadrop::*handler)()) {
    QAction* item = parent->addAction(QString());
    SetTag(item, tag);
    item->setShortcut(shortcut);
    connect(item, &QAction::triggered, this, handler);
    return item;
  };
  const auto language = [this](QMenu* parent, int tag, const QString& caption) {
    QAction* item = parent->addAction(caption);
    SetTag(item, tag);
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, item] { mnuLangClick(item); });
    return item;
  };

  Menu1 = MainMenu->addMenu(QString());
  SetTag(Menu1, TextMenu);
  mnuNew =
      command(Menu1, TextNewGame, QKeySequence(Qt::CTRL | Qt::Key_N), &TfrmZolvadrop::mnuNewClick);
  mnuChoose = command(Menu1, TextChoose, QKeySequence(Qt::CTRL | Qt::Key_C),
                      &TfrmZolvadrop::mnuChooseClick);
  Language1 = Menu1->addMenu(QString());
  SetTag(Language1, TextLanguage);
  mnuEng = language(Language1, LanguageTagBase + 0, QStringLiteral("&English"));
  mnuEst = language(Language1, LanguageTagBase + 1, QStringLiteral("Ee&sti"));
  mnuRut = language(Language1, LanguageTagBase + 2, QStringLiteral("&Russkii (translit)"));
  mnuRus = language(Language1, LanguageTagBase + 3, QStringLiteral("&Русский"));
  mnuEng->setChecked(true);
  N1 = Menu1->addSeparator();
  mnuQuit =
      command(Menu1, TextQuit, QKeySequence(Qt::CTRL | Qt::Key_Q), &TfrmZolvadrop::mnuQuitClick);

  Help1 = MainMenu->addMenu(QString());
  SetTag(Help1, TextHelp);
  mnuHelp = command(Help1, TextHelp, QKeySequence(Qt::Key_F1), &TfrmZolvadrop::mnuHelpClick);
  N2 = Help1->addSeparator();
  mnuAbout = command(Help1, TextAbout, QKeySequence(Qt::Key_F12), &TfrmZolvadrop::mnuAboutClick);
}

void TfrmZolvadrop::FormCreate() {
  SetLanguage();
  SetStatus(Text(TextClickNewGame));
  SetProg(std::string());
  SetAuthor(QString());
}

void TfrmZolvadrop::AttachChoice(TfrmChoice* choice) { frmChoice = choice; }

// ---- Game flow ----

void TfrmZolvadrop::btnNewGameClick() { mnuNewClick(); }

void TfrmZolvadrop::mnuNewClick() {
  if (busy_ || closing_) return;
  if (Runner.ProgramPath.empty()) {
    Box(Text(TextNeedProgram), Text(TextNeedProgramCaption), QMessageBox::Information);
    mnuChooseClick();
    if (closing_ || Runner.ProgramPath.empty()) return;
  }
  if (HumanSide != 0) {
    if (Box(Text(TextAbortGame), Text(TextAbortGameCaption), QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
      return;
    GameOver(Opponent(HumanSide));
  }
  if (!frmChoice) return;
  const int result = frmChoice->ShowModal();
  if (result == TfrmChoice::ResultYes)
    NewGame(1);
  else if (result == TfrmChoice::ResultNo)
    NewGame(2);
}

void TfrmZolvadrop::NewGame(std::uint8_t side) {
  GameBoard = TBoard{};
  ToMove = 1;
  HumanSide = side;
  ShowBoard();
  BoardView->repaint();
  if (side == 1) {
    SetStatus(Text(TextYourTurn));
    BoardView->WaitForChoice();
    return;
  }
  SetStatus(Text(TextExecuting));
  if (!RunMove()) {
    ContestantFailed(HumanSide);
    return;
  }
  // The opening move cannot end the game, so its outcome is not looked at.
  GameBoard = Runner.ResultBoard;
  ShowBoard();
  ToMove = Opponent(ToMove);
  SetStatus(Text(TextYourTurn));
  BoardView->WaitForChoice();
}

void TfrmZolvadrop::BoardColumnChosen(std::int32_t column) {
  // A column only counts while the person is to move: the view may still be
  // waiting after a game was given up.
  if (HumanSide == 0 || ToMove != HumanSide || busy_ || closing_) return;
  if (column < 0 || column >= BoardCols) return;
  const int row = DropRow(GameBoard, column);
  if (row < 0) return;
  GameBoard.At(row, column) = ToMove;
  ShowBoard();
  if (BoardView->Outcome != OutcomeNone) {
    GameOver(BoardView->Outcome);
    return;
  }
  SetStatus(Text(TextExecuting));
  ToMove = Opponent(ToMove);
  if (!RunMove()) {
    ContestantFailed(Opponent(ToMove));
    return;
  }
  GameBoard = Runner.ResultBoard;
  ShowBoard();
  ToMove = Opponent(ToMove);
  if (BoardView->Outcome == OutcomeNone) {
    BoardView->WaitForChoice();
    SetStatus(Text(TextYourTurn));
  } else {
    GameOver(BoardView->Outcome);
  }
}

void TfrmZolvadrop::ShowBoard() {
  // The view processes messages when the board decides the game.
  BusyGuard busy(*this);
  BoardView->SetBoard(GameBoard);
}

bool TfrmZolvadrop::RunMove() {
  BusyGuard busy(*this);
  return Runner.MakeMove(ToMove, GameBoard);
}

void TfrmZolvadrop::ContestantFailed(std::uint8_t winner) {
  // An aborted run means the window is closing: nothing is reported.
  if (Runner.Aborted || closing_) return;
  if (!Runner.LastError.empty())
    Box(QString::fromStdString(Runner.LastError), Text(TextStatusCaption),
        QMessageBox::Information);
  GameOver(winner);
}

void TfrmZolvadrop::GameOver(TOutcome result) {
  if (result == OutcomeNone || closing_) return;
  const int text = result == OutcomeDraw ? TextDraw
                   : result == HumanSide ? TextYouWon
                                         : TextYouLost;
  Box(Text(text), Text(TextGameOverCaption), QMessageBox::Information);
  HumanSide = 0;
  SetStatus(Text(TextClickNewGame));
}

void TfrmZolvadrop::closeEvent(QCloseEvent* event) {
  FormClose();
  QMainWindow::closeEvent(event);
}

void TfrmZolvadrop::FormClose() {
  closing_ = true;
  Runner.Abort();
}

// ---- Program choice ----

void TfrmZolvadrop::mnuChooseClick() {
  if (busy_ || closing_) return;
  BusyGuard busy(*this);
  BoardView->SetLocked(true);
  const std::optional<QString> file = dialogs_.ChooseFile(OD);
  if (!file) {
    BoardView->SetLocked(false);
    return;
  }
  OD.StartPath = *file;
  const std::string chosen = QFile::encodeName(*file).toStdString();
  if (Box(Text(TextSureBefore) + FileNamePart(chosen) + Text(TextSureAfter), Text(TextSureCaption),
          QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
    BoardView->SetLocked(false);
    return;
  }
  const std::string previous = Runner.ProgramPath;
  Runner.SetProgram(chosen);
  SetProg(Runner.ProgramPath);
  SetAuthor(Text(TextReading));
  SetStatus(Text(TextGettingInfo));
  repaint();

  QString ioError;
  if (!QueryAuthor(ioError)) {
    // Closed during the query: the program ends, nothing is restored or shown.
    if (closing_) return;
    Runner.SetProgram(previous);
    if (ioError.isEmpty())
      Box(Text(TextWrongFile), Text(TextWrongFileCaption), QMessageBox::Warning);
    else
      Box(ioError, WindowCaption, QMessageBox::Critical);
  }
  SetProg(Runner.ProgramPath);
  SetAuthor(KnownAuthor());
  SetStatus(QString());
  repaint();
  BoardView->SetLocked(false);
}

bool TfrmZolvadrop::QueryAuthor(QString& ioError) {
  // A failed step on the exchange files counts as no answer, with the system's
  // message shown instead of the wrong-file warning; the earlier program stays.
  try {
    return Runner.QueryAuthor();
  } catch (const TInOutError& error) {
    ioError = QString::fromLocal8Bit(error.what());
    return false;
  }
}

void TfrmZolvadrop::SetStatus(const QString& text) {
  SetLabelText(lblStatus, text);
  repaint();
}

void TfrmZolvadrop::SetProg(const std::string& path) {
  SetLabelText(lblProg, path.empty() ? Text(TextNoProgram) : FileNamePart(path));
}

void TfrmZolvadrop::SetAuthor(const QString& text) {
  SetLabelText(lblAuthor, text.isEmpty() ? Text(TextNoAuthor) : ShortenAuthor(text));
}

void TfrmZolvadrop::SetCommandsEnabled(bool enabled) {
  mnuNew->setEnabled(enabled);
  btnNewGame->setEnabled(enabled);
  mnuChoose->setEnabled(enabled);
}

// ---- Window and languages ----

void TfrmZolvadrop::SetLanguage() {
  for (QObject* component : findChildren<QObject*>()) {
    const int tag = Tag(component);
    if (tag <= 0 || tag >= LanguageTagBase) continue;
    const QString caption = Text(tag);
    if (auto* button = qobject_cast<QPushButton*>(component))
      button->setText(caption);
    else if (auto* label = qobject_cast<QLabel*>(component))
      SetLabelText(label, caption);
    else if (auto* submenu = qobject_cast<QMenu*>(component))
      submenu->setTitle(caption);
    else if (auto* item = qobject_cast<QAction*>(component))
      item->setText(caption);
  }
  if (frmChoice) frmChoice->SetLanguage();
  SetStatus(QString());
  SetProg(Runner.ProgramPath);
  SetAuthor(KnownAuthor());
}

QString TfrmZolvadrop::KnownAuthor() const {
  // The runner keeps the last author it read even when its program is gone.
  return Runner.ProgramPath.empty() ? QString() : QString::fromStdString(Runner.Author);
}

void TfrmZolvadrop::mnuLangClick(QAction* sender) {
  for (QAction* item : {mnuEng, mnuEst, mnuRut, mnuRus}) item->setChecked(false);
  sender->setChecked(true);
  CurrentLanguage = Tag(sender) - LanguageTagBase;
  SetLanguage();
}

void TfrmZolvadrop::mnuHelpClick() {
  Box(Text(TextHelpBody), Text(TextHelpCaption), QMessageBox::Information);
}

void TfrmZolvadrop::mnuAboutClick() {
  Box(Text(TextAboutBody) + QLatin1Char('\n') + AboutAuthorLine, Text(TextAboutCaption),
      QMessageBox::Information);
}

void TfrmZolvadrop::mnuQuitClick() { close(); }

QMessageBox::StandardButton TfrmZolvadrop::Box(const QString& text, const QString& caption,
                                               QMessageBox::Icon icon,
                                               QMessageBox::StandardButtons buttons) {
  return dialogs_.Message(MessageRequest{this, text, caption, icon, buttons});
}

}  // namespace zolva
