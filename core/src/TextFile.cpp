/*
 * Reads and writes the small files exchanged with contestants, and checks the folders they lie in.
 * Operations report a FileStatus holding an errno value instead of throwing; RaiseIfFailed turns
 * one into an exception where a caller wants that. Both readers share one open, parse and close
 * path and differ only in the parser they pass. A folder handle keeps a folder open, so that its
 * files can be reached through the descriptor.
 */
#include "zolva/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "AnswerParsing.h"
#include "zolva/ZolvaApp.h"

namespace zolva {

std::string FileStatus::Message() const { return std::strerror(Error); }

namespace {

// Stdio need not set errno when it fails, and an error of 0 would pass for success, hence the
// fallback.
int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

// Reads one byte at a time through stdio's buffer; an answer can be huge and only
// its first line or first six lines matter.
class FileBytes {
 public:
  explicit FileBytes(std::FILE* file) : file_(file) {}
  int Get() {
    if (ended_) return EOF;
    const int c = std::getc(file_);
    // The end is sticky: once EndOfFileByte is met, later calls give EOF even if the file goes on.
    if (c == EOF || c == EndOfFileByte) ended_ = true;
    return ended_ ? EOF : c;
  }

 private:
  std::FILE* file_;
  bool ended_ = false;
};

template <typename Parse>
FileStatus ReadWith(const std::string& path, Parse parse) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {ErrnoOr(EIO)};
  FileBytes bytes(file);
  parse(bytes);
  FileStatus status;
  // The parser sees a read error as a plain end of file, so only this test tells a broken read
  // from a short answer.
  if (std::ferror(file)) status.Error = ErrnoOr(EIO);
  if (std::fclose(file) != 0 && status) status.Error = ErrnoOr(EIO);
  return status;
}

}  // namespace

FileStatus WriteFileBytes(const std::string& path, std::string_view bytes, WriteMode mode) {
  errno = 0;
  std::FILE* file = nullptr;
  if (mode == WriteMode::AppendExisting) {
    // Appending needs the file to be there already; it is never created here.
    file = std::fopen(path.c_str(), "r+b");
    if (file && std::fseek(file, 0, SEEK_END) != 0) {
      const int error = ErrnoOr(EIO);
      std::fclose(file);
      return {error};
    }
  } else {
    file = std::fopen(path.c_str(), mode == WriteMode::Replace ? "wb" : "ab");
  }
  if (!file) return {ErrnoOr(EIO)};
  FileStatus status;
  // An empty view may hold a null pointer, so it is not handed to fwrite.
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
    status.Error = ErrnoOr(EIO);
  // Small writes wait in stdio's buffer until here, so a full disk may show only now. The first
  // error is kept, and the file is closed in either case.
  if (std::fflush(file) != 0 && status) status.Error = ErrnoOr(EIO);
  if (std::fclose(file) != 0 && status) status.Error = ErrnoOr(EIO);
  return status;
}

FileStatus ReadAuthorFile(const std::string& path, std::string& author) {
  return ReadWith(path, [&](FileBytes& bytes) { author = detail::ParseAuthorLine(bytes); });
}

FileStatus ReadMoveFile(const std::string& path, TBoard& board) {
  return ReadWith(path, [&](FileBytes& bytes) { board = detail::ParseMoveAnswer(bytes); });
}

FileStatus FolderReachable(const std::string& path) {
  if (path.empty()) return {ENOENT};
  errno = 0;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return {ErrnoOr(EIO)};
  if (!S_ISDIR(info.st_mode)) return {ENOTDIR};
#ifndef _WIN32
  // On a folder the execute right is the right to reach the files inside it.
  if (::access(path.c_str(), X_OK) != 0) return {ErrnoOr(EACCES)};
#endif
  return {};
}

TFolderHandle::TFolderHandle(std::string path) : path_(std::move(path)) {
#ifndef _WIN32
  // If the open fails, the negative descriptor makes the other methods fall back to the path as
  // given.
  if (!path_.empty()) fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

TFolderHandle::~TFolderHandle() {
#ifndef _WIN32
  if (fd_ >= 0) ::close(fd_);
#endif
}

std::string TFolderHandle::Where() const {
#ifndef _WIN32
  // This names the open folder itself, so it still works after a rename. It holds in this process
  // only, and only while the handle lives.
  if (fd_ >= 0) return "/proc/self/fd/" + std::to_string(fd_) + "/";
#endif
  return path_;
}

std::string TFolderHandle::Resolved() const {
#ifndef _WIN32
  if (fd_ >= 0) {
    std::error_code error;
    // The trailing slash is cut off because with it the link would be followed instead of read.
    const std::filesystem::path now =
        std::filesystem::read_symlink(Where().substr(0, Where().size() - 1), error);
    if (!error) return now.string() + "/";
  }
#endif
  return path_;
}

bool FileExists(const std::string& path) {
  struct stat info;
  // Links are followed, so a dangling one counts as absent.
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void DeleteFileIfPresent(const std::string& path) { ::unlink(path.c_str()); }

void RaiseIfFailed(const FileStatus& status, const std::string& fileName) {
  if (!status) throw TInOutError(status.Error, status.Message(), fileName);
}

}  // namespace zolva
