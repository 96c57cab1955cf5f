#pragma once
// The font of every window of both programs.

#include <QFont>

namespace zolva {

// "MS Sans Serif" at a character height of 11 pixels; where that face is missing, the sans
// faces closest to it in width, then any sans face, at the same pixel height.
QFont WindowFont();

}  // namespace zolva
