// Statistics for comparing run times: medians and their spread, the
// Wilcoxon signed-rank test of paired rounds with the Hodges-Lehmann
// interval, Holm's correction for many tests, and a cluster bootstrap of the
// median. Every function is pure; the bootstrap draws from its own generator,
// so a seed gives the same interval on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tools {

// The median of values, the mean of the two middle ones when their number is
// even. Assumes values is not empty and holds no NaN.
double median(std::span<const double> values);

// The q-quantile of values, interpolating linearly between the order
// statistics x_(1) <= ... <= x_(n) at position 1 + (n - 1) q. Assumes values
// is not empty and holds no NaN, and 0 <= q <= 1.
double quantile(std::span<const double> values, double q);

// The median absolute deviation from the median (unscaled), divided by the
// magnitude of the median, and 0 when the median is 0. Assumes values is not
// empty and holds no NaN.
double relativeMad(std::span<const double> values);

struct SignedRank {
  double wPlus = 0;  // sum of the (mid-)ranks of |d| of positive differences
  size_t n = 0;      // nonzero differences, the ones ranked
  double p = 1;      // two-sided
  bool exact = false;
};

// Up to this many nonzero differences get the exact distribution of W+; it
// is then a sum of at most 465 ranks (930 in halves, with ties), counted
// exactly.
inline constexpr size_t kExactPairs = 30;

// The two-sided Wilcoxon signed-rank test of paired differences d against
// the hypothesis that they are symmetric about 0: zero differences are
// dropped, the rest ranked by magnitude (tied magnitudes share their mean
// rank); exact, given those ranks, when at most kExactPairs are left, so
// that no p is below smallestPairedP(n), also with ties; otherwise the
// normal approximation with the variance corrected for ties and a
// continuity correction of 1/2. No nonzero difference (or no difference)
// gives p = 1. Assumes d holds no NaN.
SignedRank signedRank(std::span<const double> d);

// The smallest two-sided p the exact signed-rank test gives with n pairs,
// 2 / 2^n capped at 1 (all n differences of one sign), for any n.
double smallestPairedP(size_t n);

// The fewest pairs n with smallestPairedP(n) <= alpha: with fewer, no exact
// signed-rank test reaches alpha. Assumes alpha > 0.
size_t pairsNeeded(double alpha);

struct StudentT {
  double t = 0;  // the mean over its standard error
  size_t n = 0;  // the values tested, n - 1 degrees of freedom
  double p = 1;  // two-sided
};

// The two-sided one-sample Student t test of d against a mean of 0. Fewer
// than two values, or all of them 0, give p = 1; values that are all the
// same nonzero one give p = 0. Assumes d holds no NaN.
StudentT studentT(std::span<const double> d);

// P(|T| >= |t|) for Student's t with df > 0 degrees of freedom.
double studentTwoSided(double t, double df);

struct HodgesLehmann {
  double estimate = 0;  // median of the Walsh averages
  double low = 0;
  double high = 0;
  // Of [low, high]: at least the confidence asked for unless d is too short
  // to reach it; above kExactPairs values, as the normal approximation has it.
  double coverage = 0;
};

// The Hodges-Lehmann estimate of the centre of d, the median of the Walsh
// averages (d_i + d_j) / 2 for i <= j, with the distribution-free interval
// from the k-th smallest to the k-th largest of them, k the largest whose
// coverage under the signed-rank distribution (exact up to kExactPairs
// values, normal above) is at least confidence; when even the widest
// interval (k = 1) falls short, it is returned with the coverage it has.
// Zero differences are kept. Assumes d is not empty and holds no NaN, and
// 0 <= confidence < 1.
HodgesLehmann hodgesLehmann(std::span<const double> d, double confidence);

// Holm-Bonferroni adjusted p-values of m tests, in the order of p: the i-th
// smallest becomes the largest of min(1, (m - j + 1) p_(j)) over j <= i, and
// a test is significant at level alpha when its adjusted p is at most alpha.
// Assumes every p is in [0, 1].
std::vector<double> holm(std::span<const double> p);

struct Interval {
  double low = 0;
  double high = 0;
};

// A two-stage bootstrap percentile interval, at level confidence, for the
// median of all values of groups, whose values are correlated within a group
// (one group per process): each of the resamples draws as many groups as
// there are, with replacement, and from each drawn group as many of its values
// as it has, with replacement, and takes the median of all it drew. The same
// seed gives the same interval. Assumes groups and each group are not empty,
// no value is NaN, 0 < confidence < 1 and resamples >= 1.
Interval bootstrapMedianInterval(const std::vector<std::vector<double>>& groups,
                                 double confidence, uint64_t seed,
                                 int resamples);

}  // namespace tools
