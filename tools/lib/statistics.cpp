#include "statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "splitmix.h"

namespace tools {

namespace {

// Half a step of W+, whose values without ties are whole numbers: the normal
// approximation of P(W+ <= w) is taken at w + 1/2.
constexpr double kContinuity = 0.5;

// The point a fraction f of the way from a to b.
double between(double a, double b, double f) { return a + f * (b - a); }

double sortedQuantile(std::span<const double> sorted, double q) {
  const double position = q * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<size_t>(position);
  if (below + 1 >= sorted.size()) return sorted.back();
  return between(sorted[below], sorted[below + 1],
                 position - static_cast<double>(below));
}

// The median of values, reordering them; equal to sortedQuantile(sorted
// values, 0.5) to the last bit.
double medianInPlace(std::vector<double>& values) {
  const size_t middle = values.size() / 2;
  const auto middleAt = values.begin() + static_cast<std::ptrdiff_t>(middle);
  std::nth_element(values.begin(), middleAt, values.end());
  if (values.size() % 2 == 1) return *middleAt;
  return between(*std::max_element(values.begin(), middleAt), *middleAt, 0.5);
}

// The number of subsets of the ranks 1, ..., n with each sum w: under the
// hypothesis each rank is positive with probability 1/2, so these are the
// ways W+ = w comes about among 2^n equally likely sign patterns.
std::vector<double> signedRankCounts(size_t n) {
  std::vector<double> counts(n * (n + 1) / 2 + 1, 0);
  counts[0] = 1;
  for (size_t rank = 1; rank <= n; ++rank) {
    // Downwards, so that counts[w - rank] does not yet include this rank.
    for (size_t w = rank * (rank + 1) / 2; w >= rank; --w) {
      counts[w] += counts[w - rank];
    }
  }
  return counts;
}

// P(Z <= z) for a standard normal Z.
double normalCdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// Uniform in [0, n) for n >= 1: the numbers below 2^64 mod n are rejected,
// leaving a multiple of n equally likely ones.
size_t below(splitmix::Generator& random, size_t n) {
  const uint64_t bound = n;
  const uint64_t rejected = (uint64_t{0} - bound) % bound;
  uint64_t x = random.next();
  while (x < rejected) x = random.next();
  return static_cast<size_t>(x % bound);
}

}  // namespace

double median(std::span<const double> values) {
  std::vector<double> copy(values.begin(), values.end());
  return medianInPlace(copy);
}

double quantile(std::span<const double> values, double q) {
  std::vector<double> sorted(values.begin(), values.end());
  std::sort(sorted.begin(), sorted.end());
  return sortedQuantile(sorted, q);
}

double relativeMad(std::span<const double> values) {
  const double centre = median(values);
  if (centre == 0) return 0;
  std::vector<double> deviations;
  deviations.reserve(values.size());
  for (const double v : values) deviations.push_back(std::abs(v - centre));
  return medianInPlace(deviations) / std::abs(centre);
}

SignedRank signedRank(std::span<const double> d) {
  struct Difference {
    double magnitude;
    bool positive;
  };
  std::vector<Difference> nonzero;
  for (const double v : d) {
    if (v != 0) nonzero.push_back({std::abs(v), v > 0});
  }
  std::sort(nonzero.begin(), nonzero.end(),
            [](const Difference& a, const Difference& b) {
              return a.magnitude < b.magnitude;
            });
  const size_t n = nonzero.size();

  // Mid-ranks of the magnitudes, W+ and the tie correction.
  SignedRank test;
  test.n = n;
  double tieTerm = 0;  // sum of t^3 - t over groups of t equal magnitudes
  for (size_t start = 0; start < n;) {
    size_t end = start;
    while (end < n && nonzero[end].magnitude == nonzero[start].magnitude) ++end;
    const double rank = (static_cast<double>(start + end) + 1) / 2;
    for (size_t k = start; k < end; ++k) {
      if (nonzero[k].positive) test.wPlus += rank;
    }
    const auto t = static_cast<double>(end - start);
    tieTerm += t * t * t - t;
    start = end;
  }

  if (n <= kExactPairs) {
    // Twice the mid-ranks are whole numbers, also with ties: the ways to
    // each sum of them, over the 2^n sign patterns.
    std::vector<double> counts(n * (n + 1) + 1, 0);
    counts[0] = 1;
    size_t most = 0;
    for (size_t start = 0; start < n;) {
      size_t end = start;
      while (end < n && nonzero[end].magnitude == nonzero[start].magnitude) {
        ++end;
      }
      const size_t doubled = start + end + 1;
      for (size_t k = start; k < end; ++k) {
        most += doubled;
        for (size_t w = most; w >= doubled; --w) {
          counts[w] += counts[w - doubled];
        }
      }
      start = end;
    }
    const auto w = static_cast<size_t>(2 * test.wPlus);
    double below = 0;  // ways to W+ <= w / 2
    double above = 0;  // ways to W+ >= w / 2
    for (size_t k = 0; k < counts.size(); ++k) {
      if (k <= w) below += counts[k];
      if (k >= w) above += counts[k];
    }
    test.p = std::min(
        1.0, 2 * std::ldexp(std::min(below, above), -static_cast<int>(n)));
    test.exact = true;
    return test;
  }
  const auto dn = static_cast<double>(n);
  const double mean = dn * (dn + 1) / 4;
  const double variance = dn * (dn + 1) * (2 * dn + 1) / 24 - tieTerm / 48;
  const double distance =
      std::max(0.0, std::abs(test.wPlus - mean) - kContinuity);
  test.p = std::min(1.0, std::erfc(distance / std::sqrt(2 * variance)));
  return test;
}

double smallestPairedP(size_t n) {
  double p = 2;
  for (size_t i = 0; i < n && p > 0; ++i) p /= 2;
  return std::min(1.0, p);
}

size_t pairsNeeded(double alpha) {
  size_t n = 0;
  while (smallestPairedP(n) > alpha) ++n;
  return n;
}

HodgesLehmann hodgesLehmann(std::span<const double> d, double confidence) {
  const size_t n = d.size();
  std::vector<double> walsh;
  walsh.reserve(n * (n + 1) / 2);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i; j < n; ++j) walsh.push_back((d[i] + d[j]) / 2);
  }
  std::sort(walsh.begin(), walsh.end());
  const size_t most = walsh.size();

  // P(W+ <= w) for n untied ranks: the interval from the k-th smallest to
  // the k-th largest Walsh average misses the centre with probability
  // 2 P(W+ <= k - 1).
  std::vector<double> ways;
  if (n <= kExactPairs) {
    ways = signedRankCounts(n);
    std::partial_sum(ways.begin(), ways.end(), ways.begin());
  }
  const auto dn = static_cast<double>(n);
  const double mean = dn * (dn + 1) / 4;
  const double sd = std::sqrt(dn * (dn + 1) * (2 * dn + 1) / 24);
  const auto lowerTail = [&](size_t w) {
    if (!ways.empty()) return std::ldexp(ways[w], -static_cast<int>(n));
    return normalCdf((static_cast<double>(w) + kContinuity - mean) / sd);
  };
  const auto coverage = [&](size_t k) { return 1 - 2 * lowerTail(k - 1); };

  size_t k = 1;
  while (k + 1 <= (most + 1) / 2 && coverage(k + 1) >= confidence) ++k;
  HodgesLehmann result;
  result.estimate = sortedQuantile(walsh, 0.5);
  result.low = walsh[k - 1];
  result.high = walsh[most - k];
  result.coverage = coverage(k);
  return result;
}

