// A GUI-subsystem Windows program answers through Wine without a display. Its own
// program, since a first window under Wine on a loaded machine takes long enough to need
// the machine to itself.

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "zolva/WineHost.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

TEST(WindowsGuiContestant, AnswersWithoutADisplay) {
  FillTextTable();
  if (TWineHost::Shared().Install().Wine.empty()) GTEST_SKIP() << "Wine is not installed";
  if (testing::PeGuiFixturePath().empty()) GTEST_SKIP() << "mingw-w64 did not build the fixture";
  testing::TempFolder folder;
  TZolvaApp runner(folder.AddProgram(testing::PeGuiFixturePath(), "window.exe"));
  ASSERT_TRUE(runner.MakeMove(1, TBoard{})) << runner.LastError() << runner.StartRefusal();
  for (pid_t pid : DescendantProcesses())
    EXPECT_TRUE(TWineHost::Shared().IsOwnProcess(pid)) << "process " << pid << " left";
}

}  // namespace
}  // namespace zolva
