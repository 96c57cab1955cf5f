// The tournament's files against contestants that link them out of the folder and
// against a disk that fills (POSIX: links, file size limits, a small tmpfs).

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "FileRights.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"
#include "zolva/ContestantFolder.h"
#include "zolva/GameRecord.h"
#include "zolva/ResultsTable.h"
#include "zolva/Resume.h"
#include "zolva/Schedule.h"
#include "zolva/TextFile.h"
#include "zolva/Tournament.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

using testing::TempFolder;

bool IsLink(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The names in `folder` that the referee may have left behind while writing.
std::set<std::string> TemporaryFiles(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) names.insert(name);
  }
  return names;
}

struct RunCase {
  const char* Name;
  const char* First;        // the first contestant, file name and author
  const char* Author;       // both authors; a long one makes a log line long
  std::size_t SizeLimit;    // 0: none; else every write past this many bytes fails
  const char* FailingFile;  // "" when the run ends well
  int Error;
  std::string Log;     // GAMES.LOG afterwards
  bool Swaps = false;  // the contestant swaps the folder for a link to `outside`
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.Name; }

class HostileRun : public ::testing::TestWithParam<RunCase> {
 protected:
  void SetUp() override { FillTextTable(); }
};

TEST_P(HostileRun, NoFileOutsideChangesAndNoHalfLineStays) {
  const RunCase& c = GetParam();
  TempFolder outside;
  outside.Write("keep.txt", "outside bytes\n");
  TempFolder folder;
  folder.AddContestant(c.First, c.Author);
  folder.AddContestant("left-z.exe", c.Author);
  folder.Write(std::string(c.First) + ".target", outside.File("keep.txt"));
  TRoster roster;
  TResultsTable table;
  TTournament run(roster, table);
  ASSERT_EQ(LoadContestants(roster, table, folder.Path(), {}), TLoadResult::Loaded);

  std::string failed;
  int error = 0;
  try {
    std::optional<testing::FileSizeLimit> full;
    if (c.SizeLimit) full.emplace(c.SizeLimit);
    EXPECT_TRUE(run.Run());
  } catch (const TInOutError& e) {
    failed = e.FileName;
    error = e.Code;
  }
  EXPECT_EQ(failed, c.FailingFile);
  EXPECT_EQ(error, c.Error);
  // Nothing a contestant started is left, running or as a zombie.
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG | __WALL), -1);
  EXPECT_EQ(errno, ECHILD);
  if (c.Swaps) {
    // The folder back in its place, so the files are read where the run had to write them.
    const std::string path = folder.Path().substr(0, folder.Path().size() - 1);
    ASSERT_TRUE(IsLink(path));
    std::filesystem::remove(path);
    std::filesystem::rename(path + ".moved", path);
  }
  EXPECT_EQ(outside.Read("keep.txt"), "outside bytes\n");
  EXPECT_EQ(std::filesystem::directory_iterator(outside.Path())->path().filename(), "keep.txt");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside.Path()),
                          std::filesystem::directory_iterator()),
            1);
  if (!IsLink(folder.File(GamesLogFileName))) {
    EXPECT_EQ(folder.Read(GamesLogFileName), c.Log);
  }
  if (failed.empty()) {
    EXPECT_FALSE(IsLink(folder.File(ResultsFileName)));
    EXPECT_FALSE(IsLink(folder.File(CompetitorsFileName)));
    EXPECT_EQ(folder.Read(ResultsFileName), table.ResultsText());
    EXPECT_EQ(folder.Read(CompetitorsFileName), roster.CompetitorsText(true));
  }
  EXPECT_EQ(TemporaryFiles(folder.Path()), std::set<std::string>{});
}

const std::string LongName(60, 'n');
const std::string LongLine = LongName + " VS " + LongName + " - Player 1 won.\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, HostileRun,
    ::testing::Values(
        RunCase{"ResultFilesLinkedOutsideAreReplaced", "link-a.exe", "Ann", 0, "", 0,
                "\r\nAnn VS Ann - Player 1 won.\r\nAnn VS Ann - Player 1 won.\r\n"},
        // An append never follows a link: the run stops with the log's error.
        RunCase{"GamesLogLinkedOutsideIsNotWrittenThrough", "linklog-a.exe", "Ann", 0,
                GamesLogFileName, ELOOP, ""},
        // Killed one level at a time, the chain outlasted the clean-up. Short,
        // so that building it keeps within the limit on a busy machine.
        RunCase{"AChainOfSessionsLeavesNothingBehind", "chain100-a.exe", "Ann", 0, "", 0,
                "\r\nAnn VS Ann - Player 1 won.\r\nAnn VS Ann - Player 1 won.\r\n"},
        // The run goes on in the folder it loaded, not in the one at the path.
        RunCase{"FolderSwappedForALinkOutside", "swap-a.exe", "Ann", 0, "", 0,
                "\r\nAnn VS Ann - Player 1 won.\r\nAnn VS Ann - Player 1 won.\r\n", true},
        // A hard link is refused alike; the name then reads the file outside.
        RunCase{"GamesLogHardLinkedOutsideIsNotWrittenThrough", "hardlog-a.exe", "Ann", 0,
                GamesLogFileName, EMLINK, "outside bytes\n"},
        // The disk fills in the middle of the first log line: the line is cut back.
        RunCase{"GamesLogFullInTheFirstLine", "left-a.exe", LongName.c_str(), 80, GamesLogFileName,
                EFBIG, "\r\n"},
        RunCase{"GamesLogFullInTheSecondLine", "left-a.exe", LongName.c_str(),
                2 + LongLine.size() + 10, GamesLogFileName, EFBIG, "\r\n" + LongLine}),
    [](const auto& info) { return std::string(info.param.Name); });

