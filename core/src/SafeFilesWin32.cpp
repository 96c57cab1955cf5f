// The safe file steps on Windows: what stands at a name is looked at without following
// it, only regular files are read, and a replaced file is renamed over in one step.

// windows.h first, as in the other Win32 file.
// clang-format off
#include <windows.h>
// clang-format on

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "zolva/TextFile.h"

namespace zolva {
namespace {

// Keeps a failed call from being reported as error 0, which the status tests below would take for
// success.
int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

FileStatus WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // _write returns an int, so large data goes out in pieces of at most 1 MiB: 2.5 MiB takes
    // writes of 1, 1 and 0.5 MiB.
    const unsigned chunk = bytes.size() > 1u << 20 ? 1u << 20 : static_cast<unsigned>(bytes.size());
    const int written = ::_write(fd, bytes.data(), chunk);
    // Zero bytes written counts as a failure too, since the loop would otherwise never shrink the
    // rest.
    if (written <= 0) return {ErrnoOr(EIO)};
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

FileStatus CloseChecked(int fd, FileStatus status) {
  // The descriptor is closed either way, but a close error is kept only when nothing failed before
  // it, so the first cause is the one reported.
  if (::_close(fd) != 0 && status) status.Error = ErrnoOr(EIO);
  return status;
}

// A hidden name beside `path`, in the same folder.
std::string TemporaryName(const std::string& path, int attempt) {
  const std::size_t cut = path.find_last_of("\\/:") + 1;  // 0 when there is no separator
  return path.substr(0, cut) + "." + path.substr(cut) + "." +
         std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(GetTickCount()) + "-" + std::to_string(attempt) + ".tmp";
}

}  // namespace

FileStatus ClearName(const std::string& name) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(name, error);
  if (error || !std::filesystem::exists(status)) return {};
  // The status is that of the name itself, so a link to a folder is not a directory here and only
  // the link goes.
  if (std::filesystem::is_directory(status))
    std::filesystem::remove_all(name, error);
  else
    std::filesystem::remove(name, error);
  // What stands at the name afterwards decides the result, and a separate error code keeps the
  // removal's own error for the report.
  std::error_code again;
  if (std::filesystem::exists(std::filesystem::symlink_status(name, again)))
    return {error ? error.value() : EEXIST};
  return {};
}

FileStatus CreateNew(const std::string& name, std::string_view bytes) {
  const int fd =
      ::_open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return {ErrnoOr(EIO)};
  return CloseChecked(fd, WriteAll(fd, bytes));
}

FileStatus ReplaceWhole(const std::string& name, std::string_view bytes) {
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = TemporaryName(name, attempt);
    fd = ::_open(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                 _S_IREAD | _S_IWRITE);
    // Only a taken name is worth another attempt.
    if (fd < 0 && errno != EEXIST) return {ErrnoOr(EIO)};
  }
  if (fd < 0) return {EEXIST};
  FileStatus status = CloseChecked(fd, WriteAll(fd, bytes));
  // The temporary is already closed here, because Windows refuses to move a file that _open still
  // holds. MoveFileExA does not set errno, so a fixed code stands for its failures.
  if (status && !MoveFileExA(temporary.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING))
    status.Error = EACCES;
  if (!status) std::remove(temporary.c_str());
  return status;
}

FileStatus AppendWhole(const std::string& name, std::string_view bytes) {
  std::error_code error;
  const auto kind = std::filesystem::symlink_status(name, error);
  if (!error && std::filesystem::exists(kind) && !std::filesystem::is_regular_file(kind))
    return {EINVAL};
  const int fd = ::_open(name.c_str(), _O_WRONLY | _O_APPEND | _O_BINARY);
  if (fd < 0) return {ErrnoOr(EIO)};
  // Taken before writing: if 30 of 50 bytes reach a 100-byte file, it is cut back to 100. A size
  // of -1 means it is unknown, and nothing is cut.
  const long long size = ::_filelengthi64(fd);
  FileStatus status = WriteAll(fd, bytes);
  // A half line would stay in the log for good: cut back to where the file ended.
  if (!status && size >= 0) ::_chsize_s(fd, size);
  return CloseChecked(fd, status);
}

FileStatus CutTo(const std::string& name, std::size_t length) {
  std::error_code error;
  const auto kind = std::filesystem::symlink_status(name, error);
  if (!error && std::filesystem::exists(kind) && !std::filesystem::is_regular_file(kind))
    return {EINVAL};
  const int fd = ::_open(name.c_str(), _O_WRONLY | _O_BINARY);
  if (fd < 0) return {ErrnoOr(EIO)};
  FileStatus status;
  // _chsize_s returns its error code directly, and pads with zeros when the length lies beyond the
  // end.
  const errno_t cut = ::_chsize_s(fd, static_cast<long long>(length));
  if (cut != 0) status.Error = cut;
  return CloseChecked(fd, status);
}

AnswerFile ReadAnswer(const std::string& name, std::size_t limit) {
  AnswerFile answer;
  std::error_code error;
  const auto kind = std::filesystem::symlink_status(name, error);
  if (error || !std::filesystem::exists(kind)) return answer;
  if (!std::filesystem::is_regular_file(kind)) {
    answer.Kind = AnswerKind::NotAFile;
    return answer;
  }
  answer.Kind = AnswerKind::Read;
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) {
    answer.Status.Error = ErrnoOr(EIO);
    return answer;
  }
  // Sized from the file, so a generous limit costs nothing for a small answer; a file
  // that grows while it is read still stops at the limit.
  const std::uintmax_t size = std::filesystem::file_size(name, error);
  std::size_t have = 0;
  // The extra byte lets the read that finds the end fit without growing the buffer: 5000 bytes get
  // 5001, 10 bytes get 4096, and a limit of 100 gives 100.
  answer.Bytes.resize(
      std::min<std::uintmax_t>(limit, std::max<std::uintmax_t>(error ? 0 : size + 1, 4096)));
  while (have < limit) {
    if (have == answer.Bytes.size()) answer.Bytes.resize(std::min(limit, have * 2));
    const std::size_t got =
        std::fread(answer.Bytes.data() + have, 1, answer.Bytes.size() - have, file);
    have += got;
    if (got == 0) break;
  }
  // Drops the unused tail; a file longer than the limit ends there without an error.
  answer.Bytes.resize(have);
  // fread gives 0 at the end and on failure alike, so the stream is asked before fclose ends it.
  if (std::ferror(file)) answer.Status.Error = ErrnoOr(EIO);
  if (std::fclose(file) != 0 && answer.Status) answer.Status.Error = ErrnoOr(EIO);
  return answer;
}

}  // namespace zolva
