// The check battery run on a fixture program from a front end: the steps it reports and a
// cancel, between the queries and during one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "zolva/Compliance.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

using testing::TempFolder;

class CheckRun : public ::testing::Test {
 protected:
  void SetUp() override { FillTextTable(); }
  TempFolder folder;
};

TEST_F(CheckRun, ReportsEveryStepAndEndsWhole) {
  std::vector<int> steps;
  TCheckControl control;
  control.Starting = [&](int step) { steps.push_back(step); };
  const TCheckReport report =
      RunCheck(folder.AddContestant("smart.exe"), SystemProcessLauncher(), control);
  EXPECT_FALSE(report.Cancelled);
  ASSERT_EQ(static_cast<int>(steps.size()), CheckSteps());
  for (int i = 0; i < CheckSteps(); ++i) EXPECT_EQ(steps[i], i);
  EXPECT_EQ(report.Count(TVerdict::Fail), 0) << CheckReportText(report);
}

// A cancel before a step ends the check there: no later step starts.
TEST_F(CheckRun, CancelBetweenStepsEndsBeforeTheNext) {
  for (const int last : {0, 3, CheckSteps() - 1}) {
    SCOPED_TRACE(last);
    std::vector<int> steps;
    TCheckControl control;
    control.Starting = [&](int step) { steps.push_back(step); };
    control.Cancelled = [&] { return !steps.empty() && steps.back() == last; };
    const TCheckReport report =
        RunCheck(folder.AddContestant("left.exe"), SystemProcessLauncher(), control);
    EXPECT_TRUE(report.Cancelled);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), last);
  }
}

// A program that never ends a move query: the cancel ends the query in hand, and the
// battery stops there instead of waiting out the limit on every position.
TEST_F(CheckRun, CancelDuringAQueryAbortsIt) {
  int waits = 0;
  int steps = 0;
  TCheckControl control;
  control.Starting = [&](int) { ++steps; };
  control.WaitServingEvents = [&](int, std::uint32_t, const bool&) { ++waits; };
  control.Cancelled = [&] { return steps == 2 && waits > 2; };
  const TCheckReport report =
      RunCheck(folder.AddContestant("hangmove.exe"), SystemProcessLauncher(), control);
  EXPECT_TRUE(report.Cancelled);
  EXPECT_EQ(steps, 2);
  ASSERT_GE(report.Lines.size(), 2u);
  EXPECT_EQ(report.Lines[0].Verdict, TVerdict::Pass);
}

// A program that never answers the info query: a cancel during the first try leaves the
// other two untried.
TEST_F(CheckRun, CancelDuringTheInfoQueryEndsTheTries) {
  int waits = 0;
  TCheckControl control;
  control.WaitServingEvents = [&](int, std::uint32_t, const bool&) { ++waits; };
  control.Cancelled = [&] { return waits > 2; };
  const TCheckReport report =
      RunCheck(folder.AddContestant("hang.exe"), SystemProcessLauncher(), control);
  EXPECT_TRUE(report.Cancelled);
  EXPECT_LE(waits, 4);
}

}  // namespace
}  // namespace zolva