// An exchange name the referee cannot clear stops the run as its own file error: the
// contestant whose move was due does not lose.
TEST(ExchangeNames, ThatCannotBeClearedStopTheRun) {
  FillTextTable();
  if (!testing::DropFileOverrideRights()) GTEST_SKIP() << "file modes cannot be made to bind";
  TempFolder folder;
  folder.AddContestant("left-a.exe", "Ann");
  folder.AddContestant("left-b.exe", "Bob");
  TRoster roster;
  TResultsTable table;
  TTournament run(roster, table);
  ASSERT_EQ(LoadContestants(roster, table, folder.Path(), {}), TLoadResult::Loaded);
  const std::string locked = folder.File("ZOLVA.VAL/locked");
  run.Hooks.GameFinished = [&](int, const TGameResult&) {
    // A tree whose inner folder nobody may empty.
    std::filesystem::remove(folder.File("ZOLVA.VAL"));
    std::filesystem::create_directories(locked);
    folder.Write("ZOLVA.VAL/locked/file", "x");
    ::chmod(locked.c_str(), 0555);
  };
  std::string failed;
  int error = 0;
  try {
    run.Run();
  } catch (const TInOutError& e) {
    failed = e.FileName;
    error = e.Code;
  }
  EXPECT_EQ(failed, "ZOLVA.VAL");
  EXPECT_EQ(error, EACCES);
  EXPECT_EQ(folder.Read(GamesLogFileName), "\r\nAnn VS Bob - Player 1 won.\r\n");
  EXPECT_EQ(roster.Totals[1] + roster.Totals[2], 3) << "the second game is not scored";
  ::chmod(locked.c_str(), 0755);
}

TEST(ResultsTable, AWriteThatFailsRaisesAndLeavesNothingBehind) {
  TResultsTable table;
  TempFolder folder;
  {
    testing::FileSizeLimit full(4);
    EXPECT_THROW(table.SaveResults("written.csv", folder.Path()), TInOutError);
  }
  EXPECT_FALSE(folder.Exists("written.csv"));
  EXPECT_EQ(TemporaryFiles(folder.Path()), std::set<std::string>{});
}

// A small tmpfs of our own, in a mount namespace of the test process's own, so that
// nothing stays mounted whatever happens.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& folder) {
    if (::geteuid() != 0) {
      why_ = "needs root for a tmpfs of its own";
      return;
    }
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      why_ = "no mount namespace";
      return;
    }
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=32m") != 0) {
      why_ = "tmpfs cannot be mounted";
      return;
    }
    mounted_ = folder;
  }
  ~SmallDisk() {
    if (!mounted_.empty()) ::umount2(mounted_.c_str(), MNT_DETACH);
  }
  const std::string& WhyNot() const { return why_; }

  // Fills the disk to its last byte.
  static void Fill(const std::string& folder, const std::string& name = "filler") {
    std::FILE* file = std::fopen((folder + name).c_str(), "wb");
    const std::string block(1 << 16, 'f');
    while (file && std::fwrite(block.data(), 1, block.size(), file) == block.size()) {
    }
    while (file && std::fwrite("f", 1, 1, file) == 1) {
    }
    if (file) std::fclose(file);
  }

 private:
  std::string mounted_;
  std::string why_;
};

