#include "zolva/UserDialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QSpacerItem>

namespace zolva {

std::unique_ptr<QMessageBox> BuildMessageBox(const MessageRequest& request,
                                             const QString& details) {
  auto box = std::make_unique<QMessageBox>(request.Icon, request.Caption, request.Text,
                                           request.Buttons, request.Owner);
  // Author lines, file names and failure texts come from outside: never rich text.
  // The detailed text is always shown as plain text.
  box->setTextFormat(Qt::PlainText);
  if (!details.isEmpty()) box->setDetailedText(details);
  if (request.Buttons & QMessageBox::Yes) box->setDefaultButton(QMessageBox::Yes);
  // A box narrower than its caption and the frame's buttons gets its title cut.
  const int captionWidth =
      QFontMetrics(box->font()).horizontalAdvance(request.Caption) + BoxFrameButtonsWidth;
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
    grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  return box;
}

QMessageBox::StandardButton TQtUserDialogs::Message(const MessageRequest& request) {
  return MessageWithDetails(request, QString());
}

QMessageBox::StandardButton TQtUserDialogs::MessageWithDetails(const MessageRequest& request,
                                                               const QString& details) {
  const std::unique_ptr<QMessageBox> box = BuildMessageBox(request, details);
  return static_cast<QMessageBox::StandardButton>(box->exec());
}

std::optional<QString> TQtUserDialogs::ChooseFolder(QWidget* owner, const QString& startFolder) {
  const QString folder = QFileDialog::getExistingDirectory(owner, QString(), startFolder);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

std::optional<QString> TQtUserDialogs::ChooseFile(const OpenFileRequest& request) {
  QFileDialog dialog(request.Owner, request.Title);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(request.Filter);
  dialog.setDefaultSuffix(request.DefaultSuffix);
  dialog.setOption(QFileDialog::ReadOnly, true);
  if (!request.StartPath.isEmpty()) dialog.selectFile(request.StartPath);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

std::optional<QString> TQtUserDialogs::ChooseSaveFile(const OpenFileRequest& request) {
  QFileDialog dialog(request.Owner, request.Title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(request.Filter);
  dialog.setDefaultSuffix(request.DefaultSuffix);
  if (!request.StartPath.isEmpty()) dialog.selectFile(request.StartPath);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

}  // namespace zolva
