// The safe file steps on POSIX: nothing at a name that a contestant can write to is
// followed (O_NOFOLLOW, rename over a link) or waited on (O_NONBLOCK, regular files only).

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "zolva/TextFile.h"

namespace zolva {

namespace {

int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

constexpr int SafeOpen = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

FileStatus WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return {ErrnoOr(EIO)};
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

FileStatus CloseChecked(int fd, FileStatus status) {
  if (::close(fd) != 0 && status && errno != EINTR) status.Error = ErrnoOr(EIO);
  return status;
}

// The folder part of `path` (with its "/", or empty) and the name after it.
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
  const std::size_t cut = path.find_last_of('/') + 1;  // 0 when there is no "/"
  return {path.substr(0, cut), path.substr(cut)};
}

// A name beside `path` that nobody uses: hidden, and not ending in ".exe".
std::string TemporaryName(const std::string& path, int attempt) {
  const auto [folder, name] = FolderAndName(path);
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return folder + "." + name + "." + std::to_string(::getpid()) + "-" +
         std::to_string(now.tv_nsec) + "-" + std::to_string(attempt) + ".tmp";
}

// Temporaries of `path` left by a referee that was killed while writing: removed once
// the process that made them is gone.
void RemoveStaleTemporaries(const std::string& path) {
  const auto [folderPart, name] = FolderAndName(path);
  DIR* folder = ::opendir(folderPart.empty() ? "." : folderPart.c_str());
  if (!folder) return;
  const std::string prefix = "." + name + ".";
  while (const dirent* entry = ::readdir(folder)) {
    const std::string found = entry->d_name;
    if (found.rfind(prefix, 0) != 0 || found.size() < prefix.size() + 4 ||
        found.compare(found.size() - 4, 4, ".tmp") != 0)
      continue;
    const long owner = std::atol(found.c_str() + prefix.size());
    if (owner > 1 && ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH)
      ::unlink((folderPart + found).c_str());
  }
  ::closedir(folder);
}

}  // namespace

FileStatus ClearName(const std::string& name) {
  struct stat info;
  if (::lstat(name.c_str(), &info) != 0) return {errno == ENOENT ? 0 : ErrnoOr(EIO)};
  int removeError = 0;
  if (S_ISDIR(info.st_mode)) {
    // remove_all removes links inside the tree, never what they point to.
    std::error_code error;
    std::filesystem::remove_all(name, error);
    removeError = error.value();
  } else if (::unlink(name.c_str()) != 0) {
    removeError = errno;
  }
  if (::lstat(name.c_str(), &info) == 0) return {removeError != 0 ? removeError : EEXIST};
  return {errno == ENOENT ? 0 : ErrnoOr(EIO)};
}

FileStatus CreateNew(const std::string& name, std::string_view bytes) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | SafeOpen, 0666);
  if (fd < 0) return {ErrnoOr(EIO)};
  return CloseChecked(fd, WriteAll(fd, bytes));
}

namespace {

// `name` opened for writing when it is a file of ours to reuse, else -1; `size` gets its
// length.
int OpenOwnPlainFile(const std::string& name, off_t* size = nullptr) {
  // In a folder where a new file could not be made, a reused one would hide that from
  // us until the contestant failed to write its answer there.
  const std::string folder = FolderAndName(name).first;
  if (::faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return -1;
  const int fd = ::open(name.c_str(), O_WRONLY | SafeOpen);
  if (fd < 0) return -1;
  struct stat info;
  // Looked at on the descriptor, so the file checked is the file written. Its owner must
  // still read it, and no set-id bit may have been put on it.
  const mode_t readWrite = S_IRUSR | S_IWUSR;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
      info.st_uid == ::geteuid() && (info.st_mode & readWrite) == readWrite &&
      (info.st_mode & (S_ISUID | S_ISGID | S_ISVTX)) == 0) {
    if (size) *size = info.st_size;
    return fd;
  }
  ::close(fd);
  return -1;
}

}  // namespace

bool IsOwnPlainFile(const std::string& name) {
  const int fd = OpenOwnPlainFile(name);
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}

