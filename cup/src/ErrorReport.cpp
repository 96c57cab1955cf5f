/*
 * Turns an exception's what() text into a critical message box, shown through the caller's dialogs
 * object over the owner window.
 */
#include "zolva/ErrorReport.h"

#include "zolva/CupText.h"
#include "zolva/UserDialogs.h"

namespace zolva {

void ShowErrorBox(TUserDialogs& dialogs, QWidget* owner, const std::exception& error) {
  dialogs.Message({owner, FromBytes(error.what()), QString::fromLatin1(ApplicationTitle),
                   QMessageBox::Critical, QMessageBox::Ok});
}

}  // namespace zolva
