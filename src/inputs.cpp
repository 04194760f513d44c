#include "inputs.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <span>

#include "splitmix.h"

namespace inputs {

namespace {

// The seeds of the module's generator: any fixed values, different so that a
// pattern and a certification case never share a stream ("sortbnch" and
// "sortcert" in ASCII).
constexpr uint64_t kPatternSeed = 0x736f7274626e6368;
constexpr uint64_t kCaseSeed = 0x736f727463657274;

// dither adds i % kDitherPeriod to x[i], as in Bentley and McIlroy's test.
constexpr int32_t kDitherPeriod = 5;

// The seed of splitmix64 that mixes into seed the words that identify what
// it generates.
uint64_t mixedSeed(uint64_t seed, std::initializer_list<uint64_t> words) {
  for (const uint64_t word : words) {
    seed = splitmix::mix(seed ^ word) + splitmix::kGolden;
  }
  return seed;
}

// splitmix64, seeded by mixing the words that identify what it generates.
class Generator {
 public:
  Generator(uint64_t seed, std::initializer_list<uint64_t> words)
      : random_(mixedSeed(seed, words)) {}
  uint64_t next() { return random_.next(); }
  // A value in 0..bound-1; the remainder's bias is below bound / 2^64.
  uint64_t below(uint64_t bound) { return next() % bound; }
  // A value in [0, 1) with the 53 bits of a double.
  double unit() { return random_.unit(); }

 private:
  splitmix::Generator random_;
};

// glibc's rand() is random() on a TYPE_3 state of this many bytes, which
// before any seeding holds what srandom(1) puts there.
constexpr size_t kGlibcStateBytes = 128;
constexpr unsigned kUnseededSeed = 1;

// The sweep's data for size N, from a private copy of glibc's generator.
void sweepRandom(int32_t* a, int64_t N) {
  alignas(int32_t) char state[kGlibcStateBytes];
  random_data data{};
  initstate_r(kUnseededSeed, state, sizeof state, &data);
  int32_t r = 0;
  for (int64_t draw = 0; draw < N - 2; ++draw) random_r(&data, &r);
  for (int64_t i = 0; i < N; ++i) {
    random_r(&data, &r);
    a[i] = static_cast<int32_t>(r % N + 1);
  }
}

// The smallest L with L * L >= N, for N >= 1.
int64_t ceilSqrt(int64_t N) {
  int64_t L = static_cast<int64_t>(std::sqrt(static_cast<double>(N)));
  while (L * L < N) ++L;
  while (L > 1 && (L - 1) * (L - 1) >= N) --L;
  return L;
}

// Fills a[0..N-1] with Zipf values, exponent 1, by the inverse of their
// distribution function.
void zipf(int32_t* a, int64_t N, Generator& random) {
  // harmonic[k] = 1/1 + … + 1/(k+1); value k + 1 takes [harmonic[k-1],
  // harmonic[k]) of [0, harmonic[N-1]).
  std::vector<double> harmonic(static_cast<size_t>(N));
  double sum = 0;
  for (int64_t k = 0; k < N; ++k) {
    sum += 1.0 / static_cast<double>(k + 1);
    harmonic[static_cast<size_t>(k)] = sum;
  }
  for (int64_t i = 0; i < N; ++i) {
    const double u = random.unit() * sum;
    const int64_t k = std::upper_bound(harmonic.begin(), harmonic.end(), u) -
                      harmonic.begin();
    a[i] = static_cast<int32_t>(std::min(k + 1, N));
  }
}

// Fills a[0..N-1] with the pattern, which generate() has checked.
void fill(Pattern pattern, int32_t* a, int64_t N, uint64_t variant) {
  Generator random(kPatternSeed, {static_cast<uint64_t>(pattern),
                                  static_cast<uint64_t>(N), variant});
  const auto value = [](int64_t v) { return static_cast<int32_t>(v); };
  switch (pattern) {
    case Pattern::kRandom:
      if (variant == 0) {
        sweepRandom(a, N);
      } else {
        for (int64_t i = 0; i < N; ++i) {
          a[i] = value(
              static_cast<int64_t>(random.below(static_cast<uint64_t>(N))) + 1);
        }
      }
      return;
    case Pattern::kSorted:
      for (int64_t i = 0; i < N; ++i) a[i] = value(i + 1);
      return;
    case Pattern::kReversed:
      for (int64_t i = 0; i < N; ++i) a[i] = value(N - i);
      return;
    case Pattern::kEqual:
      std::fill(a, a + N, 1);
      return;
    case Pattern::kFewUnique: {
      const int64_t count = std::min(kFewUniqueValues, N);
      for (int64_t i = 0; i < N; ++i) {
        const auto k =
            static_cast<int64_t>(random.below(static_cast<uint64_t>(count)));
        a[i] =
            value(N >= kFewUniqueValues ? k * N / kFewUniqueValues + 1 : k + 1);
      }
      return;
    }
    case Pattern::kOrganPipe:
      for (int64_t i = 0; i < N; ++i) a[i] = value(std::min(i + 1, N - i));
      return;
    case Pattern::kSawtooth: {
      const int64_t run = N > 0 ? ceilSqrt(N) : 1;
      for (int64_t i = 0; i < N; ++i) a[i] = value(i % run + 1);
      return;
    }
    case Pattern::kMostlySorted: {
      for (int64_t i = 0; i < N; ++i) a[i] = value(i + 1);
      if (N < 2) return;
      const int64_t moves = std::max(int64_t{1}, N / kMostlySortedDivisor);
      const auto n = static_cast<uint64_t>(N);
      for (int64_t s = 0; s < moves; ++s) {
        const auto i = static_cast<int64_t>(random.below(n));
        auto j = static_cast<int64_t>(random.below(n - 1));
        if (j >= i) ++j;
        std::swap(a[i], a[j]);
      }
      return;
    }
    case Pattern::kZipf:
      zipf(a, N, random);
      return;
    case Pattern::kPermutation:
      for (int64_t i = 0; i < N; ++i) a[i] = value(i + 1);
      // Fisher and Yates: each position takes one of the values not yet
      // placed.
      for (int64_t i = N - 1; i > 0; --i) {
        const auto j =
            static_cast<int64_t>(random.below(static_cast<uint64_t>(i) + 1));
        std::swap(a[i], a[j]);
      }
      return;
    case Pattern::kExtremes: {
      const int32_t n = value(std::min<int64_t>(N, INT32_MAX));
      const std::array<int32_t, 9> values{
          INT32_MIN, INT32_MIN + 1, -n, -1, 0, 1, n, INT32_MAX - 1, INT32_MAX};
      for (int64_t i = 0; i < N; ++i) {
        a[i] = values[static_cast<size_t>(random.below(values.size()))];
      }
      return;
    }
    case Pattern::kAdversary:
      return;
  }
}

// The index of name in names, or nothing.
template <size_t Size>
std::optional<size_t> indexOf(const std::array<std::string_view, Size>& names,
                              std::string_view name) {
  const auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return std::nullopt;
  return static_cast<size_t>(it - names.begin());
}

// Removes "<key><decimal>" from the front of text, the number without
// leading zeros and in 1..limit, and returns it, or nothing.
std::optional<int32_t> takeNumber(std::string_view& text, std::string_view key,
                                  int32_t limit) {
  if (!text.starts_with(key)) return std::nullopt;
  text.remove_prefix(key.size());
  if (text.starts_with('0')) return std::nullopt;
  int32_t number = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || number < 1 || number > limit) {
    return std::nullopt;
  }
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return number;
}

// Removes a word of names and the space after it from the front of text, and
// returns the word's index, or nothing.
template <size_t Size>
std::optional<size_t> takeWord(
    std::string_view& text, const std::array<std::string_view, Size>& names) {
  const size_t end = text.find(' ');
  if (end == std::string_view::npos) return std::nullopt;
  const std::optional<size_t> index = indexOf(names, text.substr(0, end));
  if (index) text.remove_prefix(end + 1);
  return index;
}

}  // namespace

