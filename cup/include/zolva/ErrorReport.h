#pragma once
// The application's standard error box: the error that ended a command, shown once.

#include <exception>

class QWidget;

namespace zolva {

class TUserDialogs;

// Caption "Zolvadrop Tournament", the error icon, an OK button and the system's message.
void ShowErrorBox(TUserDialogs& dialogs, QWidget* owner, const std::exception& error);

}  // namespace zolva
