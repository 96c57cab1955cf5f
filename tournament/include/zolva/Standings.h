#pragma once
// The final order of a tournament: points, then wins, draws and losses per contestant.

#include <cstdint>
#include <string>
#include <vector>

#include "zolva/Roster.h"
#include "zolva/Schedule.h"

namespace zolva {

struct TStanding {
  int Rank = 0;  // equal points share a rank
  int Id = 0;
  std::string Author;
  std::int32_t Points = 0;
  int Wins = 0;
  int Draws = 0;
  int Losses = 0;
};

class TStandings {
 public:
  void Reset(int contestants);
  // Records a finished game of `game` with result 1, 2 or 3.
  void Record(const TPairing& game, TOutcome result);
  // By points (highest first), ties in id order; points from Totals.
  std::vector<TStanding> Ranked(const TRoster& roster) const;

 private:
  struct Tally {
    int Wins = 0;
    int Draws = 0;
    int Losses = 0;
  };
  std::vector<Tally> tallies_;  // indexed by id
};

}  // namespace zolva
