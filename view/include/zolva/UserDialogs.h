#pragma once
// The one seam through which the windows ask the user anything modal: message
// boxes, the folder picker and the open-file dialog. Tests put a scripted
// implementation in its place to answer the dialogs and record what was asked.

#include <QMessageBox>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace zolva {

struct MessageRequest {
  QWidget* Owner = nullptr;
  QString Text;
  QString Caption;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons Buttons = QMessageBox::Ok;
};

struct OpenFileRequest {
  QWidget* Owner = nullptr;
  QString Title;
  QString Filter;         // Qt's form, e.g. "Executables (*.exe)"
  QString DefaultSuffix;  // "exe"
  QString StartPath;      // the file chosen last, or empty
};

class TUserDialogs {
 public:
  virtual ~TUserDialogs() = default;
  // Shows a modal box; the text is always plain text. Returns the button pressed.
  virtual QMessageBox::StandardButton Message(const MessageRequest& request) = 0;
  // The same box with `details` behind its "Show Details..." button (plain text too).
  virtual QMessageBox::StandardButton MessageWithDetails(const MessageRequest& request,
                                                         const QString& details) {
    (void)details;
    return Message(request);
  }
  // The folder picker, opened on `startFolder` (the system's choice when empty);
  // nullopt when cancelled.
  virtual std::optional<QString> ChooseFolder(QWidget* owner, const QString& startFolder) = 0;
  // The open-file dialog; nullopt when cancelled.
  virtual std::optional<QString> ChooseFile(const OpenFileRequest& request) = 0;
  // The save-file dialog, asking before it replaces a file; nullopt when cancelled.
  virtual std::optional<QString> ChooseSaveFile(const OpenFileRequest& request) {
    (void)request;
    return std::nullopt;
  }
};

// Room a box's title bar needs besides its caption, for the frame's buttons.
constexpr int BoxFrameButtonsWidth = 80;

// The box TQtUserDialogs shows for `request`, not yet shown.
std::unique_ptr<QMessageBox> BuildMessageBox(const MessageRequest& request,
                                             const QString& details = QString());

// The real dialogs of Qt.
class TQtUserDialogs final : public TUserDialogs {
 public:
  QMessageBox::StandardButton Message(const MessageRequest& request) override;
  QMessageBox::StandardButton MessageWithDetails(const MessageRequest& request,
                                                 const QString& details) override;
  std::optional<QString> ChooseFolder(QWidget* owner, const QString& startFolder) override;
  std::optional<QString> ChooseFile(const OpenFileRequest& request) override;
  std::optional<QString> ChooseSaveFile(const OpenFileRequest& request) override;
};

}  // namespace zolva