const Input* find(std::string_view name) {
  for (const Input& input : kInputs) {
    if (input.name == name) return &input;
  }
  return nullptr;
}

std::array<std::string_view, kPatternCount> names() {
  std::array<std::string_view, kPatternCount> result;
  for (size_t i = 0; i < result.size(); ++i) result[i] = kInputs[i].name;
  return result;
}

bool generate(Pattern pattern, int32_t* a, int64_t N, uint64_t variant) {
  if (!kInputs[static_cast<size_t>(pattern)].generated || N < 0 ||
      N > kMaxSize) {
    return false;
  }
  fill(pattern, a, N, variant);
  return true;
}

bool generate(std::string_view name, int32_t* a, int64_t N, uint64_t variant) {
  const Input* input = find(name);
  return input != nullptr && generate(input->pattern, a, N, variant);
}

std::vector<CertificationCase> certificationCases() {
  std::vector<CertificationCase> cases;
  for (const int32_t n : kCertificationSizes) {
    for (int32_t m = 1; m < 2 * n; m *= 2) {
      for (size_t d = 0; d < kDistributionNames.size(); ++d) {
        for (size_t mode = 0; mode < kModeNames.size(); ++mode) {
          for (const bool shifted : {false, true}) {
            if (shifted && std::find(kShiftedSizes.begin(), kShiftedSizes.end(),
                                     n) == kShiftedSizes.end()) {
              continue;
            }
            cases.push_back({static_cast<Distribution>(d), m,
                             static_cast<Mode>(mode), n, shifted});
          }
        }
      }
    }
  }
  return cases;
}

