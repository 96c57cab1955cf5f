#pragma once
// The part of the main window's status bar that tells how far a run has come: "game k of
// N", the time elapsed and the time left at the pace of the games played so far.

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <functional>

namespace zolva {

class TProgressPanel : public QLabel {
  Q_OBJECT

 public:
  explicit TProgressPanel(QWidget* parent = nullptr);

  // A run of `games` games begins, `done` of them already played (a resumed run).
  void Start(int games, int done);
  // Game index k begins.
  void GameBegins(int gameIndex);
  void GameFinished();
  // The run has ended: the clock stops, the last text stays.
  void Stop();

  // What tells the time since Start; tests give a clock of their own.
  using TElapsed = std::function<std::chrono::milliseconds()>;
  void SetElapsedClock(TElapsed elapsed) { elapsedClock_ = std::move(elapsed); }

  // The widest text the panel can be given, so that its width fits every other.
  static QString WidestText();
  // Room kept free between the text and the right edge of the bar.
  static constexpr int RightGap = 6;

 private:
  void Refresh();

  QTimer clock_;
  QElapsedTimer elapsed_;
  TElapsed elapsedClock_;
  int games_ = 0;
  int current_ = 0;  // 1-based, 0 before the first
  int before_ = 0;
  int played_ = 0;
};

}  // namespace zolva
