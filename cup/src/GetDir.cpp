#include "zolva/GetDir.h"

#include <QDir>
#include <QSettings>

#include "zolva/ContestantFolder.h"
#include "zolva/CupText.h"
#include "zolva/UserDialogs.h"

namespace zolva {

std::optional<std::string> BrowseForFolder(TUserDialogs& dialogs, QWidget* owner,
                                           QSettings* memory) {
  const QString start = memory ? memory->value(LastFolderKey).toString() : QString();
  const std::optional<QString> chosen = dialogs.ChooseFolder(owner, start);
  if (!chosen) return std::nullopt;
  // A virtual place (a network view, a search) has no path; the load must not run on
  // a relative path that would resolve against whatever the current directory is.
  if (chosen->isEmpty() || !QDir::isAbsolutePath(*chosen)) return std::nullopt;
  if (memory) memory->setValue(LastFolderKey, *chosen);
  return WithTrailingSeparator(ToBytes(QDir::fromNativeSeparators(*chosen)));
}

}  // namespace zolva
