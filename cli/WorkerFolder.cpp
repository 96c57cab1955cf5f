/*
 * Makes a scratch folder that lives as long as its TScratchFolder object, and copies a folder tree
 * to a new place.
 */
#include "WorkerFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace zolva::cli {

namespace fs = std::filesystem;

TScratchFolder::TScratchFolder(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/" + prefix + "XXXXXX";
  // mkdtemp overwrites the Xs in place, so it needs a writable, null-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data()))
    throw fs::filesystem_error("cannot make a temporary folder", pattern,
                               std::error_code(errno, std::generic_category()));
  path_ = std::string(name.data()) + "/";
}

TScratchFolder::~TScratchFolder() {
  std::error_code ignored;
  // The error_code form, since a destructor must not throw.
  fs::remove_all(path_, ignored);
}

void CopyFolder(const std::string& from, const std::string& to) {
  fs::create_directory(to);
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    const fs::path target = fs::path(to) / entry.path().filename();
    // Links are not followed: a link stays a link, so one to a parent folder cannot make the
    // recursion endless. Pipes and sockets are left out.
    const fs::file_status status = entry.symlink_status();
    if (fs::is_symlink(status)) {
      fs::copy_symlink(entry.path(), target);
    } else if (fs::is_directory(status)) {
      CopyFolder(entry.path().string(), target.string());
    } else if (fs::is_regular_file(status)) {
      fs::copy_file(entry.path(), target);
    }
  }
}

}  // namespace zolva::cli
