// zolvaref killed by a real signal in the middle of writing a result file (POSIX: the
// shell's file size limit sends SIGXFSZ): the file holds its earlier bytes, whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "TempFolder.h"

namespace {

using zolva::testing::CommandResult;
using zolva::testing::RunCommand;
using zolva::testing::TempFolder;

TEST(ZolvarefKilledWhileWriting, LeavesTheEarlierRosterWhole) {
  TempFolder folder;
  // Six long author lines make a roster of about 1.4 kB, past the limit of one block
  // (512 or 1024 bytes), while each single answer stays under it.
  for (char id = 'a'; id < 'g'; ++id)
    folder.AddContestant(std::string("left-") + id + ".exe", std::string(220, id));
  folder.Write("COMPETITORS.CSV", "1,Earlier,roster.exe\r\n");
  const CommandResult result = RunCommand({"sh", "-c",
                                           "ulimit -f 1 && exec '" + std::string(ZOLVAREF_PATH) +
                                               "' tournament '" + folder.Path() + "'"});
  EXPECT_NE(result.ExitCode, 0);
  EXPECT_EQ(folder.Read("COMPETITORS.CSV"), "1,Earlier,roster.exe\r\n");

  // The next run clears the part the killed one left behind.
  const CommandResult again = RunCommand({ZOLVAREF_PATH, "tournament", folder.Path()});
  EXPECT_EQ(again.ExitCode, 0) << again.Err;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

}  // namespace