std::vector<double> holm(std::span<const double> p) {
  const size_t m = p.size();
  std::vector<size_t> order(m);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return p[a] < p[b]; });
  std::vector<double> adjusted(m);
  double largest = 0;
  for (size_t rank = 0; rank < m; ++rank) {
    const size_t i = order[rank];
    const double scaled = static_cast<double>(m - rank) * p[i];
    largest = std::max(largest, std::min(1.0, scaled));
    adjusted[i] = largest;
  }
  return adjusted;
}

Interval bootstrapMedianInterval(const std::vector<std::vector<double>>& groups,
                                 double confidence, uint64_t seed,
                                 int resamples) {
  splitmix::Generator random(seed);
  size_t largestGroup = 0;
  for (const std::vector<double>& group : groups) {
    largestGroup = std::max(largestGroup, group.size());
  }
  std::vector<double> drawn;
  drawn.reserve(groups.size() * largestGroup);
  std::vector<double> medians;
  medians.reserve(static_cast<size_t>(resamples));
  for (int r = 0; r < resamples; ++r) {
    drawn.clear();
    for (size_t g = 0; g < groups.size(); ++g) {
      const std::vector<double>& group = groups[below(random, groups.size())];
      for (size_t v = 0; v < group.size(); ++v) {
        drawn.push_back(group[below(random, group.size())]);
      }
    }
    medians.push_back(medianInPlace(drawn));
  }
  std::sort(medians.begin(), medians.end());
  const double tail = (1 - confidence) / 2;
  return {sortedQuantile(medians, tail), sortedQuantile(medians, 1 - tail)};
}

namespace {

// The regularised incomplete beta function I_x(a, b) for 0 <= x <= 1, by
// its continued fraction (modified Lentz), taken where it converges fast.
double incompleteBeta(double x, double a, double b) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  if (x > (a + 1) / (a + b + 2)) return 1 - incompleteBeta(1 - x, b, a);
  const double front =
      std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
               a * std::log(x) + b * std::log1p(-x)) /
      a;
  constexpr double kTiny = 1e-300;
  double c = 1;
  double d = 1 - (a + b) * x / (a + 1);
  d = 1 / (std::abs(d) < kTiny ? kTiny : d);
  double f = d;
  for (int m = 1; m <= 300; ++m) {
    for (const bool odd : {false, true}) {
      const double numerator =
          odd ? -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1))
              : m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m));
      d = 1 + numerator * d;
      d = 1 / (std::abs(d) < kTiny ? kTiny : d);
      c = 1 + numerator / c;
      if (std::abs(c) < kTiny) c = kTiny;
      f *= c * d;
      if (odd && std::abs(c * d - 1) < 1e-15) return front * f;
    }
  }
  return front * f;
}

}  // namespace

double studentTwoSided(double t, double df) {
  return incompleteBeta(df / (df + t * t), df / 2, 0.5);
}

StudentT studentT(std::span<const double> d) {
  StudentT test;
  test.n = d.size();
  if (d.size() < 2) return test;
  const auto n = static_cast<double>(d.size());
  const double mean = std::accumulate(d.begin(), d.end(), 0.0) / n;
  double squares = 0;
  for (const double x : d) squares += (x - mean) * (x - mean);
  const double error = std::sqrt(squares / (n - 1) / n);
  if (!(error > 0)) {
    test.p = mean == 0 ? 1 : 0;
    return test;
  }
  test.t = mean / error;
  test.p = studentTwoSided(test.t, n - 1);
  return test;
}

}  // namespace tools
