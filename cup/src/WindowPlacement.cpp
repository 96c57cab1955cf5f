/*
 * Arranges windows next to each other on one screen. Their frame sizes are packed in input order
 * into columns, the block of columns is centred in the available area, and each corner is then
 * pulled inside it. The packing carries indices, so the corners come back in input order and can
 * be applied window by window.
 */
#include "zolva/WindowPlacement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace zolva {
namespace {

struct Column {
  int Width = 0;
  int Height = 0;
  std::vector<std::size_t> Windows;
};

std::vector<Column> Columns(int availableHeight, const std::vector<QSize>& frames) {
  std::vector<Column> columns;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const QSize frame = frames[i];
    // With 700 available and a gap of 10, frames 300, 300 and 200 high fill a column to 300, then
    // 610; the third would need 820 and opens a second column. A frame taller than the area still
    // gets a column.
    if (columns.empty() || columns.back().Height + WindowGap + frame.height() > availableHeight)
      columns.emplace_back();
    Column& column = columns.back();
    column.Height += (column.Windows.empty() ? 0 : WindowGap) + frame.height();
    column.Width = std::max(column.Width, frame.width());
    column.Windows.push_back(i);
  }
  return columns;
}

// The nearest place for `frame`'s corner that keeps it inside `available`; a frame larger
// than the screen keeps its top left corner on it.
QPoint Inside(QPoint corner, QSize frame, const QRect& available) {
  // The lower bound is applied last so that it wins: with an area from 0 to 800 and a frame 1000
  // wide, the inner minimum is at most -200 and the result is 0.
  const int x = std::max(available.left(),
                         std::min(corner.x(), available.left() + available.width() - frame.width()));
  const int y = std::max(available.top(),
                         std::min(corner.y(), available.top() + available.height() - frame.height()));
  return {x, y};
}

}  // namespace

std::vector<QPoint> SideBySide(const QRect& available, const std::vector<QSize>& frames) {
  const std::vector<Column> columns = Columns(available.height(), frames);
  int width = 0;
  int height = 0;
  for (const Column& column : columns) {
    width += (width == 0 ? 0 : WindowGap) + column.Width;
    height = std::max(height, column.Height);
  }
  // Columns wider than the area together start at its left edge; Inside then pulls the overflowing
  // ones back, so windows may overlap.
  int left = available.left() + std::max(0, (available.width() - width) / 2);
  const int top = available.top() + std::max(0, (available.height() - height) / 2);
  std::vector<QPoint> corners(frames.size());
  for (const Column& column : columns) {
    int y = top;
    for (const std::size_t i : column.Windows) {
      corners[i] = Inside({left, y}, frames[i], available);
      y += frames[i].height() + WindowGap;
    }
    left += column.Width + WindowGap;
  }
  return corners;
}

void PlaceSideBySide(const std::vector<QWidget*>& windows) {
  if (windows.empty()) return;
  const QScreen* screen = windows.front()->screen();
  if (!screen) return;
  // Before a window is shown its frame is not known: the allowance stands in for it.
  std::vector<QSize> frames;
  for (const QWidget* window : windows)
    frames.push_back(window->size() +
                     QSize(2 * FrameBorderAllowance, FrameTitleAllowance + FrameBorderAllowance));
  const std::vector<QPoint> corners = SideBySide(screen->availableGeometry(), frames);
  for (std::size_t i = 0; i < windows.size(); ++i) windows[i]->move(corners[i]);
}

}  // namespace zolva
