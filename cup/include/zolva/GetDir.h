#pragma once
// The folder picker of the Load Contestants command.

#include <optional>
#include <string>

class QSettings;
class QWidget;

namespace zolva {

class TUserDialogs;

// The chosen folder with a trailing "/" (added unless it already ends in one);
// nullopt when the operator cancels or picks something that is no file-system folder.
// With `memory`, the picker opens on the folder chosen last, kept there between sessions.
std::optional<std::string> BrowseForFolder(TUserDialogs& dialogs, QWidget* owner,
                                           QSettings* memory = nullptr);

// The key under which `memory` keeps the last folder.
inline constexpr const char* LastFolderKey = "LastFolder";

}  // namespace zolva
