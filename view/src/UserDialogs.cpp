#include "zolva/UserDialogs.h"

#include <QCoreApplication>
#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QListView>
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
  // Where Yes is offered, Enter confirms; otherwise Qt picks the default button.
  if (request.Buttons & QMessageBox::Yes) box->setDefaultButton(QMessageBox::Yes);
  // A box narrower than its caption and the frame's buttons gets its title cut.
  const int captionWidth =
      QFontMetrics(box->font()).horizontalAdvance(request.Caption) + BoxFrameButtonsWidth;
  // A spacer of no height in a new last row, across all columns, widens the box through its
  // layout: a 200 px caption asks for at least 280 px.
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
  // Deleted on return even when it has an owner, so boxes don't pile up under a long-lived window.
  const std::unique_ptr<QMessageBox> box = BuildMessageBox(request, details);
  return static_cast<QMessageBox::StandardButton>(box->exec());
}

namespace {

// Qt's picker hands back the rows selected in its folder list before what was typed in its
// name line, and a selection made behind the completion list also rewrites that line:
// Enter there would give a folder the person did not choose. So the picker remembers
// what the person last did: typed a name (or took one from the completion list), or
// clicked or keyed in the folder list; a typed name wins until the list is used again.
class TFolderPicker final : public QFileDialog {
 public:
  TFolderPicker(QWidget* owner, const QString& startFolder)
      : QFileDialog(owner, QString(), startFolder) {
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, true);
    name_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    list_ = findChild<QListView*>(QStringLiteral("listView"));
    if (name_) {
      connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { typed_ = text; });
      if (QCompleter* completer = name_->completer())
        connect(completer, qOverload<const QString&>(&QCompleter::activated), this,
                [this](const QString& text) { typed_ = text; });
    }
    for (auto* view : findChildren<QAbstractItemView*>()) {
      if (view == (name_ && name_->completer() ? name_->completer()->popup() : nullptr)) continue;
      view->installEventFilter(this);
      view->viewport()->installEventFilter(this);
    }
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
      typed_.clear();
    return QFileDialog::eventFilter(watched, event);
  }

  void accept() override {
    if (!typed_.isEmpty() && name_ && list_ && list_->selectionModel()) {
      // The folder list and the detail view share one selection.
      list_->selectionModel()->clearSelection();
      name_->setText(typed_);
    }
    QFileDialog::accept();
  }

 private:
  QLineEdit* name_ = nullptr;
  QListView* list_ = nullptr;
  QString typed_;
};

}  // namespace

std::optional<QString> TQtUserDialogs::ChooseFolder(QWidget* owner, const QString& startFolder) {
  TFolderPicker picker(owner, startFolder);
  if (picker.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = picker.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
  return chosen.first();
}

std::optional<QString> TQtUserDialogs::ChooseFile(const OpenFileRequest& request) {
  QFileDialog dialog(request.Owner, request.Title);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // The filter's words are the kit's, in the language of the window's words.
  dialog.setNameFilter(
      QCoreApplication::translate("TUserDialogs", request.Filter.toUtf8().constData()));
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
