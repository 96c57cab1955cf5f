#pragma once

// What the window benchmarks share: the tournament's windows shown on the X display, with
// scripted answers to their boxes, and the check that the display is a real X server.

#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <utility>

#include "zolva/UserDialogs.h"
#include "zolva/ufrmCompetitors.h"
#include "zolva/ufrmTable.h"
#include "zolva/ufrmZolvaTrn.h"

// The prepared folder for the folder picker, OK for every message (its caption kept), no file.
class BenchDialogs final : public zolva::TUserDialogs {
 public:
  explicit BenchDialogs(QString folder) : folder_(std::move(folder)) {}
  QMessageBox::StandardButton Message(const zolva::MessageRequest& request) override {
    Boxes.push_back(request.Caption);
    Texts.push_back(request.Text);
    return QMessageBox::Ok;
  }
  std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return folder_; }
  std::optional<QString> ChooseFile(const zolva::OpenFileRequest&) override { return {}; }
  QStringList Boxes;
  QStringList Texts;  // what each box said, for a benchmark's report of a failed run

 private:
  QString folder_;
};

// The three windows of zolvacup, the main one shown and on the screen once this is made.
struct ShownCupWindows {
  explicit ShownCupWindows(const QString& folder) : Dialogs(folder) {
    Main.show();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(10);
    while (!(Main.windowHandle() && Main.windowHandle()->isExposed()) && Clock::now() < giveUp) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    QCoreApplication::processEvents();
  }

  BenchDialogs Dialogs;
  zolva::TfrmCompetitors Competitors;
  zolva::TfrmResults Results{Competitors};
  zolva::TfrmZolvaTrn Main{Competitors, Results, Dialogs};
};

// The window benchmarks measure what a desktop costs: Qt's xcb platform on an X server.
inline bool OnXcb() {
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) return true;
  std::fprintf(stderr, "needs the xcb platform on an X display, not %s\n",
               QGuiApplication::platformName().toLocal8Bit().constData());
  return false;
}
