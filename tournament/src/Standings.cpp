/*
 * Keeps each contestant's wins, draws, losses and move times, and turns them into a ranked table.
 * Reset sizes the tallies for a run, then Record and RecordTimes add one game at a time. Ranked
 * joins these tallies with points handed in from outside and with ratings worked out from the list
 * of recorded games.
 */
#include "zolva/Standings.h"

#include <algorithm>

namespace zolva {

void TStandings::Reset(int contestants) {
  // Ids start at 1, so slot 0 stays unused.
  tallies_.assign(static_cast<std::size_t>(contestants) + 1, {});
  games_.clear();
}

// Grows the tallies for an id past the end. Growing may move them, so a reference from here should
// not be kept across another call.
TStandings::Tally& TStandings::At(int id) {
  if (id >= static_cast<int>(tallies_.size())) tallies_.resize(static_cast<std::size_t>(id) + 1);
  return tallies_[id];
}

void TStandings::Record(const TPairing& game, TOutcome result) {
  games_.push_back({game, result});
  if (result == OutcomeDraw) {
    ++At(game.First).Draws;
    ++At(game.Second).Draws;
    return;
  }
  const int winner = result == 1 ? game.First : game.Second;
  const int loser = result == 1 ? game.Second : game.First;
  ++At(winner).Wins;
  ++At(loser).Losses;
}

void TStandings::RecordTimes(const TPairing& game, const std::vector<std::uint32_t>& moveMs) {
  for (std::size_t i = 0; i < moveMs.size(); ++i) {
    // The players alternate, so even indexes are the moves of the game's first contestant.
    Tally& mover = At(i % 2 == 0 ? game.First : game.Second);
    ++mover.TimedMoves;
    mover.TotalMs += moveMs[i];
    mover.LongestMs = std::max(mover.LongestMs, moveMs[i]);
    if (moveMs[i] > SlowMoveMs) ++mover.SlowMoves;
  }
}

std::vector<TStanding> TStandings::Ranked(const TRoster& roster) const {
  std::vector<std::string> authors;
  std::vector<std::int32_t> totals;
  for (int id = 1; id <= roster.Count(); ++id) {
    authors.push_back(roster.Author(id));
    totals.push_back(roster.Totals[id]);
  }
  return Ranked(authors, totals);
}

std::vector<TStanding> TStandings::Ranked(const std::vector<std::string>& authors,
                                          const std::vector<std::int32_t>& totals) const {
  std::vector<TStanding> table;
  const int count = static_cast<int>(authors.size());
  const std::vector<TRating> ratings = RateContestants(count, games_);
  for (int id = 1; id <= count; ++id) {
    TStanding row;
    row.Id = id;
    row.Author = authors[id - 1];
    row.Points = id <= static_cast<int>(totals.size()) ? totals[id - 1] : 0;
    row.Rating = ratings[id];
    if (id < static_cast<int>(tallies_.size())) {
      row.Wins = tallies_[id].Wins;
      row.Draws = tallies_[id].Draws;
      row.Losses = tallies_[id].Losses;
      const Tally& tally = tallies_[id];
      row.TimedMoves = tally.TimedMoves;
      // Adding half the count rounds to the nearest: 5 ms over 2 moves gives (5 + 1) / 2 = 3. The
      // test keeps an untimed contestant from dividing by zero.
      if (tally.TimedMoves > 0)
        row.AverageMs = static_cast<std::uint32_t>((tally.TotalMs + tally.TimedMoves / 2) /
                                                   static_cast<std::uint64_t>(tally.TimedMoves));
      row.LongestMs = tally.LongestMs;
      row.SlowMoves = tally.SlowMoves;
    }
    table.push_back(row);
  }
  // Stable, so contestants level on points stay in id order.
  std::stable_sort(table.begin(), table.end(),
                   [](const TStanding& a, const TStanding& b) { return a.Points > b.Points; });
  // Equal points share a rank and the next one skips: 9, 6, 6, 3 points rank 1, 2, 2, 4.
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i].Rank = i > 0 && table[i].Points == table[i - 1].Points ? table[i - 1].Rank
                                                                    : static_cast<int>(i) + 1;
  return table;
}

}  // namespace zolva
