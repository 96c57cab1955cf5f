#pragma once
// Ratings on the Elo scale from a pool of games: the maximum-likelihood strengths of the
// logistic model (a draw counts as half a win), their mean anchored at 0, each with a 95 %
// interval from the likelihood's curvature.

#include <string>
#include <vector>

#include "zolva/Board.h"
#include "zolva/Schedule.h"

namespace zolva {

struct TRatedGame {
  TPairing Players;
  TOutcome Result = OutcomeNone;  // 1 or 2 the winning side, 3 a draw
};

// How far a rating can be trusted. Where one group of contestants scored against another
// and never the other way, the likelihood has no finite maximum; the rating then comes
// from one virtual draw added between the groups and is a bound: the contestant is at
// least (or at most) that strong.
enum class TRatingKind {
  Unrated,  // no game played
  Estimate,
  AtLeast,
  AtMost,
};

struct TRating {
  TRatingKind Kind = TRatingKind::Unrated;
  double Elo = 0;
  double Low = 0;  // the 95 % interval
  double High = 0;
};

// Indexed by contestant id 1..contestants; entry 0 is unused. Games of ids outside that
// range, and games without a result, are left out.
std::vector<TRating> RateContestants(int contestants, const std::vector<TRatedGame>& games);

// "+191", ">= +283", "<= -142"; "-" for no game. Rounded to whole points; ASCII, as the
// files and the terminal take it.
std::string RatingText(const TRating& rating);
// "-101 to +292" (its 95 % interval), ">= +83" for a lower bound; "" for no game.
std::string RatingIntervalText(const TRating& rating);

}  // namespace zolva
