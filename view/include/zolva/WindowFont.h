#pragma once
// The font of every window of both programs.

#include <QFont>

namespace zolva {

// The face the fixed layouts were measured with: Liberation Sans, embedded in the
// programs (so no machine needs it installed), at a character height of 11 pixels.
QFont WindowFont();

// Makes WindowFont the application's font as well, so menus, message boxes and
// dialogs, which are windows of their own, show their texts in it too.
void UseWindowFont();

}  // namespace zolva
