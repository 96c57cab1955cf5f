#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "zolva/Rating.h"

namespace zolva {
namespace {

// One game: first mover, second mover, 1 or 2 the winning side, 3 a draw.
TRatedGame G(int first, int second, TOutcome result) { return {{first, second}, result}; }

std::vector<TRatedGame> Repeated(int times, const TRatedGame& game) {
  return std::vector<TRatedGame>(static_cast<std::size_t>(times), game);
}

std::vector<TRatedGame> Joined(std::vector<std::vector<TRatedGame>> parts) {
  std::vector<TRatedGame> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct Expected {
  TRatingKind Kind;
  double Elo;
  double HalfWidth;  // of the 95 % interval; < 0: not checked
};

struct RatingCase {
  const char* Name;
  int Contestants;
  std::vector<TRatedGame> Games;
  std::vector<Expected> Ratings;  // ids 1..
};

const double Log3 = 400 * std::log10(3.0);  // 190.85: the gap a 3-1 score gives
const double Log5 = 400 * std::log10(5.0);  // 279.59: 5 of 6 points

// The worked examples of docs/tournament-report.md; every figure can be checked by hand.
const std::vector<RatingCase> Cases = {
    // p = 3/4 = 1 / (1 + 10^(-d/400)), so d = 400 log10 3. The curvature of the
    // log-likelihood is 4 * p (1 - p) = 3/4 per unit of strength, the variance of each
    // half of the gap 1 / (4 * 3/4) = 1/3, in Elo 173.72 * sqrt(1/3) = 100.3; times 1.96.
    {"ThreeOneInFourGames",
     2,
     Joined({Repeated(2, G(1, 2, 1)), {G(2, 1, 2), G(2, 1, 1)}}),
     {{TRatingKind::Estimate, Log3 / 2, 196.6}, {TRatingKind::Estimate, -Log3 / 2, 196.6}}},
    {"ThreeOneFromEitherSide",
     2,
     Joined({Repeated(3, G(2, 1, 2)), {G(1, 2, 2)}}),
     {{TRatingKind::Estimate, Log3 / 2, 196.6}, {TRatingKind::Estimate, -Log3 / 2, 196.6}}},
    {"CycleIsAllEqual",
     3,
     {G(1, 2, 1), G(2, 3, 1), G(3, 1, 1)},
     {{TRatingKind::Estimate, 0, -1},
      {TRatingKind::Estimate, 0, -1},
      {TRatingKind::Estimate, 0, -1}}},
    // 1 won all four of its games: one virtual draw against each opponent makes it 5 of 6
    // points against two equals, a gap of 400 log10 5; the mean 0 puts 1 at 2/3 of it.
    {"AllWinsIsALowerBound",
     3,
     {G(1, 2, 1), G(2, 1, 2), G(1, 3, 1), G(3, 1, 2), G(2, 3, 1), G(3, 2, 1)},
     {{TRatingKind::AtLeast, Log5 * 2 / 3, -1},
      {TRatingKind::AtMost, -Log5 / 3, -1},
      {TRatingKind::AtMost, -Log5 / 3, -1}}},
    {"AllLossesIsAnUpperBound",
     3,
     {G(1, 2, 2), G(2, 1, 1), G(1, 3, 2), G(3, 1, 1), G(2, 3, 1), G(3, 2, 1)},
     {{TRatingKind::AtMost, -Log5 * 2 / 3, -1},
      {TRatingKind::AtLeast, Log5 / 3, -1},
      {TRatingKind::AtLeast, Log5 / 3, -1}}},
    // One game won: with the virtual draw 1.5 of 2 points, the 3-1 gap again.
    {"OneGameWon",
     2,
     {G(1, 2, 1)},
     {{TRatingKind::AtLeast, Log3 / 2, -1}, {TRatingKind::AtMost, -Log3 / 2, -1}}},
    // p = 1/2 with a curvature of 1/4 per game: variance 1 / (4 * 2/4) = 1/2.
    {"OnlyDrawsAreEqual",
     2,
     Repeated(2, G(1, 2, 3)),
     {{TRatingKind::Estimate, 0, 1.959964 * 173.7178 * std::sqrt(0.5)},
      {TRatingKind::Estimate, 0, 1.959964 * 173.7178 * std::sqrt(0.5)}}},
    {"OnlyDrawsAmongOthersIsTheMiddle",
     3,
     {G(1, 2, 3), G(3, 1, 3), G(2, 3, 1), G(3, 2, 1)},
     {{TRatingKind::Estimate, 0, -1},
      {TRatingKind::Estimate, 0, -1},
      {TRatingKind::Estimate, 0, -1}}},
    // Two pairs that never met: nothing tells them apart, and the virtual draws say equal.
    {"GroupsThatNeverMet",
     4,
     {G(1, 2, 1), G(2, 1, 1), G(3, 4, 1), G(4, 3, 1)},
     {{TRatingKind::Estimate, 0, -1},
      {TRatingKind::Estimate, 0, -1},
      {TRatingKind::Estimate, 0, -1},
      {TRatingKind::Estimate, 0, -1}}},
    {"NoGameIsUnrated",
     3,
     {G(1, 2, 1), G(2, 1, 1)},
     {{TRatingKind::Estimate, 0, -1},
      {TRatingKind::Estimate, 0, -1},
      {TRatingKind::Unrated, 0, -1}}},
    {"NoGamesAtAll", 2, {}, {{TRatingKind::Unrated, 0, -1}, {TRatingKind::Unrated, 0, -1}}},
    // Ids outside the roster and games without a result count for nothing.
    {"StrayGamesLeftOut",
     2,
     {G(1, 2, 1), G(2, 1, 1), G(1, 5, 1), G(0, 1, 1), G(1, 2, 0)},
     {{TRatingKind::Estimate, 0, -1}, {TRatingKind::Estimate, 0, -1}}},
};

TEST(Rating, HandComputedCases) {
  for (const RatingCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<TRating> ratings = RateContestants(c.Contestants, c.Games);
    ASSERT_EQ(ratings.size(), c.Ratings.size() + 1);
    for (std::size_t id = 1; id < ratings.size(); ++id) {
      const TRating& r = ratings[id];
      const Expected& e = c.Ratings[id - 1];
      SCOPED_TRACE("contestant " + std::to_string(id));
      EXPECT_EQ(r.Kind, e.Kind);
      EXPECT_TRUE(std::isfinite(r.Elo) && std::isfinite(r.Low) && std::isfinite(r.High));
      EXPECT_NEAR(r.Elo, e.Elo, 0.05);
      if (r.Kind == TRatingKind::Unrated) continue;
      EXPECT_LT(r.Low, r.Elo);
      EXPECT_GT(r.High, r.Elo);
      EXPECT_NEAR(r.High - r.Elo, r.Elo - r.Low, 1e-6);
      if (e.HalfWidth >= 0) {
        EXPECT_NEAR(r.High - r.Elo, e.HalfWidth, 0.1);
      }
    }
  }
}

// A whole round robin of 30 in which everyone beats everyone below: the order stays, every
// rating is finite, the top one a lower bound and the bottom one an upper bound.
TEST(Rating, StrictOrderOfThirtyStaysFiniteAndOrdered) {
  std::vector<TRatedGame> games;
  for (int i = 1; i <= 30; ++i)
    for (int j = 1; j <= 30; ++j)
      if (i != j) games.push_back(G(i, j, i < j ? 1 : 2));
  const std::vector<TRating> ratings = RateContestants(30, games);
  double sum = 0;
  for (int id = 1; id <= 30; ++id) {
    ASSERT_TRUE(std::isfinite(ratings[id].Elo)) << id;
    if (id > 1) {
      EXPECT_LT(ratings[id].Elo, ratings[id - 1].Elo) << id;
    }
    sum += ratings[id].Elo;
  }
  EXPECT_NEAR(sum, 0, 1e-6);
  EXPECT_EQ(ratings[1].Kind, TRatingKind::AtLeast);
  EXPECT_EQ(ratings[30].Kind, TRatingKind::AtMost);
}

TEST(Rating, Texts) {
  struct Case {
    const char* Name;
    TRating Rating;
    const char* Text;
    const char* Interval;
  } cases[] = {
      {"Estimate", {TRatingKind::Estimate, 95.4, -101.2, 292.0}, "+95", "-101 to +292"},
      {"Negative", {TRatingKind::Estimate, -95.4, -292.0, 101.2}, "-95", "-292 to +101"},
      {"RoundsToZero", {TRatingKind::Estimate, -0.4, -240.7, 240.7}, "0", "-241 to +241"},
      {"LowerBound", {TRatingKind::AtLeast, 186.4, 20.2, 352.6}, ">= +186", ">= +20"},
      {"UpperBound", {TRatingKind::AtMost, -93.2, -259.4, 73.0}, "<= -93", "<= +73"},
      {"Unrated", {}, "-", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(RatingText(c.Rating), c.Text);
    EXPECT_EQ(RatingIntervalText(c.Rating), c.Interval);
  }
}

}  // namespace
}  // namespace zolva
