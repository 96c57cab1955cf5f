#pragma once
// The dialog seam for the window tests: records every box, answers the folder picker
// from a queue, and lets a test act while a box is up (the command is paused there).

#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "zolva/UserDialogs.h"

namespace zolva::testing {

class ScriptedDialogs final : public TUserDialogs {
 public:
  QMessageBox::StandardButton Message(const MessageRequest& request) override {
    Messages.push_back(request);
    if (OnMessage) OnMessage(request);
    return QMessageBox::Ok;
  }
  // The details behind a box go to Details, at the box's index; boxes without have "".
  QMessageBox::StandardButton MessageWithDetails(const MessageRequest& request,
                                                 const QString& details) override {
    while (static_cast<std::size_t>(Details.size()) < Messages.size()) Details << QString();
    Details << details;
    return Message(request);
  }
  std::optional<QString> ChooseFolder(QWidget* owner, const QString& startFolder) override {
    FolderOwners.push_back(owner);
    FolderStarts.push_back(startFolder);
    if (Folders.empty()) return std::nullopt;
    const QString folder = Folders.front().value_or(QString());
    const bool cancelled = !Folders.front().has_value();
    Folders.pop_front();
    if (cancelled) return std::nullopt;
    return folder;
  }
  std::optional<QString> ChooseFile(const OpenFileRequest&) override { return std::nullopt; }
  std::optional<QString> ChooseSaveFile(const OpenFileRequest& request) override {
    SaveRequests.push_back(request);
    if (SaveFiles.empty()) return std::nullopt;
    const std::optional<QString> file = SaveFiles.front();
    SaveFiles.pop_front();
    return file;
  }

  QStringList Captions() const {
    QStringList captions;
    for (const MessageRequest& request : Messages) captions << request.Caption;
    return captions;
  }

  std::vector<MessageRequest> Messages;
  QStringList Details;
  std::vector<QWidget*> FolderOwners;
  QStringList FolderStarts;
  // Each pick takes the next answer; nullopt (or an empty queue) is a cancel.
  std::deque<std::optional<QString>> Folders;
  // The save dialog's answers, as Folders; and what each save dialog was asked.
  std::deque<std::optional<QString>> SaveFiles;
  std::vector<OpenFileRequest> SaveRequests;
  std::function<void(const MessageRequest&)> OnMessage;
};

}  // namespace zolva::testing
