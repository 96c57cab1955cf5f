#pragma once
// Where the tournament's windows first appear: side by side on the screen they open on,
// never over each other where the screen has room, and never outside it.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace zolva {

// Room a window's frame takes beyond its client area before the window system has told
// us: the title bar and the borders of a common window manager.
inline constexpr int FrameTitleAllowance = 30;
inline constexpr int FrameBorderAllowance = 4;
// Space between two windows placed next to each other.
inline constexpr int WindowGap = 6;

// Top left corners for windows whose frames have `frames` sizes, in that order, on a
// screen whose free area is `available`. The first window heads the first column; each
// later one goes below the one before while the column has room, else heads a new column
// to the right. The whole group is centred; where the screen is too small even so, every
// window is still kept inside it.
std::vector<QPoint> SideBySide(const QRect& available, const std::vector<QSize>& frames);

// Moves `windows` (top-level, not yet shown) to SideBySide places on the first one's screen.
void PlaceSideBySide(const std::vector<QWidget*>& windows);

}  // namespace zolva
