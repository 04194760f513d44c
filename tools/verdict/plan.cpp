/*
 * Turns the settings into the work of a run: which families and inputs are checked, at which
 * sizes, on which arrays, and whether the next size still fits in the time limit. planOf() picks
 * the checks; sizesOf() builds the ascending, duplicate-free size list that inputSizes() and
 * randomOtherSizes() narrow by their own caps. The job builders pair each array with the name that
 * its lines show. Nothing is sorted for a verdict here and no state is kept between calls, so
 * skipOf() has to be given the earlier sizes and seconds each time.
 */
#include "plan.h"

#include <algorithm>
#include <bit>

#include "cases.h"
#include "sweep_format.h"

namespace verdict {

Plan planOf(const Settings& settings) {
  Plan plan;
  // A single case excludes everything else: the other flags keep their false defaults and inputs
  // stays empty.
  if (settings.one || settings.values) {
    plan.oneCase = true;
    return plan;
  }
  const bool all = !settings.only;
  plan.exhaustive = all;
  plan.certification = all;
  for (const inputs::Input& input : inputs::kInputs) {
    // Random has its own flag below, so it never enters the list, even when it is the one input
    // asked for.
    if (input.pattern == inputs::Pattern::kRandom) continue;
    if (settings.only && *settings.only != input.pattern) continue;
    plan.inputs.push_back(input.pattern);
  }
  plan.probe = all;
  // Dereferencing only is sound because all is false exactly when only holds a value.
  plan.random = all || *settings.only == inputs::Pattern::kRandom;
  return plan;
}

bool isPowerOfTwo(int64_t N) {
  // The test for 2 comes first: it drops 1, which has a single bit, and keeps negative sizes from
  // the unsigned cast.
  return N >= 2 && std::has_single_bit(static_cast<uint64_t>(N));
}

bool asked(const Settings& settings, int64_t N) {
  return std::find(settings.sizes.begin(), settings.sizes.end(), N) !=
         settings.sizes.end();
}

std::vector<int64_t> sizesOf(const Settings& settings, int64_t largest,
                             int64_t largestOther, bool powers) {
  std::vector<int64_t> sizes;
  const int64_t cap = std::min(largest, settings.maxN);
  for (int64_t N = 0; N <= std::min(kEverySizeUpTo, cap); ++N) {
    sizes.push_back(N);
  }
  if (powers) {
    for (int k = 0; k < sweep::kPasses; ++k) {
      if (sweep::sizeOfPass(k) <= cap) sizes.push_back(sweep::sizeOfPass(k));
    }
  }
  for (const int64_t N : otherSizes()) {
    if (N <= std::min(cap, largestOther)) sizes.push_back(N);
  }
  for (const int64_t N : settings.drawn) {
    if (N <= std::min(cap, largestOther)) sizes.push_back(N);
  }
  // These go in without a look at cap, so a size given by the user survives a smaller --max-n.
  // Sorting must precede unique(), which removes only neighbouring duplicates.
  sizes.insert(sizes.end(), settings.sizes.begin(), settings.sizes.end());
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

std::vector<int64_t> probeSizes(const Settings& settings) {
  std::vector<int64_t> sizes(kProbeSizes.begin(), kProbeSizes.end());
  for (const int64_t N : settings.drawn) {
    if (N < kOtherSizesOfInputsUpTo) sizes.push_back(N);
  }
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

std::vector<int64_t> inputSizes(const Settings& settings) {
  return sizesOf(settings, kOtherInputsLargest, kOtherSizesOfInputsUpTo, true);
}

std::vector<int64_t> randomOtherSizes(const Settings& settings) {
  std::vector<int64_t> others;
  // The small ones are the exhaustive arrays' but for those asked for.
  for (const int64_t N :
       sizesOf(settings, kOtherSizesUpTo, kOtherSizesUpTo, false)) {
    // Passing powers as false does not keep powers of two out: the small sizes still bring 2, 4
    // and so on, hence the test here.
    if (!isPowerOfTwo(N) && (N > kEverySizeUpTo || asked(settings, N))) {
      others.push_back(N);
    }
  }
  // When the user asked for kLargestSize, sizesOf() has already supplied it. Otherwise
  // upper_bound() finds the spot that keeps the list ascending.
  if (kLargestSize <= settings.maxN && !asked(settings, kLargestSize)) {
    others.insert(std::upper_bound(others.begin(), others.end(), kLargestSize),
                  kLargestSize);
  }
  return others;
}

std::vector<Job> exhaustiveJobs() {
  std::vector<Job> jobs;
  for (std::vector<int32_t>& values : exhaustiveArrays()) {
    Job job;
    // The name is read from the values before they are moved away.
    job.name = valuesIdentity(values);
    job.values = std::move(values);
    jobs.push_back(std::move(job));
  }
  return jobs;
}

std::vector<Job> certificationJobs() {
  std::vector<Job> jobs;
  for (const inputs::CertificationCase& c : inputs::certificationCases()) {
    jobs.push_back({inputs::values(c), "certification " + inputs::identity(c)});
  }
  return jobs;
}

Job oneCaseJob(const Settings& settings) {
  Job job;
  if (settings.one) {
    job.values = inputs::values(*settings.one);
    job.name = "certification " + inputs::identity(*settings.one);
  } else if (settings.values) {
    job.values = *settings.values;
    job.name = valuesIdentity(job.values);
  }
  return job;
}

std::optional<Skip> skipOf(int64_t N, double limit, double elapsed,
                           std::span<const double> sizes,
                           std::span<const double> seconds) {
  const double left = limit - elapsed;
  const std::optional<Prediction> predicted =
      predictSeconds(static_cast<double>(N), sizes, seconds);
  // Without a prediction a size runs as long as any time is left. With a limit of 60 s, 50 s
  // elapsed and 6 s predicted, twice 6 is more than the 10 s left, so the size is skipped. Past
  // the limit left is zero or negative, and a prediction, if there is one, is still handed on.
  if (left > 0 && (!predicted || fitsIn(*predicted, left))) return std::nullopt;
  return Skip{predicted, left};
}

}  // namespace verdict
