#pragma once
// TZolvaImage, the board view: shows a TBoard as holes with faces, evaluates
// every board it is given, animates the faces, and lets a person choose a column.

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "zolva/Board.h"

namespace zolva {

// Random(n): a whole number 0..n-1. The view owns one; tests script it.
class TRandomSource {
 public:
  virtual ~TRandomSource() = default;
  virtual int Random(int n) = 0;
};

// Uniform numbers from a generator seeded from the clock once, at construction.
std::unique_ptr<TRandomSource> ClockSeededRandom();

class TZolvaImage : public QWidget {
 public:
  static constexpr int PictureWidth = 210;
  static constexpr int PictureHeight = 225;
  static constexpr int FrameCount = 17;

  // processMessages runs once when a game ends, before the end-of-game faces are
  // set (the hosts pass QCoreApplication::processEvents); empty means none.
  explicit TZolvaImage(QWidget* parent = nullptr,
                       std::unique_ptr<TRandomSource> random = ClockSeededRandom(),
                       std::function<void()> processMessages = {});
  ~TZolvaImage() override;

  void SetBoard(TBoard board);
  void WaitForChoice();
  // Ends a pending choice without a column: the pointer goes, clicks are ignored.
  void EndChoice();
  void SetLocked(bool value);
  void Repaint();      // redraws the whole picture
  void AnimateTick();  // one tick of the 200 ms timer
  // The picture of the current state; the screen catches up within one display refresh.
  const QImage& Picture() const;

  TBoard Board;
  QTimer* Timer;
  QImage Mask;
  std::array<std::array<QImage, FrameCount>, 3> Sprites;  // [player 1..2][frame]
  std::array<std::uint8_t, BoardCells> Frames{};
  std::int32_t PointerColumn = 0;
  bool Waiting = false;
  bool Locked = true;
  TOutcome Outcome = OutcomeNone;
  TWinLine WinLine;
  std::function<void(std::int32_t column)> OnColumnChosen;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void Draw() const;
  void DrawPointer(class QPainter& painter) const;
  void Refresh();
  void ScheduleScreenUpdate();
  void ShowFinishedBoardNow();
  void EndShortExpressions();
  std::uint8_t& RandomCellFrame();
  void RestartAnimation();
  bool FreezeAnimation();  // false when a newer board was set while messages ran
  void SetWinFaces();
  void SetDrawFaces();

  // Drawn when it is looked at or painted, so a burst of boards costs one drawing.
  mutable QImage picture_;
  mutable bool pictureStale_ = false;
  // The screen is updated at most once a display refresh; a finished board that has
  // not reached it yet is shown before the next board replaces it.
  QTimer* frameTimer_;
  QElapsedTimer sinceShown_;
  bool finishedBoardUnshown_ = false;
  std::unique_ptr<TRandomSource> random_;
  std::function<void()> processMessages_;
  int boardsSet_ = 0;
  // The release that ends a double-click is the second click of one gesture.
  bool releaseEndsDoubleClick_ = false;
};

}  // namespace zolva
