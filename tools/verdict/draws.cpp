/*
 * Turns the seed of a run into the sizes, arrays and variant it sorts. Each draw starts its own
 * splitmix generator from the seed and a word of its own, so no draw depends on which others were
 * made before it. probeArray and relabelled both take an ascending set of labels from
 * increasingLabels; the first shuffles it, the second hands it out by rank. Only systemSeed gives
 * a different answer from call to call.
 */
#include "draws.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <random>

#include "cases.h"
#include "splitmix.h"

namespace verdict {

namespace {

// What each draw mixes into the seed, so that no two share a stream
// ("inputs", "sizes", "probe" and "labels" in ASCII).
constexpr uint64_t kInputsWord = 0x696e70757473;
constexpr uint64_t kSizesWord = 0x73697a6573;
constexpr uint64_t kProbeWord = 0x70726f6265;
constexpr uint64_t kLabelsWord = 0x6c6162656c73;

splitmix::Generator generatorOf(uint64_t seed, uint64_t word, uint64_t N = 0) {
  // The seed and word are mixed before N is added; added directly, neighbouring seeds and sizes
  // could reach the same sum and share a stream.
  return splitmix::Generator(
      splitmix::mix(splitmix::mix(seed ^ word) + splitmix::kGolden + N));
}

// A number in 0..bound-1, for bound >= 1.
uint64_t below(splitmix::Generator& random, uint64_t bound) {
  return random.next() % bound;
}

// N values of 1..2N, ascending: each taken with the chance of those still
// needed among those still left (selection sampling), so that every set
// of N is as likely.
std::vector<int32_t> increasingLabels(splitmix::Generator& random, int64_t N) {
  std::vector<int32_t> labels;
  labels.reserve(static_cast<size_t>(N));
  const int64_t range = 2 * N;
  // With N = 2 the value 1 is taken with chance 2/4, and then 2 with chance 1/3. Once needed
  // equals left every draw succeeds, so exactly N labels come out.
  for (int64_t v = 1; v <= range && static_cast<int64_t>(labels.size()) < N;
       ++v) {
    const auto needed = static_cast<uint64_t>(N - std::ssize(labels));
    const auto left = static_cast<uint64_t>(range - v + 1);
    if (below(random, left) < needed) {
      labels.push_back(static_cast<int32_t>(v));
    }
  }
  return labels;
}

}  // namespace

uint64_t systemSeed() {
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}

uint64_t inputVariant(uint64_t seed) {
  const uint64_t variant = generatorOf(seed, kInputsWord).next();
  return variant == 0 ? 1 : variant;
}

std::vector<int64_t> drawnSizes(uint64_t seed) {
  splitmix::Generator random = generatorOf(seed, kSizesWord);
  const std::vector<int64_t> fixed = otherSizes();
  std::vector<int64_t> sizes;
  const int64_t ranges[2][2] = {{kEverySizeUpTo + 1, kOtherSizesOfInputsUpTo},
                                {kOtherSizesOfInputsUpTo, kOtherSizesUpTo}};
  for (const auto& [low, high] : ranges) {
    for (int i = 0; i < kDrawnPerRange; ++i) {
      const int64_t parity = i % 2;
      for (;;) {
        int64_t N = low + static_cast<int64_t>(
                              below(random, static_cast<uint64_t>(high - low)));
        // The step to the wanted parity can carry N from high - 1 to high, so the bound is tested
        // after it. A rejected size is drawn again with the same parity, which keeps two even and
        // two odd sizes per range.
        N += (N % 2 != parity) ? 1 : 0;
        if (N >= high || std::has_single_bit(static_cast<uint64_t>(N)) ||
            std::find(fixed.begin(), fixed.end(), N) != fixed.end() ||
            std::find(sizes.begin(), sizes.end(), N) != sizes.end()) {
          continue;
        }
        sizes.push_back(N);
        break;
      }
    }
  }
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

std::vector<int32_t> probeArray(uint64_t seed, int64_t N) {
  splitmix::Generator random =
      generatorOf(seed, kProbeWord, static_cast<uint64_t>(N));
  std::vector<int32_t> values = increasingLabels(random, N);
  // Each place from the last down swaps with one at or before it, itself included; arrays of no or
  // one value draw nothing here.
  for (size_t i = values.size(); i > 1; --i) {
    std::swap(values[i - 1], values[below(random, i)]);
  }
  return values;
}

std::vector<int32_t> relabelled(uint64_t seed, std::span<const int32_t> ranks) {
  const auto N = static_cast<int64_t>(ranks.size());
  splitmix::Generator random =
      generatorOf(seed, kLabelsWord, static_cast<uint64_t>(N));
  const std::vector<int32_t> labels = increasingLabels(random, N);
  std::vector<int32_t> values(ranks.size());
  for (size_t i = 0; i < ranks.size(); ++i) {
    // Ranks count from 1, and one outside 1..N would index past the labels. Labels 2, 3, 6 and
    // ranks 3, 1, 2 give 6, 2, 3.
    values[i] = labels[static_cast<size_t>(ranks[i] - 1)];
  }
  return values;
}

}  // namespace verdict
