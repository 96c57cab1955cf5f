// Windows has no rights that override a read-only file, so there is nothing to drop;
// whether the attribute binds is still tried rather than assumed (Wine maps it onto the
// host's file modes, which root may override).

#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "FileRights.h"

namespace zolva::testing {

bool DropFileOverrideRights() { return FileModesBind(); }

bool FileModesBind() {
  char folder[MAX_PATH];
  char name[MAX_PATH];
  if (!GetTempPathA(MAX_PATH, folder) || !GetTempFileNameA(folder, "zfr", 0, name)) return false;
  ::_chmod(name, _S_IREAD);
  std::FILE* file = std::fopen(name, "ab");
  const bool binds = file == nullptr;
  if (file) std::fclose(file);
  ::_chmod(name, _S_IREAD | _S_IWRITE);
  ::_unlink(name);
  return binds;
}

}  // namespace zolva::testing