FileStatus WriteFresh(const std::string& name, std::string_view bytes) {
  off_t size = 0;
  const int fd = OpenOwnPlainFile(name, &size);
  if (fd < 0) {
    if (FileStatus cleared = ClearName(name); !cleared) return cleared;
    return CreateNew(name, bytes);
  }
  // Written over, then cut to its new length only where it was longer: a file cut to
  // nothing has its blocks freed (discarded on the disk, where it is mounted so) and is
  // written back at its close, for every question; one written over keeps its blocks.
  FileStatus status = WriteAll(fd, bytes);
  if (status && size > static_cast<off_t>(bytes.size())) {
    while (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
      if (errno == EINTR) continue;
      status.Error = ErrnoOr(EIO);
      break;
    }
  }
  return CloseChecked(fd, status);
}

FileStatus ReplaceWhole(const std::string& name, std::string_view bytes) {
  RemoveStaleTemporaries(name);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = TemporaryName(name, attempt);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | SafeOpen, 0666);
    if (fd < 0 && errno != EEXIST) return {ErrnoOr(EIO)};
  }
  if (fd < 0) return {EEXIST};
  FileStatus status = CloseChecked(fd, WriteAll(fd, bytes));
  // rename replaces a link at the name instead of writing through it.
  if (status && ::rename(temporary.c_str(), name.c_str()) != 0) status.Error = ErrnoOr(EIO);
  if (!status) ::unlink(temporary.c_str());
  return status;
}

FileStatus AppendWhole(const std::string& name, std::string_view bytes) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | SafeOpen);
  if (fd < 0) return {ErrnoOr(EIO)};
  struct stat info;
  if (::fstat(fd, &info) != 0) return CloseChecked(fd, {ErrnoOr(EIO)});
  if (!S_ISREG(info.st_mode)) return CloseChecked(fd, {EINVAL});
  // A second name for the file may lie outside the folder: never written through.
  if (info.st_nlink != 1) return CloseChecked(fd, {EMLINK});
  FileStatus status = WriteAll(fd, bytes);
  // A half line would stay in the log for good: cut back to where the file ended.
  if (!status) {
    while (::ftruncate(fd, info.st_size) != 0 && errno == EINTR) {
    }
  }
  return CloseChecked(fd, status);
}

FileStatus CutTo(const std::string& name, std::size_t length) {
  const int fd = ::open(name.c_str(), O_WRONLY | SafeOpen);
  if (fd < 0) return {ErrnoOr(EIO)};
  struct stat info;
  if (::fstat(fd, &info) != 0) return CloseChecked(fd, {ErrnoOr(EIO)});
  if (!S_ISREG(info.st_mode)) return CloseChecked(fd, {EINVAL});
  if (info.st_nlink != 1) return CloseChecked(fd, {EMLINK});
  FileStatus status;
  if (::ftruncate(fd, static_cast<off_t>(length)) != 0) status.Error = ErrnoOr(EIO);
  return CloseChecked(fd, status);
}

AnswerFile ReadAnswer(const std::string& name, std::size_t limit) {
  AnswerFile answer;
  const int fd = ::open(name.c_str(), O_RDONLY | SafeOpen);
  if (fd < 0) {
    if (errno == ENOENT) return answer;
    // A link at the name, a FIFO or device that refuses us, or a file the contestant
    // locked us out of: no answer of its own, not a fault of ours.
    const bool refused = errno == ELOOP || errno == ENXIO || errno == EACCES || errno == EPERM;
    answer.Kind = refused ? AnswerKind::NotAFile : AnswerKind::Read;
    answer.Status.Error = ErrnoOr(EIO);
    return answer;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    answer.Kind = AnswerKind::NotAFile;
    ::close(fd);
    return answer;
  }
  answer.Kind = AnswerKind::Read;
  // Sized from the file, so a generous limit costs nothing for a small answer; a file
  // that grows while it is read still stops at the limit.
  const std::size_t expected = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1;
  answer.Bytes.resize(std::min(limit, std::max<std::size_t>(expected, 4096)));
  std::size_t have = 0;
  while (have < limit) {
    if (have == answer.Bytes.size()) answer.Bytes.resize(std::min(limit, have * 2));
    const ssize_t got = ::read(fd, answer.Bytes.data() + have, answer.Bytes.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) answer.Status.Error = ErrnoOr(EIO);
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  answer.Bytes.resize(have);
  answer.Status = CloseChecked(fd, answer.Status);
  return answer;
}

}  // namespace zolva
