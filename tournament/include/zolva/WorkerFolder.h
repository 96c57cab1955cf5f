#pragma once
// Folders where games are played apart from the contestants' own folder: contestants
// exchange their files in the folder they are started in, so two games at once need two
// copies of it.

#include <string>

namespace zolva {

// A new folder under $TMPDIR (or /tmp) named `prefix` and six random characters, with a
// trailing "/"; removed with everything in it when the object goes. On POSIX it holds a
// file `.owner` locked for its owner's lifetime, so a folder that a killed run left behind
// (the lock goes with the process, however it ends) is removed by the next one that makes a
// folder of the same prefix; one without that file is left alone.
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

// Copies every entry of the folder `from` into the new folder `to`: files with their
// modes, folders with what they hold, links as links. Anything else (a pipe, a socket, a
// device) is left out, since reading it could block. Throws filesystem_error.
void CopyFolder(const std::string& from, const std::string& to);

}  // namespace zolva
