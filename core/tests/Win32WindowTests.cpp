// A contestant that opens a window still answers: its own program, since a first window
// under Wine on a loaded machine takes long enough to need the machine to itself.

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

TEST(WindowsWindow, WindowOfAProgramDoesNotStopItsAnswer) {
  FillTextTable();
  testing::TempFolder folder;
  TZolvaApp runner(folder.AddContestant("window.exe"));
  // Wine loads its window machinery once per server; on a loaded machine that alone can
  // outlast the limit, so the first answer only warms it up and the second one counts.
  runner.MakeMove(1, TBoard{});
  EXPECT_TRUE(runner.MakeMove(1, TBoard{})) << runner.LastError();
}

}  // namespace
}  // namespace zolva
