// Writing a file again in place: only a plain file of our own with one name is reused;
// whatever else stands at the name is replaced, never written through (POSIX).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "TempFolder.h"
#include "zolva/TextFile.h"

namespace zolva {
namespace {

using testing::TempFolder;

struct FreshCase {
  const char* Name;
  // Puts something at `name`; false when this machine cannot (the case is skipped).
  std::function<bool(const std::string& name, const std::string& outside)> Plant;
  bool Reused;  // the file at the name is written in place
};

void PrintTo(const FreshCase& c, std::ostream* out) { *out << c.Name; }

bool PlantFile(const std::string& name, mode_t mode,
               const char* bytes = "old bytes, longer than the new ones\r\n") {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (!file) return false;
  std::fputs(bytes, file);
  std::fclose(file);
  return ::chmod(name.c_str(), mode) == 0;
}

class WriteFreshTest : public ::testing::TestWithParam<FreshCase> {};

TEST_P(WriteFreshTest, ReusesOnlyAPlainFileOfOurOwn) {
  const FreshCase& c = GetParam();
  TempFolder folder;
  TempFolder outside;
  outside.Write("keep.txt", "outside bytes\n");
  const std::string name = folder.File("ZOLVA.SIS");
  if (!c.Plant(name, outside.File("keep.txt"))) GTEST_SKIP() << "cannot be set up here";
  // Held open, so that a new file cannot be given the old one's inode number.
  const int held = ::open(name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  struct stat before {};
  const bool existed = held >= 0 && ::fstat(held, &before) == 0;
  EXPECT_EQ(IsOwnPlainFile(name), c.Reused);

  const std::string bytes = "1\r\n000000\r\n";
  ASSERT_TRUE(WriteFresh(name, bytes));
  struct stat after {};
  ASSERT_EQ(::lstat(name.c_str(), &after), 0);
  EXPECT_TRUE(S_ISREG(after.st_mode));
  EXPECT_EQ(after.st_nlink, 1u);
  EXPECT_EQ(after.st_uid, ::geteuid());
  EXPECT_EQ(folder.Read("ZOLVA.SIS"), bytes);
  EXPECT_EQ(existed && after.st_ino == before.st_ino && after.st_dev == before.st_dev, c.Reused);
  EXPECT_EQ(outside.Read("keep.txt"), "outside bytes\n");
  if (held >= 0) ::close(held);
}

INSTANTIATE_TEST_SUITE_P(
    Names, WriteFreshTest,
    ::testing::Values(
        FreshCase{"Missing", [](auto&, auto&) { return true; }, false},
        // Its longer old bytes are cut.
        FreshCase{"OwnPlainFile", [](auto& name, auto&) { return PlantFile(name, 0644); }, true},
        // Written over: nothing of the old bytes is left past the new ones' end.
        FreshCase{"OwnFileShorterThanTheNewBytes",
                  [](auto& name, auto&) { return PlantFile(name, 0644, "0\r\n"); }, true},
        FreshCase{"OwnFileAsLongAsTheNewBytes",
                  [](auto& name, auto&) { return PlantFile(name, 0644, "2\r\n111111\r\n"); },
                  true},
        FreshCase{"OwnFileOnlyItsOwnerReadsAndWrites",
                  [](auto& name, auto&) { return PlantFile(name, 0600); }, true},
        // Root writes it all the same; the next program, not root, could not read it.
        FreshCase{"OwnFileMadeReadOnly", [](auto& name, auto&) { return PlantFile(name, 0444); },
                  false},
        FreshCase{"OwnFileTheOwnerCannotRead",
                  [](auto& name, auto&) { return PlantFile(name, 0266); }, false},
        FreshCase{"OwnFileWithASetUserIdBit",
                  [](auto& name, auto&) { return PlantFile(name, 04644); }, false},
        FreshCase{"HardLinkToAFileOutside",
                  [](auto& name, auto& outside) { return ::link(outside.c_str(), name.c_str()) == 0; },
                  false},
        FreshCase{"TwoNamesInTheFolder",
                  [](auto& name, auto&) {
                    return PlantFile(name + ".other", 0644) &&
                           ::link((name + ".other").c_str(), name.c_str()) == 0;
                  },
                  false},
        // Only root can give a file away.
        FreshCase{"AnotherUsersFile",
                  [](auto& name, auto&) {
                    return PlantFile(name, 0666) && ::chown(name.c_str(), 65534, 65534) == 0;
                  },
                  false},
        FreshCase{"SymbolicLinkToAFileOutside",
                  [](auto& name, auto& outside) {
                    return ::symlink(outside.c_str(), name.c_str()) == 0;
                  },
                  false},
        FreshCase{"DanglingSymbolicLink",
                  [](auto& name, auto&) {
                    return ::symlink((name + ".nowhere").c_str(), name.c_str()) == 0;
                  },
                  false},
        // Opened for writing, a FIFO with no reader would refuse, one with a reader block.
        FreshCase{"Fifo", [](auto& name, auto&) { return ::mkfifo(name.c_str(), 0666) == 0; },
                  false},
        FreshCase{"FolderWithALinkOutside",
                  [](auto& name, auto& outside) {
                    return ::mkdir(name.c_str(), 0755) == 0 &&
                           ::symlink(outside.c_str(), (name + "/outside").c_str()) == 0;
                  },
                  false}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace zolva
