#pragma once
// The final order of a tournament: points, then wins, draws and losses per contestant,
// its rating, and how long its move queries took.

#include <cstdint>
#include <string>
#include <vector>

#include "zolva/Rating.h"
#include "zolva/Roster.h"
#include "zolva/Schedule.h"

namespace zolva {

// A move that takes longer than this comes close to the time limit.
constexpr std::uint32_t SlowMoveMs = 2000;

struct TStanding {
  int Rank = 0;  // equal points share a rank
  int Id = 0;
  std::string Author;
  std::int32_t Points = 0;
  int Wins = 0;
  int Draws = 0;
  int Losses = 0;
  int TimedMoves = 0;           // move queries with a measured time
  std::uint32_t AverageMs = 0;  // rounded to the nearest millisecond
  std::uint32_t LongestMs = 0;
  int SlowMoves = 0;  // longer than SlowMoveMs
  TRating Rating;     // from every game recorded so far
};

class TStandings {
 public:
  void Reset(int contestants);
  // Records a finished game of `game` with result 1, 2 or 3.
  void Record(const TPairing& game, TOutcome result);
  // The times of a game's move queries, player 1's first and then alternating.
  void RecordTimes(const TPairing& game, const std::vector<std::uint32_t>& moveMs);
  // By points (highest first), ties in id order; points from Totals.
  std::vector<TStanding> Ranked(const TRoster& roster) const;
  // The same for contestants 1..authors.size() with these author lines and totals.
  std::vector<TStanding> Ranked(const std::vector<std::string>& authors,
                                const std::vector<std::int32_t>& totals) const;

 private:
  struct Tally {
    int Wins = 0;
    int Draws = 0;
    int Losses = 0;
    int TimedMoves = 0;
    std::uint64_t TotalMs = 0;
    std::uint32_t LongestMs = 0;
    int SlowMoves = 0;
  };
  Tally& At(int id);
  std::vector<Tally> tallies_;  // indexed by id
  std::vector<TRatedGame> games_;
};

}  // namespace zolva
