#pragma once
// Folders where games are played apart from the contestants' own folder: contestants
// exchange their files in the folder they are started in, so two games at once need two
// copies of it.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace zolva {

// A new folder under $TMPDIR (or /tmp) named `prefix` and six random characters, with a
// trailing "/"; removed with everything in it when the object goes. On POSIX it holds a
// file `.owner` locked for its owner's lifetime, so a folder that a killed run left behind
// (the lock goes with the process, however it ends) is removed by the next one that makes a
// folder of the same prefix; one without that file is left alone.
// Has the folders made in `folder` placed apart on the disk, as its top folders are, where
// the file system does so (ext2, 3 and 4): the new files of each then come from a group of
// inodes of its own, whose lock the others' do not wait for. Nothing elsewhere.
void SpreadSubfolders(const std::string& folder);

class TScratchFolder {
 public:
  explicit TScratchFolder(const std::string& prefix);
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int owner_ = -1;  // the locked `.owner`, POSIX
};

// What one copy may hold: contestants need their programs and data, not gigabytes of it,
// and a copy is made for every worker.
inline constexpr std::uintmax_t CopyDataLimit = std::uintmax_t{256} << 20;
inline constexpr std::size_t CopyEntriesLimit = 10000;

// Copies what a contestant may need of the folder `from` into the new folder `to`: files
// with their modes and their holes (a sparse file costs only its data), folders with what
// they hold, links as links. The exchange files and the run's logs and results are left
// out (the roster, COMPETITORS.CSV, is copied), and so is anything that is not a file, a
// folder or a link (a pipe, a socket, a device), since reading it could block. The plain
// files named in `later` (at the folder's top: the programs) are made empty, with their
// modes, for CopyLater to fill in once a worker needs them; they count as copied. Throws
// filesystem_error, with a message that names the bound, when the folder holds more data
// than CopyDataLimit or more entries than CopyEntriesLimit.
void CopyFolder(const std::string& from, const std::string& to,
                const std::set<std::string>& later = {});
// Fills in file `name` of the copy `to`, which CopyFolder left empty, from `from`: copied
// beside it under a name of its own, then put in its place. Throws filesystem_error.
void CopyLater(const std::string& from, const std::string& to, const std::string& name);

}  // namespace zolva
