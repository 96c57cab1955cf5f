#pragma once

// The window benchmarks' answers to the windows' boxes: the prepared folder for the folder
// picker, OK for every message (its caption kept), no file.

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "zolva/UserDialogs.h"

class BenchDialogs final : public zolva::TUserDialogs {
 public:
  explicit BenchDialogs(QString folder) : folder_(std::move(folder)) {}
  QMessageBox::StandardButton Message(const zolva::MessageRequest& request) override {
    Boxes.push_back(request.Caption);
    return QMessageBox::Ok;
  }
  std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return folder_; }
  std::optional<QString> ChooseFile(const zolva::OpenFileRequest&) override { return {}; }
  QStringList Boxes;

 private:
  QString folder_;
};
