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

// Creates (or replaces / appends to) `path` and writes `bytes`; tests open, write and close.
FileStatus WriteFileBytes(const std::string& path, std::string_view bytes, WriteMode mode);

// Reads the answer file `path`: its first line, or the board it gives.
FileStatus ReadAuthorFile(const std::string& path, std::string& author);
FileStatus ReadMoveFile(const std::string& path, TBoard& board);

FileStatus ChangeDirectory(const std::string& path);
bool FileExists(const std::string& path);
void DeleteFileIfPresent(const std::string& path);

// Throws TInOutError for a failed status.
void RaiseIfFailed(const FileStatus& status);

}  // namespace zolva
