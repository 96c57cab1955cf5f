#include "zolva/ZolvaImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScreen>
#include <algorithm>
#include <utility>

namespace zolva {
namespace {

constexpr int AnimationIntervalMs = 200;
constexpr int CellPitch = 34;
constexpr int HoleLeft = 3;  // the face sits one pixel further right, at 4
constexpr int HoleTop = 18;

constexpr std::uint8_t WinnerFrames[] = {0, 2, 3, 4};
constexpr std::uint8_t LoserFrames[] = {13, 14, 15};
constexpr std::uint8_t DrawFrames[] = {9, 10};
constexpr std::uint8_t SmileFrames[] = {0, 3};
constexpr std::uint8_t BoredFrames[] = {9, 10};
constexpr std::uint8_t PlayFrameCount = 11;  // a random change picks one of the frames 0..10
constexpr std::uint8_t WinkFrame = 11;
constexpr std::uint8_t YawnFrame = 12;
constexpr std::uint8_t SunglassesFrame = 16;

const QColor Black(0, 0, 0);
const QColor BoardColour(0, 0, 136);
const QColor Blue(0, 0, 255);
const QColor Navy(0, 0, 128);

template <std::size_t N>
bool Contains(const std::uint8_t (&values)[N], std::uint8_t value) {
  return std::find(std::begin(values), std::end(values), value) != std::end(values);
}

QPoint HoleCorner(int row, int col) {
  return {col * CellPitch + HoleLeft, row * CellPitch + HoleTop};
}

constexpr int FallbackRefreshRate = 60;

// An empty image when the resource is missing; drawing it then paints nothing. Converted
// once to the picture's own format, so drawing does not convert it again every time.
QImage LoadBitmap(const QString& name) {
  return QImage(QStringLiteral(":/bitmaps/") + name, "BMP").convertToFormat(QImage::Format_RGB32);
}

// x in the view's pixels; it may lie outside the view while the mouse is captured.
std::int32_t ColumnAt(int x) { return std::clamp((x - HoleLeft) / CellPitch, 0, BoardCols - 1); }

}  // namespace

TZolvaImage::TZolvaImage(QWidget* parent, std::unique_ptr<TRandomSource> random,
                         std::function<void()> processMessages)
    : QWidget(parent),
      Timer(new QTimer(this)),
      picture_(PictureWidth, PictureHeight, QImage::Format_RGB32),
      frameTimer_(new QTimer(this)),
      random_(std::move(random)),
      processMessages_(std::move(processMessages)) {
  Mask = LoadBitmap(QStringLiteral("MASK"));
  for (int player = 1; player <= 2; ++player)
    for (int frame = 0; frame < FrameCount; ++frame)
      Sprites[player][frame] = LoadBitmap(QStringLiteral("S%1_%2").arg(player).arg(frame));
  Timer->setInterval(AnimationIntervalMs);
  connect(Timer, &QTimer::timeout, this, &TZolvaImage::AnimateTick);
  Timer->start();
  frameTimer_->setSingleShot(true);
  frameTimer_->setTimerType(Qt::PreciseTimer);
  connect(frameTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
  setFixedSize(PictureWidth, PictureHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);  // the pointer follows the mouse without a button held
  Refresh();
}

TZolvaImage::~TZolvaImage() { Timer->stop(); }

void TZolvaImage::SetBoard(TBoard board) {
  ShowFinishedBoardNow();
  Board = board;
  Waiting = false;
  Locked = false;
  const TEvaluation evaluation = EvaluateBoard(Board);
  Outcome = evaluation.Outcome;
  WinLine = evaluation.WinLine;
  ++boardsSet_;
  if (Outcome == OutcomeNone)
    RestartAnimation();
  else if (!FreezeAnimation())
    return;  // a board set while messages ran has already been shown
  Refresh();
}

void TZolvaImage::WaitForChoice() {
  Waiting = true;
  Locked = false;
  Refresh();
}

void TZolvaImage::EndChoice() {
  Waiting = false;
  Refresh();
}

void TZolvaImage::SetLocked(bool value) {
  Locked = value;
  Refresh();
}

void TZolvaImage::Repaint() { Draw(); }

const QImage& TZolvaImage::Picture() const {
  if (pictureStale_) Draw();
  return picture_;
}

void TZolvaImage::Draw() const {
  pictureStale_ = false;
  QPainter painter(&picture_);
  // The whole picture, its last column and row included, so no white edge shows.
  painter.fillRect(picture_.rect(), Black);
  painter.fillRect(QRect(QPoint(2, 16), QPoint(206, 221)), BoardColour);
  painter.setPen(Blue);
  painter.drawPolyline(
      QPolygon({QPoint(2, 221), QPoint(2, 16), QPoint(206, 16), QPoint(206, 221), QPoint(2, 221)}));

  painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  for (int row = 0; row < BoardRows; ++row)
    for (int col = 0; col < BoardCols; ++col) painter.drawImage(HoleCorner(row, col), Mask);

  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  for (int row = 0; row < BoardRows; ++row) {
    for (int col = 0; col < BoardCols; ++col) {
      const std::uint8_t player = Board.At(row, col);
      if (player != 1 && player != 2) continue;
      painter.drawImage(HoleCorner(row, col) + QPoint(1, 0),
                        Sprites[player][Frames[row * BoardCols + col]]);
    }
  }

  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (Waiting && !Locked) DrawPointer(painter);
}

void TZolvaImage::DrawPointer(QPainter& painter) const {
  if (!ColumnHasRoom(Board, PointerColumn)) return;
  const int left = PointerColumn * CellPitch;
  painter.setBrush(Blue);
  painter.setPen(Navy);
  painter.drawPolygon(
      QPolygon({QPoint(left + 14, 3), QPoint(left + 24, 3), QPoint(left + 19, 13)}));
}

void TZolvaImage::AnimateTick() {
  if (random_->Random(2) == 0) return;
  EndShortExpressions();
  const int kind = random_->Random(10);
  std::uint8_t& frame = RandomCellFrame();
  if (kind <= 6)
    frame = static_cast<std::uint8_t>(random_->Random(PlayFrameCount));
  else if (kind <= 8) {
    if (Contains(SmileFrames, frame)) frame = WinkFrame;
  } else if (Contains(BoredFrames, frame)) {
    frame = YawnFrame;
  }
  Refresh();
}

void TZolvaImage::EndShortExpressions() {
  for (std::uint8_t& frame : Frames) {
    if (frame == WinkFrame)
      frame = SmileFrames[random_->Random(2)];
    else if (frame == YawnFrame)
      frame = BoredFrames[random_->Random(2)];
  }
}

std::uint8_t& TZolvaImage::RandomCellFrame() {
  const int row = random_->Random(BoardRows);
  const int col = random_->Random(BoardCols);
  return Frames[row * BoardCols + col];
}

void TZolvaImage::RestartAnimation() {
  if (Timer->isActive()) return;
  Frames.fill(0);
  Timer->start();
}

bool TZolvaImage::FreezeAnimation() {
  Timer->stop();
  const int boardsBefore = boardsSet_;
  if (processMessages_) processMessages_();
  if (boardsSet_ != boardsBefore) return false;
  if (Outcome == OutcomeDraw)
    SetDrawFaces();
  else
    SetWinFaces();
  return true;
}

void TZolvaImage::SetWinFaces() {
  for (int cell = 0; cell < BoardCells; ++cell)
    Frames[cell] =
        Board[cell] == Outcome ? WinnerFrames[random_->Random(4)] : LoserFrames[random_->Random(3)];
  // The run goes on past the four pieces while the winner's pieces continue the line.
  int row = WinLine.StartRow;
  int col = WinLine.StartCol;
  while (row >= 0 && row < BoardRows && col >= 0 && col < BoardCols &&
         Board.At(row, col) == Outcome) {
    Frames[row * BoardCols + col] = SunglassesFrame;
    row += WinLine.RowStep;
    col += WinLine.ColStep;
  }
}

void TZolvaImage::SetDrawFaces() {
  for (std::uint8_t& frame : Frames) frame = DrawFrames[random_->Random(2)];
}

void TZolvaImage::Refresh() {
  pictureStale_ = true;
  if (Outcome != OutcomeNone) finishedBoardUnshown_ = true;
  ScheduleScreenUpdate();
}

// A board a game sets every millisecond would otherwise cost a paint and a flush to the
// display each; the display shows no more than one picture a refresh anyway.
void TZolvaImage::ScheduleScreenUpdate() {
  if (frameTimer_->isActive()) return;
  const QScreen* display = screen();
  const qreal rate = display ? display->refreshRate() : 0;
  const int interval = 1000 / static_cast<int>(rate >= 1 ? rate : FallbackRefreshRate);
  const qint64 since = sinceShown_.isValid() ? sinceShown_.elapsed() : interval;
  if (since >= interval)
    update();
  else
    frameTimer_->start(static_cast<int>(interval - since));
}

// Every game's last position reaches the screen, however soon the next game starts.
void TZolvaImage::ShowFinishedBoardNow() {
  if (!finishedBoardUnshown_) return;
  finishedBoardUnshown_ = false;
  repaint();
}

void TZolvaImage::paintEvent(QPaintEvent*) {
  sinceShown_.start();
  finishedBoardUnshown_ = false;
  QPainter painter(this);
  painter.drawImage(0, 0, Picture());
}

void TZolvaImage::mouseMoveEvent(QMouseEvent* event) {
  const std::int32_t column = ColumnAt(static_cast<int>(event->position().x()));
  if (column != PointerColumn) {
    PointerColumn = column;
    if (Waiting && !Locked) Refresh();
  }
  QWidget::mouseMoveEvent(event);
}

void TZolvaImage::mouseReleaseEvent(QMouseEvent* event) {
  // Only the first click of a double-click chooses: the host may have asked for the next
  // column in between, and one gesture must not make two moves.
  const bool secondClick = std::exchange(releaseEndsDoubleClick_, false);
  if (event->button() == Qt::LeftButton && !secondClick && Waiting && !Locked &&
      ColumnHasRoom(Board, PointerColumn)) {
    Waiting = false;
    Refresh();
    if (OnColumnChosen) OnColumnChosen(PointerColumn);
  }
  QWidget::mouseReleaseEvent(event);
}

void TZolvaImage::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) releaseEndsDoubleClick_ = true;
  QWidget::mouseDoubleClickEvent(event);
}

}  // namespace zolva
