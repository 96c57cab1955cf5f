#pragma once
// The dialog seam for the window tests: records every box, answers the folder picker
// and the save dialog from queues, and lets a test act while a box is up (the command is paused there).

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
  std::optional<QString> ChooseSaveFile(const SaveFileRequest& request) override {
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
  std::vector<QWidget*> FolderOwners;
  QStringList FolderStarts;
  // Each pick takes the next answer; nullopt (or an empty queue) is a cancel.
  std::deque<std::optional<QString>> Folders;
  std::function<void(const MessageRequest&)> OnMessage;
  std::vector<SaveFileRequest> SaveRequests;
  // Each save dialog takes the next answer; nullopt (or an empty queue) is a cancel.
  std::deque<std::optional<QString>> SaveFiles;
};

}  // namespace zolva::testing
