// The shares of a parallel run's workers: together they hold every pair, so each game has a
// worker of its own, and a worker keeps to its share until that is played out.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "zolva/WorkerShare.h"

namespace zolva {
namespace {

// Checks three functions that hand out a parallel run's games: WorkerShares splits the contestants
// into shares, NextGameFor picks a worker's next game, and AheadFor names the contestants to get
// ready. Each test walks a table of cases, and SCOPED_TRACE puts the case's name into a failure.
// The last two tests take game numbers from a four-contestant schedule, in which both orders of a
// pair are games of their own.
std::vector<std::string> Authors(int count) {
  std::vector<std::string> authors;
  for (int id = 1; id <= count; ++id) authors.push_back("author " + std::to_string(id));
  return authors;
}

TEST(WorkerShare, EveryPairIsInAShareAndTheSharesStaySmall) {
  struct Case {
    const char* Name;
    int Contestants;
    int Workers;
    // Fifteen workers and 30 contestants, for example: six groups of five give 15 pairs of groups,
    // so each share is two groups, 10 contestants.
    std::size_t LargestShare;  // a share that holds no more than it must
  };
  const Case cases[] = {
      {"one worker holds everyone", 30, 1, 30},
      {"two workers each hold everyone", 30, 2, 30},
      {"three workers, three groups", 30, 3, 20},
      {"eight workers, four groups, two shares twice", 30, 8, 16},
      {"fifteen workers, six groups of five", 30, 15, 10},
      {"sixteen workers, one share twice", 30, 16, 10},
      {"more workers than pairs of contestants", 4, 15, 2},
      {"two contestants", 2, 15, 2},
      {"groups of uneven size", 29, 15, 10},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Name);
    const std::vector<std::set<int>> shares = WorkerShares(row.Contestants, row.Workers);
    // One share per worker even when there are more workers than pairs: 4 contestants have 6
    // pairs, yet 15 workers get 15 shares.
    ASSERT_EQ(shares.size(), static_cast<std::size_t>(row.Workers));
    for (int a = 1; a <= row.Contestants; ++a)
      for (int b = a + 1; b <= row.Contestants; ++b) {
        // One share must hold both contestants; finding each in a different share does not count.
        // Holding has no order, so b starts above a.
        bool held = false;
        for (const std::set<int>& share : shares) held = held || (share.count(a) && share.count(b));
        EXPECT_TRUE(held) << a << " and " << b;
      }
    std::size_t largest = 0;
    for (const std::set<int>& share : shares) {
      largest = std::max(largest, share.size());
      for (const int id : share) EXPECT_TRUE(id >= 1 && id <= row.Contestants) << id;
    }
    EXPECT_EQ(largest, row.LargestShare);
  }
}

// Games 0 (1,2) 1 (1,3) 2 (1,4) 3 (2,1) 4 (2,3) 5 (2,4) 6 (3,1) ...
class FourContestants : public ::testing::Test {
 protected:
  void SetUp() override { schedule_.Build(Authors(4)); }
  TSchedule schedule_;
};

TEST_F(FourContestants, AWorkerPlaysItsShareFirstThenWhatNeedsFewestNewContestants) {
  struct Case {
    const char* Name;
    std::set<int> Open;
    std::set<int> Share;
    std::set<int> Held;
    // Held alone does not change the order within the share, Played does. With games 1 (1,3) and 3
    // (2,1) open and 1 and 2 held, game 1 comes first; once 1 and 2 have also played, game 3 does.
    std::set<int> Played;
    int Expected;
  };
  const Case cases[] = {
      {"the first of its share, not the first open", {0, 1, 4, 5}, {2, 4}, {}, {}, 5},
      {"its share's games in schedule order", {5, 9, 11}, {2, 4}, {1}, {}, 5},
      {"its share's first, not one it only got ready", {1, 3}, {1, 2, 3}, {1, 2}, {}, 1},
      {"one of its share it has played both of, while one got ready starts", {1, 3, 4},
       {1, 2, 3}, {1, 2, 3}, {1, 2}, 3},
      {"played both of, but not its share's", {0, 5}, {2, 4}, {1, 2}, {1, 2}, 5},
      {"share played out: one it holds both of", {0, 4, 5}, {1, 3}, {2, 4}, {2, 4}, 5},
      {"share played out: one new rather than two", {0, 4}, {1, 3}, {3}, {3}, 4},
      {"share played out, nothing held: the first open", {4, 5}, {1, 3}, {}, {}, 4},
      {"nothing open", {}, {1, 2}, {1, 2}, {1, 2}, -1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(NextGameFor(schedule_, row.Open, row.Share, row.Held, row.Played), row.Expected);
  }
}

TEST_F(FourContestants, AWorkerGetsReadyWhatItsShareNeedsNext) {
  struct Case {
    const char* Name;
    std::set<int> Open;
    std::set<int> Share;
    std::set<int> Held;
    // The contestants not yet held of the first open game in the share that lacks any. With 3
    // (2,1) and 4 (2,3) open and 1 and 2 held, game 3 lacks nobody, so game 4 gives {3}.
    std::vector<int> Expected;
  };
  const Case cases[] = {
      {"the one new contestant of the next game", {1, 3}, {1, 2, 3}, {1, 2}, {3}},
      {"past the games it holds both of", {3, 4}, {1, 2, 3}, {1, 2}, {3}},
      {"both of a game new to it", {4, 5}, {2, 3, 4}, {1}, {2, 3}},
      {"only its share's games", {2, 4}, {1, 2, 3}, {1, 2}, {3}},
      {"its share played out", {2, 5}, {1, 2, 3}, {1, 2, 3}, {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(AheadFor(schedule_, row.Open, row.Share, row.Held), row.Expected);
  }
}

}  // namespace
}  // namespace zolva
