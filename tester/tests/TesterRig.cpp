/*
 * Drives the tester window without a person: queued answers go in first, then a menu handler or
 * mouse event is fired, and the window's dialogs take the answers from the front of the queues
 * while that call is still running. ScriptedDialogs and ScriptedChoice stand in for the modal
 * boxes and record what was asked. TesterRig owns them with the window and wraps the runner's
 * wait, so a test can act while a contestant runs. The free functions turn boards and boxes into
 * comparable text and count processes left in a folder.
 */
#include "TesterRig.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <filesystem>

#include "zolva/EventWait.h"
#include "zolva/WindowFont.h"
#include "zolva/ZolvaLang.h"

namespace zolva::testing {

QMessageBox::StandardButton ScriptedDialogs::MessageWithDetails(const MessageRequest& request,
                                                                const QString& details) {
  // Details is brought level with Messages before the push, so the text lands at the index the
  // coming message will get. With 2 messages recorded it goes to index 2, and the resize to 3 in
  // Message leaves it there.
  Details.resize(Messages.size());
  Details.push_back(details);
  return Message(request);
}

QMessageBox::StandardButton ScriptedDialogs::Message(const MessageRequest& request) {
  // A box without details gets an empty string at its index. If a test cleared Messages alone,
  // this resize also cuts Details back to match.
  Details.resize(Messages.size() + 1);
  Messages.push_back(request);
  // The hook runs before an answer is taken, so it may still queue the answer to this very box.
  if (OnMessage) OnMessage(request);
  if (request.Buttons == QMessageBox::Ok) return QMessageBox::Ok;
  if (Answers.empty()) {
    ++UnscriptedQuestions;
    return QMessageBox::No;
  }
  const QMessageBox::StandardButton answer = Answers.front();
  Answers.pop_front();
  return answer;
}

std::optional<QString> ScriptedDialogs::ChooseFile(const OpenFileRequest& request) {
  FileRequests.push_back(request);
  if (OnChooseFile) OnChooseFile(request);
  if (Files.empty()) return std::nullopt;
  const QString file = Files.front();
  Files.pop_front();
  // An empty name is used up like any other entry but reported as a cancelled dialog.
  if (file.isEmpty()) return std::nullopt;
  return file;
}

QStringList ScriptedDialogs::Texts() const {
  QStringList texts;
  for (const MessageRequest& request : Messages) texts << request.Text;
  return texts;
}

int ScriptedChoice::ShowModal() {
  ++Shown;
  if (Results.empty()) return ResultCancel;
  const int result = Results.front();
  Results.pop_front();
  return result;
}

// The script looks at the first byte of ZOLVA.SIS: 0 selects the info answer, while another byte
// or an unreadable file selects the move answer. Its file names are relative, so it has to run in
// `folder`, and `name` must not hold a single quote.
std::string AddScript(TempFolder& folder, const std::string& name, const std::string& infoAnswer,
                      const std::string& moveAnswer) {
  folder.Write(name + ".info", infoAnswer);
  folder.Write(name + ".move", moveAnswer);
  const std::string script =
      "#!/bin/sh\n"
      "if [ \"$(head -c 1 ZOLVA.SIS 2>/dev/null)\" = 0 ]; then cat '" +
      name + ".info' > ZOLVA.VAL; else cat '" + name + ".move' > ZOLVA.VAL; fi\n";
  folder.Write(name + ".sh", script);
  return folder.AddProgram(folder.File(name + ".sh"), name);
}

FilledTextTable::FilledTextTable() {
  FillTextTable();
  UseWindowFont();
}

// Members are built in declaration order, so the texts and Dialogs exist before Window uses them.
// The empty hook still installs the slice counter.
TesterRig::TesterRig() : Window(Dialogs) {
  Window.show();
  Choice = new ScriptedChoice(&Window);
  Window.AttachChoice(Choice);
  DuringWait({});
}

TesterRig::~TesterRig() { CurrentLanguage = 0; }

// Both answers are queued before the click because the handler asks for them before it returns. A
// Yes that is not asked for stays queued for the next question.
void TesterRig::Choose(const std::string& path) {
  Dialogs.Files.push_back(QString::fromStdString(path));
  Dialogs.Answers.push_back(QMessageBox::Yes);
  Window.mnuChooseClick();
}

std::string TesterRig::ChooseContestant(const std::string& name, const std::string& author) {
  const std::string path = Folder.AddContestant(name, author);
  Choose(path);
  return path;
}

void TesterRig::ClickColumn(int column) {
  // The point is the middle of the column: for column 2, 3 + 2 * 34 + 17 = 88.
  constexpr int HoleLeft = 3, CellPitch = 34;
  const QPoint at(HoleLeft + column * CellPitch + CellPitch / 2, 100);
  QMouseEvent move(QEvent::MouseMove, at, Window.BoardView->mapToGlobal(at), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Window.BoardView, &move);
  QTest::mouseClick(Window.BoardView, Qt::LeftButton, Qt::NoModifier, at);
}

void TesterRig::DoubleClickColumn(int column) {
  ClickColumn(column);
  constexpr int HoleLeft = 3, CellPitch = 34;
  const QPoint at(HoleLeft + column * CellPitch + CellPitch / 2, 100);
  QMouseEvent second(QEvent::MouseButtonDblClick, at, Window.BoardView->mapToGlobal(at),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Window.BoardView, &second);
  QTest::mouseRelease(Window.BoardView, Qt::LeftButton, Qt::NoModifier, at);
}

// If the who-begins dialog does not come up, the result stays queued for its next showing.
void TesterRig::StartGame(int choiceResult) {
  Choice->Results.push_back(choiceResult);
  Window.mnuNewClick();
}

void TesterRig::DuringWait(std::function<void()> hook) {
  // Every slice of the runner's wait passes here first, then waits as the window does.
  Window.Runner.WaitServingEvents = [this, hook](int descriptor, std::uint32_t ms,
                                                 const bool& stop) {
    ++WaitSlices;
    if (hook) hook();
    WaitServingEvents(descriptor, ms, stop);
  };
}

std::string Row(const TBoard& board, int row) {
  std::string digits;
  for (int col = 0; col < BoardCols; ++col) digits += static_cast<char>('0' + board.At(row, col));
  return digits;
}

}  // namespace zolva::testing

