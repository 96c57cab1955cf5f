#include "zolva/Standings.h"

#include <algorithm>

namespace zolva {

void TStandings::Reset(int contestants) {
  tallies_.assign(static_cast<std::size_t>(contestants) + 1, {});
}

void TStandings::Record(const TPairing& game, TOutcome result) {
  const auto grow = [&](int id) {
    if (id >= static_cast<int>(tallies_.size())) tallies_.resize(static_cast<std::size_t>(id) + 1);
  };
  grow(game.First);
  grow(game.Second);
  if (result == OutcomeDraw) {
    ++tallies_[game.First].Draws;
    ++tallies_[game.Second].Draws;
    return;
  }
  const int winner = result == 1 ? game.First : game.Second;
  const int loser = result == 1 ? game.Second : game.First;
  ++tallies_[winner].Wins;
  ++tallies_[loser].Losses;
}

std::vector<TStanding> TStandings::Ranked(const TRoster& roster) const {
  std::vector<TStanding> table;
  for (int id = 1; id <= roster.Count(); ++id) {
    TStanding row;
    row.Id = id;
    row.Author = roster.Author(id);
    row.Points = roster.Totals[id];
    if (id < static_cast<int>(tallies_.size())) {
      row.Wins = tallies_[id].Wins;
      row.Draws = tallies_[id].Draws;
      row.Losses = tallies_[id].Losses;
    }
    table.push_back(row);
  }
  std::stable_sort(table.begin(), table.end(),
                   [](const TStanding& a, const TStanding& b) { return a.Points > b.Points; });
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i].Rank = i > 0 && table[i].Points == table[i - 1].Points ? table[i - 1].Rank
                                                                    : static_cast<int>(i) + 1;
  return table;
}

}  // namespace zolva