TEST(FullDisk, IsTheRefereesFileErrorNamingTheFile) {
  FillTextTable();
  TempFolder disked;
  // Unmounted before the folder is removed.
  SmallDisk disk(disked.Path());
  if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();
  const std::string& folder = disked.Path();
  disked.AddContestant("left-a.exe", "Ann");
  disked.AddContestant("left-b.exe", "Bob");
  TRoster roster;
  TResultsTable table;
  TTournament run(roster, table);
  ASSERT_EQ(LoadContestants(roster, table, folder, {}), TLoadResult::Loaded);
  const std::string competitors = roster.CompetitorsText(false);
  std::FILE* log = std::fopen((folder + GamesLogFileName).c_str(), "wb");
  ASSERT_TRUE(log);
  std::fputs("old log\r\n", log);
  std::fclose(log);
  SmallDisk::Fill(folder);

  // The start: the log cannot be made anew, and the old one stays whole.
  try {
    run.Run();
    ADD_FAILURE() << "no error raised";
  } catch (const TInOutError& error) {
    EXPECT_EQ(error.FileName, GamesLogFileName);
    EXPECT_EQ(error.Code, ENOSPC);
  }
  EXPECT_EQ(disked.Read(GamesLogFileName), "old log\r\n");

  // A load: the question cannot be written; that is no contestant's fault. (The old
  // exchange files would free room when cleared; they go first.)
  std::filesystem::remove(folder + "ZOLVA.SIS");
  std::filesystem::remove(folder + "ZOLVA.VAL");
  SmallDisk::Fill(folder, "filler-2");
  TRoster again;
  try {
    LoadContestants(again, table, folder, {});
    ADD_FAILURE() << "no error raised";
  } catch (const TInOutError& error) {
    EXPECT_EQ(error.FileName, "ZOLVA.SIS");
    EXPECT_EQ(error.Code, ENOSPC);
  }
  EXPECT_EQ(disked.Read(CompetitorsFileName), competitors);
  EXPECT_EQ(TemporaryFiles(folder), std::set<std::string>{});
}

}  // namespace
}  // namespace zolva

namespace zolva {
namespace {

struct PlantedRunFile {
  const char* Name;
  const char* FileName;
  std::function<void(const std::string& path)> Plant;
  const char* Why;
};

void PrintTo(const PlantedRunFile& c, std::ostream* out) { *out << c.Name; }

class PlantedRunFiles : public ::testing::TestWithParam<PlantedRunFile> {};

// A contestant can leave anything at a run's file names between two games; reading them
// for a resume must neither block, spin nor follow the link.
TEST_P(PlantedRunFiles, RefuseTheResumeNamingTheFile) {
  const PlantedRunFile& c = GetParam();
  TempFolder folder;
  folder.Write(GamesLogFileName, "\r\n");
  folder.Write(MovesLogFileName, "\r\n");
  std::filesystem::remove(folder.File(c.FileName));
  c.Plant(folder.File(c.FileName));
  const TRunFiles files = ReadRunFiles(folder.Path());
  EXPECT_NE(files.Unreadable.find(c.Why), std::string::npos) << files.Unreadable;
  TRoster roster;
  TSchedule schedule;
  EXPECT_THROW(PlanResume(roster, schedule, files), TResumeRefused);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlantedRunFiles,
    ::testing::Values(
        PlantedRunFile{"FifoAtTheGamesLog", "GAMES.LOG",
                       [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
                       "GAMES.LOG is not a plain file"},
        PlantedRunFile{
            "LinkToDevZeroAtTheMovesLog", "MOVES.LOG",
            [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
            "MOVES.LOG is not a plain file"},
        PlantedRunFile{"DirectoryAtTheRoster", "COMPETITORS.CSV",
                       [](const std::string& p) { std::filesystem::create_directory(p); },
                       "COMPETITORS.CSV is not a plain file"}),
    [](const ::testing::TestParamInfo<PlantedRunFile>& info) { return info.param.Name; });

}  // namespace
}  // namespace zolva

namespace zolva {
namespace {

struct SecondNameCase {
  const char* Name;
  std::function<FileStatus(const std::string& name)> Step;
};

void PrintTo(const SecondNameCase& c, std::ostream* out) { *out << c.Name; }

class LogWithASecondName : public ::testing::TestWithParam<SecondNameCase> {};

// A hard link planted at a log: the append of a game line, and the cut-back of a resume,
// would change the file outside.
TEST_P(LogWithASecondName, IsRefusedAndTheOutsideFileKept) {
  TempFolder folder, outside;
  outside.Write("keep.txt", "outside bytes\n");
  ASSERT_EQ(::link(outside.File("keep.txt").c_str(), folder.File(GamesLogFileName).c_str()), 0);
  ASSERT_EQ(::chdir(folder.Path().c_str()), 0);
  EXPECT_EQ(GetParam().Step(GamesLogFileName).Error, EMLINK);
  EXPECT_EQ(outside.Read("keep.txt"), "outside bytes\n");
  // With one name it is the referee's own file again.
  ASSERT_EQ(::unlink(folder.File(GamesLogFileName).c_str()), 0);
  folder.Write(GamesLogFileName, "\r\n");
  EXPECT_TRUE(GetParam().Step(GamesLogFileName));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LogWithASecondName,
    ::testing::Values(
        SecondNameCase{"Append", [](const std::string& n) { return AppendWhole(n, "line\r\n"); }},
        SecondNameCase{"CutBack", [](const std::string& n) { return CutTo(n, 1); }}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace zolva
