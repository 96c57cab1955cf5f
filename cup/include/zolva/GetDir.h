#pragma once
// The folder picker of the Load Contestants command.

#include <optional>
#include <string>

class QWidget;

namespace zolva {

class TUserDialogs;

// The chosen folder with a trailing "/" (added unless it already ends in one);
// nullopt when the operator cancels or picks something that is no file-system folder.
std::optional<std::string> BrowseForFolder(TUserDialogs& dialogs, QWidget* owner);

}  // namespace zolva
