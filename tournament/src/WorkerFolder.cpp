#include "zolva/WorkerFolder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

namespace zolva {

namespace fs = std::filesystem;

#ifdef _WIN32
// No mkdtemp here: random names until creating one makes it ours.
TScratchFolder::TScratchFolder(const std::string& prefix) {
  const fs::path base = fs::temp_directory_path();
  std::random_device seed;
  std::mt19937 random(seed());
  for (int tries = 0; tries < 100; ++tries) {
    const fs::path folder = base / (prefix + std::to_string(random() % 1000000000u));
    std::error_code error;
    if (fs::create_directory(folder, error)) {
      path_ = folder.string() + "\\";
      return;
    }
  }
  throw fs::filesystem_error("cannot make a temporary folder", base,
                             std::make_error_code(std::errc::file_exists));
}
#else
namespace {

constexpr const char* OwnerMark = ".owner";

// A folder of ours with the prefix whose `.owner` no live process holds locked.
bool Abandoned(const fs::directory_entry& entry, const std::string& prefix) {
  const std::string name = entry.path().filename().string();
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  struct stat status {};
  if (::lstat(entry.path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_uid != ::geteuid())
    return false;
  const int mark =
      ::open((entry.path() / OwnerMark).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (mark < 0) return false;
  const bool unheld = ::flock(mark, LOCK_EX | LOCK_NB) == 0;
  ::close(mark);
  return unheld;
}

void RemoveAbandoned(const fs::path& base, const std::string& prefix) {
  std::error_code error;
  for (fs::directory_iterator entry(base, error), end; !error && entry != end;
       entry.increment(error))
    if (Abandoned(*entry, prefix)) fs::remove_all(entry->path(), error);
}

// Locks the mark before it has its name, so that no other run ever finds it unlocked.
int LockedOwnerMark(const std::string& folder) {
  const std::string unnamed = folder + OwnerMark + ".new";
  const int mark = ::open(unnamed.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (mark < 0) return -1;
  if (::flock(mark, LOCK_EX) != 0 || ::rename(unnamed.c_str(), (folder + OwnerMark).c_str()) != 0) {
    ::close(mark);
    return -1;
  }
  return mark;
}

}  // namespace

TScratchFolder::TScratchFolder(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = tmp && *tmp ? std::string(tmp) : std::string("/tmp");
  RemoveAbandoned(base, prefix);
  std::string pattern = base + "/" + prefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data()))
    throw fs::filesystem_error("cannot make a temporary folder", pattern,
                               std::error_code(errno, std::generic_category()));
  path_ = std::string(name.data()) + "/";
  // Without its mark the folder is only never cleared by another run.
  owner_ = LockedOwnerMark(path_);
}
#endif

TScratchFolder::~TScratchFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
#ifndef _WIN32
  if (owner_ >= 0) ::close(owner_);
#endif
}

void CopyFolder(const std::string& from, const std::string& to) {
  fs::create_directory(to);
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    const fs::path target = fs::path(to) / entry.path().filename();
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

}  // namespace zolva
