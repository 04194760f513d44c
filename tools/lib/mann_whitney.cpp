#include "mann_whitney.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tools {

namespace {

// The number of orderings of m x-values and n y-values for each value of U,
// from f(i, j, u) = f(i - 1, j, u - j) + f(i, j - 1, u): the last value of
// the merged order is either an x (above all j y-values) or a y.
std::vector<double> exactCounts(size_t m, size_t n) {
  const size_t most = m * n;
  // f[i][u] for the current j.
  std::vector<std::vector<double>> f(m + 1, std::vector<double>(most + 1, 0));
  for (size_t i = 0; i <= m; ++i) f[i][0] = 1;  // j = 0: U = 0 only
  for (size_t j = 1; j <= n; ++j) {
    for (size_t i = 1; i <= m; ++i) {
      for (size_t u = j; u <= most; ++u) {
        // f[i][u] still holds f(i, j - 1, u); f[i - 1] is already at j.
        f[i][u] += f[i - 1][u - j];
      }
    }
  }
  return f[m];
}

}  // namespace

UTest mannWhitney(std::span<const double> x, std::span<const double> y) {
  const size_t m = x.size();
  const size_t n = y.size();
  struct Value {
    double v;
    bool first;
  };
  std::vector<Value> all;
  for (const double v : x) all.push_back({v, true});
  for (const double v : y) all.push_back({v, false});
  std::sort(all.begin(), all.end(),
            [](const Value& a, const Value& b) { return a.v < b.v; });

  // Mid-ranks, the first sample's rank sum and the tie correction.
  double rankSum = 0;
  double tieTerm = 0;  // sum of t^3 - t over groups of t equal values
  for (size_t start = 0; start < all.size();) {
    size_t end = start;
    while (end < all.size() && all[end].v == all[start].v) ++end;
    const double rank = (static_cast<double>(start + end) + 1) / 2;
    for (size_t k = start; k < end; ++k) rankSum += all[k].first ? rank : 0;
    const auto t = static_cast<double>(end - start);
    tieTerm += t * t * t - t;
    start = end;
  }
  const auto dm = static_cast<double>(m);
  const auto dn = static_cast<double>(n);
  UTest test;
  test.u = rankSum - dm * (dm + 1) / 2;

  if (tieTerm == 0 && m <= kExactLimit && n <= kExactLimit) {
    const std::vector<double> counts = exactCounts(m, n);
    double total = 0;
    for (const double c : counts) total += c;
    const auto u = static_cast<size_t>(test.u);
    double below = 0;  // P(U <= u)
    double above = 0;  // P(U >= u)
    for (size_t k = 0; k < counts.size(); ++k) {
      if (k <= u) below += counts[k];
      if (k >= u) above += counts[k];
    }
    test.p = std::min(1.0, 2 * std::min(below, above) / total);
    test.exact = true;
    return test;
  }
  const double all_n = dm + dn;
  const double variance =
      dm * dn / 12 * ((all_n + 1) - tieTerm / (all_n * (all_n - 1)));
  if (variance <= 0) return test;  // every value equal: p = 1
  const double distance = std::max(0.0, std::abs(test.u - dm * dn / 2) - 0.5);
  test.p =
      std::min(1.0, std::erfc(distance / std::sqrt(variance) / std::sqrt(2.0)));
  return test;
}

}  // namespace tools