namespace zolva::testing {

QString Describe(const MessageRequest& request) {
  // An OK box reads "Game Over | You won! | 1 | 1024". The request's first field, null in InfoBox,
  // is left out and cannot make two boxes differ.
  return QStringLiteral("%1 | %2 | %3 | %4")
      .arg(request.Caption, request.Text)
      .arg(static_cast<int>(request.Icon))
      .arg(static_cast<int>(request.Buttons));
}

QStringList Describe(const std::vector<MessageRequest>& requests) {
  QStringList lines;
  for (const MessageRequest& request : requests) lines << Describe(request);
  return lines;
}

QString InfoBox(const QString& caption, const QString& text) {
  return Describe(
      MessageRequest{nullptr, text, caption, QMessageBox::Information, QMessageBox::Ok});
}

int ProcessesIn(const std::string& folder) {
  std::string wanted = folder;
  // The cwd link carries no trailing slash, so one in `folder` would prevent every match; the root
  // "/" itself is kept.
  if (wanted.size() > 1 && wanted.back() == '/') wanted.pop_back();
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (std::stoi(pid) == ::getpid()) continue;
    // A process may end between the listing and this read, or refuse it. With an error code it is
    // skipped instead of throwing.
    std::error_code error;
    const auto cwd = std::filesystem::read_symlink(entry.path() / "cwd", error);
    if (!error && cwd == wanted) ++count;
  }
  return count;
}

}  // namespace zolva::testing
