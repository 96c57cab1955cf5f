#include "TempFolder.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace zolva::testing {

#ifndef _WIN32
// Most tests look at the exchange files in the folder itself, where the plain launcher
// keeps them, and count the test's children; the sandbox's tests ask for it by name
// (the containment table runs once more that way).
const bool plainByDefault = [] { return ::setenv("ZOLVA_SANDBOX", "off", 0) == 0; }();
#endif

std::string FixturePath() { return ZOLVA_FIXTURE_PATH; }
std::string PeFixturePath() { return ZOLVA_PE_FIXTURE_PATH; }
std::string PeGuiFixturePath() { return ZOLVA_PE_GUI_FIXTURE_PATH; }

#ifdef _WIN32
// No mkdtemp here: a random name, taken only if creating it makes it ours.
TempFolder::TempFolder() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device seed;
  // The shift binds tighter than the xor, so the process id fills the upper 32 bits above the
  // random seed.
  std::mt19937_64 random(seed() ^ static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32);
  for (int tries = 0; tries < 100; ++tries) {
    const std::string name = "zolva-test-" + std::to_string(random() % 1000000000000ull);
    std::error_code error;
    // An existing directory returns false here, so a name already taken leads to another try.
    if (std::filesystem::create_directory(base / name, error)) {
      path_ = (base / name).string() + "\\";
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}
#else
TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zolva-test-XXXXXX";
  // mkdtemp replaces the six X characters in place, so pattern holds the real name afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern + "/";
}
#endif

TempFolder::~TempFolder() {
  // The error_code overloads keep a failed cleanup from throwing out of the destructor.
  std::error_code ignored;
  // Tests may have made it read-only; give the rights back before removing it.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::AddProgram(const std::string& source, const std::string& name) {
  const std::string target = File(name);
  // Removed first: overwrite_existing fails on an existing file in mingw's library.
  std::filesystem::remove(target);
  std::filesystem::copy_file(source, target);
  ::chmod(target.c_str(), 0755);
  return target;
}

std::string TempFolder::AddContestant(const std::string& name, const std::string& author) {
  // With no author file, the fixture answers with its own file name.
  if (!author.empty()) Write(name + ".author", author);
  return AddProgram(FixturePath(), name);
}

std::string TempFolder::AddPeContestant(const std::string& name, const std::string& author) {
  if (!author.empty()) Write(name + ".author", author);
  return AddProgram(PeFixturePath(), name);
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(File(name), std::ios::binary | std::ios::trunc) << bytes;
}

std::string TempFolder::Read(const std::string& name) const {
  // A file that cannot be opened reads as an empty string; Exists tells the two apart.
  std::ifstream in(File(name), std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

bool TempFolder::Exists(const std::string& name) const {
  return std::filesystem::exists(File(name));
}

}  // namespace zolva::testing
