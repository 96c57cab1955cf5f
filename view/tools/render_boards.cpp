// Renders the board view as the programs show it, at 4x zoom, to PNG files:
// empty.png, midgame.png, win.png, draw.png and faces.png (all 34 faces).
//
// usage: zolva_render_boards [output folder]     (runs offscreen; no display needed)

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <cstdio>
#include <random>

#include "zolva/ZolvaImage.h"

namespace {

using zolva::TBoard;
using zolva::TZolvaImage;

constexpr int Zoom = 4;

// A fixed seed, so the pictures in the documentation are reproducible.
class TFixedRandom final : public zolva::TRandomSource {
 public:
  int Random(int n) override { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }

 private:
  std::mt19937 engine_{20261223};
};

// Rows from the top, '.' empty, '1' and '2' the players' pieces.
TBoard BoardOf(const char* const (&rows)[6]) {
  TBoard board;
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 6; ++col) board.At(row, col) = rows[row][col] == '.' ? 0 : rows[row][col] - '0';
  return board;
}

QImage Zoomed(const QImage& image) {
  return image.scaled(image.size() * Zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

bool Save(const QImage& image, const QDir& folder, const QString& name) {
  const QString path = folder.filePath(name);
  if (Zoomed(image).save(path, "PNG")) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

void MoveMouse(TZolvaImage& view, int x) {
  QMouseEvent move(QEvent::MouseMove, QPointF(x, 8), view.mapToGlobal(QPointF(x, 8)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&view, &move);
}

// Every face of both players on one board-coloured strip each, frames 0..16 from the left.
QImage FaceSheet(const TZolvaImage& view) {
  constexpr int pitch = 34;
  QImage sheet(17 * pitch + 2, 2 * pitch + 2, QImage::Format_RGB32);
  sheet.fill(QColor(0, 0, 136));
  QPainter painter(&sheet);
  for (int player = 1; player <= 2; ++player) {
    for (int frame = 0; frame < TZolvaImage::FrameCount; ++frame) {
      const QPoint corner(frame * pitch + 2, (player - 1) * pitch + 2);
      painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
      painter.drawImage(corner, view.Mask);
      painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      painter.drawImage(corner + QPoint(1, 0), view.Sprites[player][frame]);
    }
  }
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  if (!folder.exists()) {
    std::fprintf(stderr, "no such folder: %s\n", qPrintable(folder.path()));
    return 1;
  }
  TZolvaImage view(nullptr, std::make_unique<TFixedRandom>());
  view.Timer->stop();  // the ticks below are the only animation
  bool ok = Save(view.Picture(), folder, "empty.png");

  view.SetBoard(BoardOf({"......", "......", "...2..", "..112.", ".2211.", "21121."}));
  for (int tick = 0; tick < 60; ++tick) view.AnimateTick();
  view.WaitForChoice();
  MoveMouse(view, 3 * 34 + 10);
  ok = Save(view.Picture(), folder, "midgame.png") && ok;

  view.SetBoard(BoardOf({"......", "......", "......", "12....", "222.1.", "11112."}));
  ok = Save(view.Picture(), folder, "win.png") && ok;

  view.SetBoard(BoardOf({"112211", "221122", "112211", "221122", "112211", "221122"}));
  ok = Save(view.Picture(), folder, "draw.png") && ok;

  ok = Save(FaceSheet(view), folder, "faces.png") && ok;
  return ok ? 0 : 1;
}
