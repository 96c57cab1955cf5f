// The workers' copies of a contestants' folder: what goes in, holes kept, and the bounds.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <fstream>
#include <string>

#include "TempFolder.h"
#include "zolva/WorkerFolder.h"

namespace zolva {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

std::uintmax_t AllocatedBytes(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uintmax_t>(info.st_blocks) * 512 : 0;
}

void WriteDense(const std::string& path, std::uintmax_t bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(file);
  const std::string block(1 << 16, 'd');
  for (std::uintmax_t left = bytes; left > 0;) {
    const std::size_t now = static_cast<std::size_t>(std::min<std::uintmax_t>(left, block.size()));
    ASSERT_EQ(std::fwrite(block.data(), 1, now, file), now);
    left -= now;
  }
  std::fclose(file);
}

// What the folder already holds besides the run's own files: data bytes and entries.
struct Held {
  std::uintmax_t Data = 0;
  std::size_t Entries = 0;
};

Held Holding(TempFolder& folder) {
  Held held;
  for (const auto& entry : fs::directory_iterator(folder.Path())) {
    ++held.Entries;
    const std::string name = entry.path().filename().string();
    const bool own = name.rfind("ZOLVA.", 0) == 0 || name == "GAMES.LOG" || name == "MOVES.LOG" ||
                     name == "RESULTS.CSV";
    if (!own && entry.is_regular_file()) held.Data += entry.file_size();
  }
  return held;
}

struct CopyCase {
  const char* Name;
  std::function<void(TempFolder& folder)> Fill;
  const char* Refusal;  // "" when the copy is made
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.Name; }

class WorkerCopy : public ::testing::TestWithParam<CopyCase> {};

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each row with the program copied at once, and left empty to be filled in later: an empty
// program still counts against the bounds.
TEST_P(WorkerCopy, HoldsWhatContestantsNeedWithinItsBounds) {
  const CopyCase& c = GetParam();
  for (const std::set<std::string>& later : {std::set<std::string>{}, {"left-a.exe"}}) {
    SCOPED_TRACE(later.empty() ? "program copied at once" : "program filled in later");
    TempFolder folder, copies;
    folder.AddContestant("left-a.exe", "Ann");
    folder.Write("COMPETITORS.CSV", "1,Ann,left-a.exe\r\n");
    for (const char* own : {"ZOLVA.SIS", "ZOLVA.VAL", "GAMES.LOG", "MOVES.LOG", "RESULTS.CSV"})
      folder.Write(own, "the run's own\r\n");
    c.Fill(folder);
    const std::string to = copies.File("copy");
    if (*c.Refusal) {
      try {
        CopyFolder(folder.Path(), to, later);
        ADD_FAILURE() << "copied";
      } catch (const fs::filesystem_error& error) {
        EXPECT_NE(std::string(error.what()).find(c.Refusal), std::string::npos) << error.what();
      }
      continue;
    }
    CopyFolder(folder.Path(), to, later);
    const std::string program = folder.File("left-a.exe");
    EXPECT_EQ(fs::file_size(to + "/left-a.exe"), later.empty() ? fs::file_size(program) : 0);
    EXPECT_EQ(fs::status(to + "/left-a.exe").permissions(), fs::status(program).permissions());
    if (!later.empty()) CopyLater(folder.Path(), to, "left-a.exe");
    EXPECT_EQ(Bytes(to + "/left-a.exe"), Bytes(program));
    EXPECT_EQ(fs::status(to + "/left-a.exe").permissions(), fs::status(program).permissions());
    EXPECT_TRUE(fs::exists(to + "/COMPETITORS.CSV"));
    for (const char* own : {"ZOLVA.SIS", "ZOLVA.VAL", "GAMES.LOG", "MOVES.LOG", "RESULTS.CSV"})
      EXPECT_FALSE(fs::exists(to + "/" + own)) << own;
    if (fs::exists(folder.File("sparse.dat"))) {
      EXPECT_EQ(fs::file_size(to + "/sparse.dat"), std::uintmax_t{256} << 20);
      EXPECT_LT(AllocatedBytes(to + "/sparse.dat"), std::uintmax_t{1} << 20) << "copied dense";
      EXPECT_EQ(fs::file_size(to + "/sparse.dat"), fs::file_size(folder.File("sparse.dat")));
    }
  }
}

// What a contestant put in a copy where a program is to be filled in (a link to a file of
// the user's, a file of its own) is replaced, and what a link pointed at stays as it was.
TEST(WorkerCopyLater, ReplacesWhatStandsAtTheNameWithoutFollowingIt) {
  struct Case {
    const char* Name;
    std::function<void(const std::string& at, const std::string& outside)> Plant;
  };
  const Case cases[] = {
      {"ALinkToAFileOfTheUsers",
       [](const std::string& at, const std::string& outside) {
         fs::remove(at);
         fs::create_symlink(outside, at);
       }},
      {"AFileOfItsOwn",
       [](const std::string& at, const std::string&) { std::ofstream(at) << "planted"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder, copies, user;
    folder.AddContestant("left-a.exe", "Ann");
    user.Write("notes.txt", "the user's");
    const std::string to = copies.File("copy");
    CopyFolder(folder.Path(), to, {"left-a.exe"});
    c.Plant(to + "/left-a.exe", user.File("notes.txt"));
    CopyLater(folder.Path(), to, "left-a.exe");
    EXPECT_FALSE(fs::is_symlink(to + "/left-a.exe"));
    EXPECT_EQ(Bytes(to + "/left-a.exe"), Bytes(folder.File("left-a.exe")));
    EXPECT_EQ(user.Read("notes.txt"), "the user's");
    // Nothing of the copy's own making is left beside it.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(to)) ++entries;
    EXPECT_EQ(entries, 2u) << "the program and its author line";
  }
}

const std::uintmax_t Limit = CopyDataLimit;

INSTANTIATE_TEST_SUITE_P(
    Folders, WorkerCopy,
    ::testing::Values(
        CopyCase{"ASparseFileKeepsItsHoles",
                 [](TempFolder& f) {
                   f.Write("sparse.dat", "");
                   fs::resize_file(f.File("sparse.dat"), std::uintmax_t{256} << 20);
                 },
                 ""},
        CopyCase{"DataUpToTheBound",
                 [](TempFolder& f) { WriteDense(f.File("book.dat"), Limit - Holding(f).Data); },
                 ""},
        CopyCase{"DataPastTheBound",
                 [](TempFolder& f) { WriteDense(f.File("book.dat"), Limit - Holding(f).Data + 1); },
                 "more than 256 MiB to copy for every worker; play it with --jobs 1"},
        // Every entry counts, the run's own files too.
        CopyCase{"EntriesUpToTheBound",
                 [](TempFolder& f) {
                   for (std::size_t k = Holding(f).Entries; k < CopyEntriesLimit; ++k)
                     f.Write("f" + std::to_string(k), "");
                 },
                 ""},
        CopyCase{"EntriesPastTheBound",
                 [](TempFolder& f) {
                   for (std::size_t k = Holding(f).Entries; k <= CopyEntriesLimit; ++k)
                     f.Write("f" + std::to_string(k), "");
                 },
                 "more than 10000 files and folders to copy"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The workers' copies lie apart on the disk where its file system places folders so: on
// ext4 each then takes its new files from a group of inodes of its own.
TEST(WorkerScratch, PlacesItsFoldersApart) {
  TempFolder where;
  const int probe = ::open(where.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int flags = 0;
  const bool placing = probe >= 0 && ::ioctl(probe, FS_IOC_GETFLAGS, &flags) == 0;
  if (probe >= 0) ::close(probe);
  if (!placing) GTEST_SKIP() << "the temporary folder's file system keeps no folder flags";
  const char* given = std::getenv("TMPDIR");
  const std::string before = given ? given : "";
  ::setenv("TMPDIR", where.Path().c_str(), 1);
  const TScratchFolder scratch("zolvaref-jobs-");
  if (given) ::setenv("TMPDIR", before.c_str(), 1); else ::unsetenv("TMPDIR");
  ASSERT_EQ(scratch.Path().rfind(where.Path(), 0), 0u) << scratch.Path();
  const int fd = ::open(scratch.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
  ::close(fd);
  EXPECT_TRUE(flags & FS_TOPDIR_FL);
}

}  // namespace
}  // namespace zolva
