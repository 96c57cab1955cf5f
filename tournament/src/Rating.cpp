#include "zolva/Rating.h"

#include <algorithm>
#include <cmath>

namespace zolva {
namespace {

// One natural-log unit of strength in Elo points: 400 / ln 10.
const double EloPerUnit = 400.0 / std::log(10.0);
constexpr double Z95 = 1.959963984540054;
constexpr int MaxIterations = 200;
constexpr double Converged = 1e-12;
// A Newton step longer than this (in natural units) is shortened: far from the answer
// the quadratic model overshoots.
constexpr double MaxStep = 2.0;

using Matrix = std::vector<std::vector<double>>;

// Solves a * x = b for a symmetric positive definite a, by elimination with pivoting.
std::vector<double> Solve(Matrix a, std::vector<double> b) {
  const std::size_t n = b.size();
  for (std::size_t col = 0; col < n; ++col) {
    std::size_t pivot = col;
    for (std::size_t row = col + 1; row < n; ++row)
      if (std::abs(a[row][col]) > std::abs(a[pivot][col])) pivot = row;
    std::swap(a[col], a[pivot]);
    std::swap(b[col], b[pivot]);
    for (std::size_t row = col + 1; row < n; ++row) {
      const double factor = a[row][col] / a[col][col];
      for (std::size_t k = col; k < n; ++k) a[row][k] -= factor * a[col][k];
      b[row] -= factor * b[col];
    }
  }
  std::vector<double> x(n, 0.0);
  for (std::size_t row = n; row-- > 0;) {
    double sum = b[row];
    for (std::size_t k = row + 1; k < n; ++k) sum -= a[row][k] * x[k];
    x[row] = sum / a[row][row];
  }
  return x;
}

// The pool after the games are summed up per pair, over the contestants that played.
struct Pool {
  std::vector<int> Ids;  // pool index -> contestant id
  Matrix Games;          // games between pool members i and j
  Matrix Score;          // what i scored against j: 1 a win, 1/2 a draw
};

Pool Gather(int contestants, const std::vector<TRatedGame>& games) {
  const auto valid = [contestants](int id) { return id >= 1 && id <= contestants; };
  std::vector<int> index(static_cast<std::size_t>(contestants) + 1, -1);
  Pool pool;
  for (const TRatedGame& game : games) {
    const TPairing& p = game.Players;
    if (!valid(p.First) || !valid(p.Second) || p.First == p.Second) continue;
    if (game.Result < 1 || game.Result > 3) continue;
    for (int id : {p.First, p.Second})
      if (index[id] < 0) {
        index[id] = static_cast<int>(pool.Ids.size());
        pool.Ids.push_back(id);
      }
  }
  const std::size_t m = pool.Ids.size();
  pool.Games.assign(m, std::vector<double>(m, 0.0));
  pool.Score = pool.Games;
  for (const TRatedGame& game : games) {
    const TPairing& p = game.Players;
    if (!valid(p.First) || !valid(p.Second) || p.First == p.Second) continue;
    if (game.Result < 1 || game.Result > 3) continue;
    const int a = index[p.First];
    const int b = index[p.Second];
    pool.Games[a][b] += 1;
    pool.Games[b][a] += 1;
    const double first = game.Result == 1 ? 1.0 : game.Result == 2 ? 0.0 : 0.5;
    pool.Score[a][b] += first;
    pool.Score[b][a] += 1.0 - first;
  }
  return pool;
}

// reach[i][j]: a chain of "scored against" leads from i to j.
std::vector<std::vector<bool>> Reach(const Pool& pool) {
  const std::size_t m = pool.Ids.size();
  std::vector<std::vector<bool>> reach(m, std::vector<bool>(m, false));
  for (std::size_t i = 0; i < m; ++i) {
    reach[i][i] = true;
    for (std::size_t j = 0; j < m; ++j)
      if (pool.Score[i][j] > 0) reach[i][j] = true;
  }
  for (std::size_t k = 0; k < m; ++k)
    for (std::size_t i = 0; i < m; ++i)
      if (reach[i][k])
        for (std::size_t j = 0; j < m; ++j)
          if (reach[k][j]) reach[i][j] = true;
  return reach;
}

// The strengths (natural units, mean 0) that maximise the likelihood, by Newton's method
// on the mean-anchored problem; `information` receives the curvature at the answer.
std::vector<double> MaximumLikelihood(const Pool& pool, Matrix& information) {
  const std::size_t m = pool.Ids.size();
  std::vector<double> theta(m, 0.0);
  for (int iteration = 0; iteration < MaxIterations; ++iteration) {
    // The anchor's term (all ones / m) makes the curvature invertible without moving the
    // answer: the gradient sums to 0, so the step keeps the mean at 0.
    Matrix curvature(m, std::vector<double>(m, 1.0 / static_cast<double>(m)));
    std::vector<double> gradient(m, 0.0);
    information.assign(m, std::vector<double>(m, 0.0));
    for (std::size_t i = 0; i < m; ++i)
      for (std::size_t j = 0; j < m; ++j) {
        if (i == j || pool.Games[i][j] == 0) continue;
        const double p = 1.0 / (1.0 + std::exp(theta[j] - theta[i]));
        const double w = pool.Games[i][j] * p * (1.0 - p);
        gradient[i] += pool.Score[i][j] - pool.Games[i][j] * p;
        information[i][i] += w;
        information[i][j] -= w;
      }
    for (std::size_t i = 0; i < m; ++i)
      for (std::size_t j = 0; j < m; ++j) curvature[i][j] += information[i][j];
    std::vector<double> step = Solve(curvature, gradient);
    double longest = 0;
    for (double s : step) longest = std::max(longest, std::abs(s));
    const double scale = longest > MaxStep ? MaxStep / longest : 1.0;
    for (std::size_t i = 0; i < m; ++i) theta[i] += scale * step[i];
    if (longest < Converged) break;
  }
  return theta;
}

// The variance of each strength with the mean held at 0: the diagonal of the curvature's
// pseudo-inverse, (I + J/m)^-1 - J/m for a connected pool.
std::vector<double> Variances(const Matrix& information) {
  const std::size_t m = information.size();
  Matrix anchored = information;
  for (auto& row : anchored)
    for (double& cell : row) cell += 1.0 / static_cast<double>(m);
  std::vector<double> variance(m, 0.0);
  for (std::size_t i = 0; i < m; ++i) {
    std::vector<double> unit(m, 0.0);
    unit[i] = 1.0;
    variance[i] = std::max(0.0, Solve(anchored, unit)[i] - 1.0 / static_cast<double>(m));
  }
  return variance;
}

std::string Signed(double elo) {
  const long rounded = std::lround(elo);
  return (rounded > 0 ? "+" : "") + std::to_string(rounded);
}

}  // namespace

std::vector<TRating> RateContestants(int contestants, const std::vector<TRatedGame>& games) {
  std::vector<TRating> ratings(static_cast<std::size_t>(std::max(contestants, 0)) + 1);
  Pool pool = Gather(contestants, games);
  const std::size_t m = pool.Ids.size();
  if (m == 0) return ratings;
  const std::vector<std::vector<bool>> reach = Reach(pool);
  const auto together = [&](std::size_t i, std::size_t j) { return reach[i][j] && reach[j][i]; };
  // Groups that scored only one way get a virtual draw between each of their members.
  std::vector<bool> scoredOut(m, false), conceded(m, false);
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = 0; j < m; ++j) {
      if (together(i, j)) continue;
      if (pool.Score[i][j] > 0) scoredOut[i] = true;
      if (pool.Score[j][i] > 0) conceded[i] = true;
    }
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = 0; j < m; ++j) {
      if (together(i, j)) continue;
      pool.Games[i][j] += 1;
      pool.Score[i][j] += 0.5;
    }
  Matrix information;
  const std::vector<double> theta = MaximumLikelihood(pool, information);
  const std::vector<double> variance = Variances(information);
  for (std::size_t i = 0; i < m; ++i) {
    TRating& r = ratings[pool.Ids[i]];
    r.Elo = theta[i] * EloPerUnit;
    const double half = Z95 * std::sqrt(variance[i]) * EloPerUnit;
    r.Low = r.Elo - half;
    r.High = r.Elo + half;
    // Scored against other groups and never let one score against it: at least this strong.
    r.Kind = scoredOut[i] && !conceded[i]   ? TRatingKind::AtLeast
             : conceded[i] && !scoredOut[i] ? TRatingKind::AtMost
                                            : TRatingKind::Estimate;
  }
  return ratings;
}

std::string RatingText(const TRating& rating) {
  switch (rating.Kind) {
    case TRatingKind::Unrated:
      return "-";
    case TRatingKind::AtLeast:
      return ">= " + Signed(rating.Elo);
    case TRatingKind::AtMost:
      return "<= " + Signed(rating.Elo);
    case TRatingKind::Estimate:
      break;
  }
  return Signed(rating.Elo);
}

std::string RatingIntervalText(const TRating& rating) {
  switch (rating.Kind) {
    case TRatingKind::Unrated:
      return "";
    case TRatingKind::AtLeast:
      return ">= " + Signed(rating.Low);
    case TRatingKind::AtMost:
      return "<= " + Signed(rating.High);
    case TRatingKind::Estimate:
      break;
  }
  return Signed(rating.Low) + " to " + Signed(rating.High);
}

}  // namespace zolva
