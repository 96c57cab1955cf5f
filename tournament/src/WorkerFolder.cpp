#include "zolva/WorkerFolder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

namespace zolva {

namespace fs = std::filesystem;

// In one group of inodes, a new ZOLVA.VAL a move in each of 15 copies kept the machine
// spinning on that group's lock.
void SpreadSubfolders(const std::string& folder) {
#ifdef __linux__
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && !(flags & FS_TOPDIR_FL)) {
    flags |= FS_TOPDIR_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  ::close(fd);
#else
  (void)folder;
#endif
}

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
  SpreadSubfolders(path_);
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

namespace {

struct CopyBudget {
  std::uintmax_t Data = 0;
  std::size_t Entries = 0;
};

[[noreturn]] void TooMuch(const std::string& what, const fs::path& folder) {
  throw fs::filesystem_error(what + " for every worker; play it with --jobs 1", folder,
                             std::make_error_code(std::errc::file_too_large));
}

void Count(CopyBudget& budget, std::uintmax_t data, const fs::path& root) {
  budget.Data += data;
  if (budget.Data > CopyDataLimit) TooMuch("the folder holds more than 256 MiB to copy", root);
}

// The names a worker's game makes anew, or that belong to the run, not to a contestant.
bool LeftOut(const std::string& name) {
  for (const char* own : {"ZOLVA.SIS", "ZOLVA.VAL", "GAMES.LOG", "MOVES.LOG", "RESULTS.CSV", "AHEAD.LOG"})
    if (name == own) return true;
  return false;
}

#ifdef _WIN32
void CopyFile(const fs::path& from, const fs::path& to, CopyBudget& budget, const fs::path& root,
              bool empty = false) {
  Count(budget, fs::file_size(from), root);
  if (empty) std::ofstream(to, std::ios::binary);
  else fs::copy_file(from, to);
}
#else
[[noreturn]] void Failed(const char* what, const fs::path& path) {
  throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

void CopyRange(int in, int out, off_t start, off_t end, const fs::path& from) {
  // In the kernel where it can (sharing the blocks, on a file system that clones them).
  while (start < end) {
    off_t inAt = start, outAt = start;
    const ssize_t moved = ::copy_file_range(in, &inAt, out, &outAt,
                                            static_cast<std::size_t>(end - start), 0);
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) break;  // cut short, or not here: the plain copy goes on
    start += moved;
  }
  std::vector<char> buffer(1 << 16);
  while (start < end) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(end - start, 1 << 16));
    const ssize_t got = ::pread(in, buffer.data(), want, start);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Failed("cannot read", from);
    if (got == 0) return;  // cut short while it was read
    for (ssize_t put = 0; put < got;) {
      const ssize_t wrote =
          ::pwrite(out, buffer.data() + put, static_cast<std::size_t>(got - put), start + put);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) Failed("cannot write", from);
      put += wrote;
    }
    start += got;
  }
}

// Only the parts that hold data are copied: the holes stay holes. With `empty`, only the
// file and its mode are made, its data counted.
void CopyFile(const fs::path& from, const fs::path& to, CopyBudget& budget, const fs::path& root,
              bool empty = false) {
  const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) Failed("cannot open", from);
  struct stat info {};
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(in);
    return;  // replaced by something else since it was listed
  }
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777);
  if (out < 0) {
    ::close(in);
    Failed("cannot create", to);
  }
  try {
    if (empty) Count(budget, static_cast<std::uintmax_t>(info.st_size), root);
    if (!empty && ::ftruncate(out, info.st_size) != 0) Failed("cannot size", to);
    for (off_t at = 0; !empty && at < info.st_size;) {
      const off_t data = ::lseek(in, at, SEEK_DATA);
      if (data < 0) break;  // only a hole is left
      off_t hole = ::lseek(in, data, SEEK_HOLE);
      if (hole < 0) hole = info.st_size;
      Count(budget, static_cast<std::uintmax_t>(hole - data), root);
      CopyRange(in, out, data, hole, from);
      at = hole;
    }
  } catch (...) {
    ::close(in);
    ::close(out);
    throw;
  }
  ::close(in);
  if (::close(out) != 0) Failed("cannot write", to);
}
#endif

void CopyEntries(const fs::path& from, const fs::path& to, CopyBudget& budget, const fs::path& root,
                 bool top, const std::set<std::string>& later) {
  fs::create_directory(to);
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    if (++budget.Entries > CopyEntriesLimit)
      TooMuch("the folder holds more than 10000 files and folders to copy", root);
    const std::string name = entry.path().filename().string();
    if (top && LeftOut(name)) continue;
    const fs::path target = to / name;
    const fs::file_status status = entry.symlink_status();
    if (fs::is_symlink(status)) {
      fs::copy_symlink(entry.path(), target);
    } else if (fs::is_directory(status)) {
      CopyEntries(entry.path(), target, budget, root, false, later);
    } else if (fs::is_regular_file(status)) {
      CopyFile(entry.path(), target, budget, root, top && later.count(name) > 0);
    }
  }
}

}  // namespace

void CopyFolder(const std::string& from, const std::string& to,
                const std::set<std::string>& later) {
  CopyBudget budget;
  CopyEntries(from, to, budget, from, true, later);
}

void CopyLater(const std::string& from, const std::string& to, const std::string& name) {
  const fs::path target = fs::path(to) / name;
  // A name no contestant can have made ready beside it: it is made with O_EXCL.
  std::random_device seed;
  const fs::path part = fs::path(to) / (".zolva-copy-" + std::to_string(seed()) + "-" +
                                        std::to_string(seed()));
  CopyBudget budget;
  try {
    CopyFile(fs::path(from) / name, part, budget, from);
    fs::rename(part, target);
  } catch (...) {
    std::error_code ignored;
    fs::remove(part, ignored);
    throw;
  }
}

}  // namespace zolva
