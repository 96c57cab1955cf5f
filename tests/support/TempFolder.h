#pragma once
// A fresh folder under the system's temporary directory for one test, removed with it.

#include <string>

namespace zolva::testing {

// Path of the built fixture contestant (see fixture_contestant.cpp).
std::string FixturePath();
// The same fixture built as a 64-bit Windows console program, and as a GUI-subsystem
// one; empty where mingw-w64 was not there to build them.
std::string PeFixturePath();
std::string PeGuiFixturePath();

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder, with a trailing separator ("\\" on Windows).
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + name; }

  // Copies the fixture contestant in as `name` (its behaviour follows the name);
  // with `author`, also writes "<name>.author". Returns the full path.
  std::string AddContestant(const std::string& name, const std::string& author = "");
  // The same with the Windows console fixture.
  std::string AddPeContestant(const std::string& name, const std::string& author = "");
  // Copies any program (a sample, a script) in as `name`, executable.
  std::string AddProgram(const std::string& source, const std::string& name);
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace zolva::testing
