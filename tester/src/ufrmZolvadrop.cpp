/*
 * Builds the main window and keeps its texts in the chosen language. The constructor makes the
 * board view, the controls, the move list and the menu, lets FormCreate fill in the texts, and
 * only then fixes the size and centres the window. A translatable button, label, menu or action
 * carries its text number as a tag; SetLanguage walks the child objects and sets their captions
 * from it, so a new one needs a tag and no further code. The game, the check and the choice of a
 * program all work through the Runner, the BoardView and the status line set up here.
 */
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

#include "WindowParts.h"
#include "zolva/EventWait.h"
#include "zolva/Sandbox.h"
#include "zolva/TesterTexts.h"
#include "zolva/Version.h"
#include "zolva/WindowFont.h"
#include "zolva/ZolvaImage.h"
#include "zolva/ZolvaLang.h"
#include "zolva/ufrmChoice.h"

namespace zolva {

using namespace tester;

namespace {

// A dynamic property, so any QObject can carry a number without a subclass.
constexpr const char* TagProperty = "Tag";

const QString AboutAuthorLine =
    QStringLiteral("Zolvadrop referee kit %1, made by its developers.").arg(KitVersion());

void PlaceLabel(QLabel* label, const char* name, int left, int top, int tag, bool bold) {
  label->setObjectName(QString::fromLatin1(name));
  label->move(left, top);
  // Program names and author lines come from outside; by default a label would guess whether such
  // text is markup.
  label->setTextFormat(Qt::PlainText);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  SetTag(label, tag);
}

}  // namespace

// A component that was never tagged has an invalid property, which toInt turns into 0, the same as
// an explicit 0: no text of the table belongs to it.
int Tag(const QObject* component) { return component->property(TagProperty).toInt(); }

void SetTag(QObject* component, int tag) { component->setProperty(TagProperty, tag); }

// Members are initialised in the order the class declares them, so Runner must be declared before
// launcher_, which moves the pointer out of the parameter.
TfrmZolvadrop::TfrmZolvadrop(TUserDialogs& dialogs, std::shared_ptr<IProcessLauncher> launcher,
                             QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      Runner(launcher),
      dialogs_(dialogs),
      launcher_(std::move(launcher)) {
  setWindowTitle(WindowCaption);
  setWindowIcon(QIcon(QStringLiteral(":/tester/zolvadrop.png")));
  setFont(WindowFont());

  auto* client = new QWidget(this);
  client->setBackgroundRole(QPalette::Button);
  client->setAutoFillBackground(true);
  setCentralWidget(client);

  BoardView =
      new TZolvaImage(client, ClockSeededRandom(), [] { QCoreApplication::processEvents(); });
  BoardView->move(0, 0);
  // Handles the person's move and the contestant's reply in one call, and drops a column that
  // comes when the person is not to move.
  BoardView->OnColumnChosen = [this](std::int32_t column) { BoardColumnChosen(column); };
  // As events are served during a run, a menu command or a close can arrive before the run
  // returns; this is why the handlers check busy_ and closing_.
  Runner.ProcessMessages = [] { QCoreApplication::processEvents(); };
  // The window is served while the contestant runs, not only between slices.
  Runner.WaitServingEvents = WaitServingEvents;

  // The order from here on matters: lblStatus must exist before anything writes to the status
  // line, and the move list and the menu before FormCreate, whose SetLanguage uses them.
  CreateControls(client);
  WineStatus = std::make_unique<TWineStatus>([this](const QString& text) { SetStatus(text); },
                                             [this] { return lblStatus->text(); });
  SetSandboxFailureNotice(
      [this](const std::string& line) { SetStatus(QString::fromStdString(line)); });
  // A child of this window, so it is destroyed with it.
  frmMoveList = new TfrmMoveList(this);
  CreateMenu();
  // OD is kept between choices: mnuChooseClick stores the picked file as its StartPath, even when
  // the question that follows is answered with No.
  OD.Owner = this;
  OD.Title = QStringLiteral("Choose program");
  OD.Filter = QStringLiteral("Executables (*.exe)");
  OD.DefaultSuffix = QStringLiteral("exe");

  FormCreate();

  // Fixed, as the other windows are: nothing in the window follows a change of size.
  setFixedSize(ClientWidth, ClientHeight + MainMenu->sizeHint().height());
  // Needed again although FormCreate's texts have called it: the size just fixed sets the width
  // back to ClientWidth.
  WidenToFit();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Done once the width is final, or a widened window would sit too far to the right.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

// The notice captures this but is registered outside the window; left in place, it could be called
// after the window is gone.
TfrmZolvadrop::~TfrmZolvadrop() { SetSandboxFailureNotice(nullptr); }

// Label1 and Label2 follow the language by their tags. The other three labels have tag 0, because
// SetProg, SetAuthor and SetStatus write them.
void TfrmZolvadrop::CreateControls(QWidget* client) {
  Label1 = new QLabel(client);
  PlaceLabel(Label1, "Label1", 8, 232, TextProgramLabel, false);
  Label2 = new QLabel(client);
  PlaceLabel(Label2, "Label2", 8, 248, TextAuthorLabel, false);
  lblProg = new QLabel(client);
  PlaceLabel(lblProg, "lblProg", InformationLeft, 232, 0, true);
  lblAuthor = new QLabel(client);
  PlaceLabel(lblAuthor, "lblAuthor", InformationLeft, 248, 0, true);
  lblStatus = new QLabel(client);
  PlaceLabel(lblStatus, "lblStatus", 16, 267, 0, true);
  QPalette navy = lblStatus->palette();
  navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
  lblStatus->setPalette(navy);
  // Without this the label takes the button-face client's text role and draws black.
  lblStatus->setForegroundRole(QPalette::WindowText);

  // Created in their tab order: Quit first, then New Game.
  btnClose = new QPushButton(client);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setGeometry(110, 288, 97, 33);
  btnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  SetTag(btnClose, TextQuit);
  // Ends in closeEvent, as the menu's Quit does, so a running contestant is aborted on the way
  // out.
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

  btnNewGame = new QPushButton(client);
  btnNewGame->setObjectName(QStringLiteral("btnNewGame"));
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
    // Made without a text, which SetLanguage fills in from the tag; a command with tag 0 must be
    // given its text by hand.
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
  // The table has no words for it: English in every language.
  mnuCheck = command(Menu1, 0, QKeySequence(Qt::CTRL | Qt::Key_K), &TfrmZolvadrop::mnuCheckClick);
  mnuCheck->setText(CheckCaption);
  mnuSandbox = command(Menu1, TextSandbox, QKeySequence(), &TfrmZolvadrop::mnuSandboxClick);
  mnuSandbox->setCheckable(true);
  // setChecked does not emit triggered, so mnuSandboxClick does not run and the launcher stays as
  // it is.
  mnuSandbox->setChecked(SandboxSettingsFromEnvironment().Enabled &&
                         SandboxUnavailableReason().empty());
  if (const std::string reason = SandboxUnavailableReason(); !reason.empty()) {
    mnuSandbox->setEnabled(false);
    mnuSandbox->setToolTip(QString::fromStdString(reason));
  }
  Language1 = Menu1->addMenu(QString());
  SetTag(Language1, TextLanguage);
  // These tags start at LanguageTagBase, so SetLanguage leaves the names alone and mnuLangClick
  // gets the index back by subtraction: Eesti, base + 1, gives 1.
  mnuEng = language(Language1, LanguageTagBase + 0, QStringLiteral("&English"));
  mnuEst = language(Language1, LanguageTagBase + 1, QStringLiteral("Ee&sti"));
  mnuRut = language(Language1, LanguageTagBase + 2, QStringLiteral("&Russkii (translit)"));
  mnuRus = language(Language1, LanguageTagBase + 3, QStringLiteral("&Русский"));
  mnuEng->setChecked(true);
  N1 = Menu1->addSeparator();
  mnuQuit =
      command(Menu1, TextQuit, QKeySequence(Qt::CTRL | Qt::Key_Q), &TfrmZolvadrop::mnuQuitClick);

  View1 = MainMenu->addMenu(QString());
  SetTag(View1, TextView);
  mnuMoveList = command(View1, TextMoveList, QKeySequence(Qt::CTRL | Qt::Key_L),
                        &TfrmZolvadrop::mnuMoveListClick);

  Help1 = MainMenu->addMenu(QString());
  SetTag(Help1, TextHelp);
  mnuHelp = command(Help1, TextHelp, QKeySequence(Qt::Key_F1), &TfrmZolvadrop::mnuHelpClick);
  N2 = Help1->addSeparator();
  mnuAbout = command(Help1, TextAbout, QKeySequence(Qt::Key_F12), &TfrmZolvadrop::mnuAboutClick);
}

void TfrmZolvadrop::FormCreate() {
  // Comes first because it clears the status line. frmChoice is not attached yet at this point.
  SetLanguage();
  SetStatus(Text(TextClickNewGame));
  // Said once, where the status line says what comes next.
  if (const std::string reason = SandboxUnavailableReason();
      !reason.empty() && SandboxSettingsFromEnvironment().Enabled)
    SetStatus(QString::fromStdString("Contestants run without a sandbox: " + reason));
  SetProg(std::string());
  SetAuthor(QString());
}

// Separate from the constructor because the dialog needs this window as its owner. Until it is
// called, New Game starts no game.
void TfrmZolvadrop::AttachChoice(TfrmChoice* choice) { frmChoice = choice; }

void TfrmZolvadrop::SetLanguage() {
  // The search is recursive: it reaches nested menus, but also Qt's own helper objects, which
  // carry no tag and are passed over.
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
  frmMoveList->SetLanguage();
  // After the captions, whose widths decide where the lines start, and before the calls below,
  // which measure where the lines end.
  PlaceInformationLines();
  // The number of the status text is not kept, so the old line cannot be translated and is
  // cleared.
  SetStatus(QString());
  SetProg(Runner.ProgramPath());
  SetAuthor(KnownAuthor());
}

void TfrmZolvadrop::PlaceInformationLines() {
  // A caption longer than the layout allowed for pushes its line to the right.
  const int left =
      std::max(InformationLeft,
               std::max(Label1->geometry().right(), Label2->geometry().right()) + InformationGap);
  lblProg->move(left, lblProg->y());
  lblAuthor->move(left, lblAuthor->y());
}

void TfrmZolvadrop::WidenToFit() {
  // The window grows rather than cut a line; it never shrinks on its own. The client
  // area spans the window's width, and is not laid out yet while the window is made.
  int needed = width();
  // right() is the last pixel inside the label, hence the + 1: a line at 16 that is 300 wide ends
  // at 315 and needs 316 plus the gap.
  for (const QLabel* line : {Label1, Label2, lblProg, lblAuthor, lblStatus})
    needed = std::max(needed, line->geometry().right() + 1 + InformationGap);
  if (needed > width()) setFixedSize(needed, height());
}

// An empty result makes SetAuthor show the text for no author.
QString TfrmZolvadrop::KnownAuthor() const {
  // The runner keeps the last author it read even when its program is gone.
  return Runner.ProgramPath().empty() ? QString() : QString::fromStdString(Runner.Author());
}

void TfrmZolvadrop::mnuLangClick(QAction* sender) {
  // Qt toggles a checkable item before triggered arrives, so a click on the current language would
  // uncheck it; all four marks are set anew.
  for (QAction* item : {mnuEng, mnuEst, mnuRut, mnuRus}) item->setChecked(false);
  sender->setChecked(true);
  CurrentLanguage = Tag(sender) - LanguageTagBase;
  dialogTranslations_.Use(CurrentLanguage);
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

void TfrmZolvadrop::mnuMoveListClick() {
  // RecordMove and NewGame hand the list over as well, so an open window follows the game.
  frmMoveList->SetMoves(Moves);
  frmMoveList->ShowList();
}

// Returns the button pressed. Callers that ask a question go on only for Yes, so any other answer
// leaves the game and the program as they were.
QMessageBox::StandardButton TfrmZolvadrop::Box(const QString& text, const QString& caption,
                                               QMessageBox::Icon icon,
                                               QMessageBox::StandardButtons buttons) {
  return dialogs_.Message(MessageRequest{this, text, caption, icon, buttons});
}

}  // namespace zolva