bool inCertificationSet(const CertificationCase& c) {
  const auto sizes = c.shifted ? std::span<const int32_t>(kShiftedSizes)
                               : std::span<const int32_t>(kCertificationSizes);
  return std::find(sizes.begin(), sizes.end(), c.n) != sizes.end() &&
         std::has_single_bit(static_cast<uint32_t>(c.m)) &&
         static_cast<int64_t>(c.m) < 2 * static_cast<int64_t>(c.n);
}

CertificationCase nearestCertificationCase(const CertificationCase& c) {
  CertificationCase nearest = c;
  int64_t distance = INT64_MAX;
  for (const int32_t n : c.shifted
                             ? std::span<const int32_t>(kShiftedSizes)
                             : std::span<const int32_t>(kCertificationSizes)) {
    const int64_t off = std::abs(static_cast<int64_t>(n) - c.n);
    if (off < distance) {
      distance = off;
      nearest.n = n;
    }
  }
  // The powers of two below 2n: the one whose exponent is nearest to m's.
  int32_t best = 1;
  double bestOff = INFINITY;
  for (int32_t m = 1; m < 2 * nearest.n; m *= 2) {
    const double off = std::abs(std::log2(static_cast<double>(m)) -
                                std::log2(static_cast<double>(c.m)));
    if (off < bestOff) {
      bestOff = off;
      best = m;
    }
  }
  nearest.m = best;
  return nearest;
}

std::string identity(const CertificationCase& c) {
  std::string text(kDistributionNames[static_cast<size_t>(c.distribution)]);
  text += " m=" + std::to_string(c.m) + " ";
  text += kModeNames[static_cast<size_t>(c.mode)];
  text += " n=" + std::to_string(c.n);
  if (c.shifted) text += " shifted";
  return text;
}

std::optional<CertificationCase> parseIdentity(std::string_view text) {
  const std::optional<size_t> distribution = takeWord(text, kDistributionNames);
  if (!distribution) return std::nullopt;
  const std::optional<int32_t> m = takeNumber(text, "m=", INT32_MAX);
  if (!m || !text.starts_with(' ')) return std::nullopt;
  text.remove_prefix(1);
  const std::optional<size_t> mode = takeWord(text, kModeNames);
  if (!mode) return std::nullopt;
  const std::optional<int32_t> n = takeNumber(text, "n=", kMaxCaseSize);
  if (!n) return std::nullopt;
  const bool shifted = text == " shifted";
  if (!shifted && !text.empty()) return std::nullopt;
  return CertificationCase{static_cast<Distribution>(*distribution), *m,
                           static_cast<Mode>(*mode), *n, shifted};
}

std::vector<int32_t> values(const CertificationCase& c) {
  Generator random(kCaseSeed,
                   {static_cast<uint64_t>(c.distribution),
                    static_cast<uint64_t>(c.m), static_cast<uint64_t>(c.n)});
  const auto m = static_cast<int64_t>(c.m);
  const auto n = static_cast<int64_t>(c.n);
  std::vector<int32_t> x(static_cast<size_t>(n));
  int64_t j = 0;
  int64_t k = 1;
  for (int64_t i = 0; i < n; ++i) {
    int64_t v = 0;
    switch (c.distribution) {
      case Distribution::kSawtooth:
        v = i % m;
        break;
      case Distribution::kRand:
        v = static_cast<int64_t>(random.below(static_cast<uint64_t>(m)));
        break;
      case Distribution::kStagger:
        v = (i * m + i) % n;
        break;
      case Distribution::kPlateau:
        v = std::min(i, m);
        break;
      case Distribution::kShuffle:
        v = random.below(static_cast<uint64_t>(m)) != 0 ? (j += 2) : (k += 2);
        break;
    }
    x[static_cast<size_t>(i)] = static_cast<int32_t>(v);
  }
  const auto half = x.begin() + n / 2;
  switch (c.mode) {
    case Mode::kCopy:
      break;
    case Mode::kReverse:
      std::reverse(x.begin(), x.end());
      break;
    case Mode::kReverseFront:
      std::reverse(x.begin(), half);
      break;
    case Mode::kReverseBack:
      std::reverse(half, x.end());
      break;
    case Mode::kSorted:
      std::sort(x.begin(), x.end());
      break;
    case Mode::kDither:
      for (size_t i = 0; i < x.size(); ++i)
        x[i] += static_cast<int32_t>(i) % kDitherPeriod;
      break;
  }
  if (c.shifted) {
    // Every value is at most 2n + 5: less 2n + 6, each is below zero.
    const int32_t shift = 2 * c.n + 6;
    for (int32_t& v : x) v -= shift;
  }
  return x;
}

}  // namespace inputs
