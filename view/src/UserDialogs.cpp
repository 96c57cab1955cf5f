#include "zolva/UserDialogs.h"

#include <QFileDialog>

namespace zolva {

QMessageBox::StandardButton TQtUserDialogs::Message(const MessageRequest& request) {
  QMessageBox box(request.Icon, request.Caption, request.Text, request.Buttons, request.Owner);
  // Author lines, file names and failure texts come from outside: never rich text.
  box.setTextFormat(Qt::PlainText);
  if (request.Buttons & QMessageBox::Yes) box.setDefaultButton(QMessageBox::Yes);
  return static_cast<QMessageBox::StandardButton>(box.exec());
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

}  // namespace zolva
