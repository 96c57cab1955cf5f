#pragma once
// Checked file steps for the exchange and tournament files: each step either works
// or reports the system's error code, so callers can raise it or collect it.

#include <cstdio>
#include <string>
#include <string_view>

#include "zolva/Board.h"

namespace zolva {

struct FileStatus {
  int Error = 0;  // errno of the first failed step, 0 when every step worked
  explicit operator bool() const { return Error == 0; }
  std::string Message() const;
};

enum class WriteMode { Replace, Append, AppendExisting };

// The plain steps, kept for the benchmarks' baseline; the kit itself uses the safe
// steps below.

// Creates (or replaces / appends to) `path` and writes `bytes`; tests open, write and close.
FileStatus WriteFileBytes(const std::string& path, std::string_view bytes, WriteMode mode);

// Reads the answer file `path`: its first line, or the board it gives.
FileStatus ReadAuthorFile(const std::string& path, std::string& author);
FileStatus ReadMoveFile(const std::string& path, TBoard& board);

// Safe steps for files in a folder that a contestant can also write to. None of them
// follows a link at `name` or blocks on a FIFO or a device. `name` is the file's path, the
// folder's path and the file's name: the process's current folder is never changed.

// Removes whatever stands at `name` (a file, a link, a FIFO, a whole directory tree);
// fails when something is still there afterwards.
FileStatus ClearName(const std::string& name);
// Creates `name`, which must not exist, and writes `bytes`.
FileStatus CreateNew(const std::string& name, std::string_view bytes);
// Writes `bytes` to a new file beside `name` and renames it over `name`, so that `name`
// holds either its old or its new bytes, never a part.
FileStatus ReplaceWhole(const std::string& name, std::string_view bytes);
// Appends `bytes` to the existing regular file `name`; a failed append is cut back, so
// the file ends where it ended before. A file with a second name (a hard link, which may
// lie outside the folder) is refused with EMLINK, as a link at the name is with ELOOP.
FileStatus AppendWhole(const std::string& name, std::string_view bytes);
// Cuts the existing regular file `name` to its first `length` bytes; the same refusals.
FileStatus CutTo(const std::string& name, std::size_t length);

enum class AnswerKind { Missing, NotAFile, Read };
struct AnswerFile {
  AnswerKind Kind = AnswerKind::Missing;
  FileStatus Status;  // a failed open or read of a regular file
  std::string Bytes;  // at most the limit given
};
// Opens `name` without following a link and without blocking; reads at most `limit`
// bytes, and only from a regular file.
AnswerFile ReadAnswer(const std::string& name, std::size_t limit);

// A folder opened once, so that work goes on in that very folder when a contestant renames
// it and puts a link or another folder at its path. On Windows, where an open folder
// cannot be renamed anyway, it keeps the path only.
class TFolderHandle {
 public:
  explicit TFolderHandle(std::string path);
  ~TFolderHandle();
  TFolderHandle(const TFolderHandle&) = delete;
  TFolderHandle& operator=(const TFolderHandle&) = delete;

  const std::string& Path() const { return path_; }
  // Whether the folder is held by a descriptor.
  bool Held() const { return fd_ >= 0; }
  // Where its files are reached, with a trailing separator: through the descriptor
  // (/proc/self/fd/N/) when held, else the path.
  std::string Where() const;
  // Its path as the system names it now, for a child that cannot share the descriptor; the
  // path when not held.
  std::string Resolved() const;

 private:
  std::string path_;
  int fd_ = -1;
};

// Whether `path` is a folder whose files can be reached, with the error a change into it
// would give; the process's current folder is never changed.
FileStatus FolderReachable(const std::string& path);
bool FileExists(const std::string& path);
void DeleteFileIfPresent(const std::string& path);

// Throws TInOutError for a failed status, naming `fileName`.
void RaiseIfFailed(const FileStatus& status, const std::string& fileName = "");

}  // namespace zolva
