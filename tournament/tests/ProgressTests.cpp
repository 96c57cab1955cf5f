/*
 * Pins the text form of a duration and the estimate of time left, with times given as numbers, so
 * no test waits on a real clock.
 */
#include <gtest/gtest.h>

#include "zolva/Progress.h"

namespace zolva {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct ClockCase {
  long long Seconds;
  const char* Text;
};

TEST(ClockText, MinutesUnderAnHourThenHours) {
  const ClockCase cases[] = {
      {0, "0:00"},       {59, "0:59"},        {61, "1:01"}, {3599, "59:59"}, {3600, "1:00:00"},
      {3661, "1:01:01"}, {36000, "10:00:00"}, {-5, "0:00"},  // a clock set back shows no negative
                                                             // time
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.Seconds);
    EXPECT_EQ(ClockText(seconds(c.Seconds)), c.Text);
  }
}

// Time used per game played, times games left: 100 ms for one game and 869 to go gives 86900 ms.
// With no game played or none left there is no estimate.
TEST(TimeLeft, AtThePaceOfTheGamesPlayed) {
  EXPECT_EQ(TimeLeft(0, 870, milliseconds(0)), std::nullopt);
  EXPECT_EQ(TimeLeft(870, 0, milliseconds(5000)), std::nullopt);
  EXPECT_EQ(TimeLeft(1, 869, milliseconds(100)), milliseconds(86900));
  EXPECT_EQ(TimeLeft(435, 435, milliseconds(123456)), milliseconds(123456));
  // Ten hours of a long run do not overflow.
  EXPECT_EQ(TimeLeft(10, 860, milliseconds(36'000'000)), milliseconds(3'096'000'000));
}

}  // namespace
}  // namespace zolva
