/*
 * Generates fixed sets of test sizes and arrays, the same on every run, and converts an array to
 * and from the text that names it. The sizes come from powers of two and a seeded draw of primes;
 * the arrays are enumerated in full, with two functions that give their numbers by arithmetic
 * instead of building them. parseValues() reads back what valuesIdentity() writes, so the two must
 * change together.
 */
#include "cases.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <numeric>

#include "splitmix.h"

namespace verdict {

namespace {

// How many primes otherSizes() draws, up to where (the 2^k ± 1 go further,
// to kOtherSizesUpTo), and the seed it draws them from ("sizes").
constexpr int kPrimes = 80;
constexpr int64_t kPrimesUpTo = int64_t{1} << 16;
constexpr uint64_t kSizeSeed = 0x73697a6573;

bool isPrime(int64_t n) {
  if (n < 2) return false;
  for (int64_t d = 2; d * d <= n; ++d) {
    if (n % d == 0) return false;
  }
  return true;
}

// The number at the start of text, which it removes, and the separator
// after it.
template <typename Number>
std::optional<Number> takeNumber(std::string_view& text) {
  while (text.starts_with(' ')) text.remove_prefix(1);
  Number value = 0;
  // from_chars takes a minus sign but no plus sign, and refuses a number that Number cannot hold,
  // so an overflow gives none instead of a wrapped value.
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return std::nullopt;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return value;
}

}  // namespace

std::vector<int64_t> otherSizes() {
  std::vector<int64_t> sizes;
  for (int64_t power = 4; power <= kOtherSizesUpTo; power *= 2) {
    for (const int64_t size : {power - 1, power + 1}) {
      // The first pair kept is 63 and 65, as 31 and 33 are within kEverySizeUpTo; of the last pair
      // 131071 stays and 131073 is dropped.
      if (size > kEverySizeUpTo && size <= kOtherSizesUpTo) {
        sizes.push_back(size);
      }
    }
  }
  splitmix::Generator random(kSizeSeed);
  const double low = std::log(static_cast<double>(kEverySizeUpTo + 1));
  const double high = std::log(static_cast<double>(kPrimesUpTo));
  for (int i = 0; i < kPrimes; ++i) {
    const double unit = random.unit();
    // The cube of the draw: more of the small sizes, where a sort's
    // special cases and cutoffs lie, and fewer of the large ones.
    auto size =
        static_cast<int64_t>(std::exp(low + unit * unit * unit * (high - low)));
    // Stepping past sizes already listed keeps each one single. The walk may pass kPrimesUpTo:
    // from 65522 the next prime, 65537, is there as 2^16 + 1, so it ends at 65539.
    while (!isPrime(size) ||
           std::find(sizes.begin(), sizes.end(), size) != sizes.end()) {
      ++size;
    }
    if (size <= kOtherSizesUpTo) sizes.push_back(size);
  }
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

std::vector<std::vector<int32_t>> exhaustiveArrays() {
  std::vector<std::vector<int32_t>> arrays;
  for (int32_t n = 0; n <= kPermutationsUpTo; ++n) {
    std::vector<int32_t> values(static_cast<size_t>(n));
    std::iota(values.begin(), values.end(), 1);
    // next_permutation returns false after the last order, so the values must start ascending. The
    // do loop lets n = 0 add its one empty array.
    do {
      arrays.push_back(values);
    } while (std::next_permutation(values.begin(), values.end()));
  }
  for (int32_t n = 0; n <= kZeroOneUpTo; ++n) {
    for (uint32_t bits = 0; bits < (uint32_t{1} << n); ++bits) {
      std::vector<int32_t> values(static_cast<size_t>(n));
      for (int32_t i = 0; i < n; ++i) {
        // Bit i is value i, so n = 3 with bits = 6 gives 0, 1, 1.
        values[static_cast<size_t>(i)] = static_cast<int32_t>((bits >> i) & 1);
      }
      arrays.push_back(values);
    }
  }
  return arrays;
}

// Sums 0! to 8!, which is 46234, with the empty permutation as one.
int64_t exhaustivePermutations() {
  int64_t count = 0;
  int64_t factorial = 1;
  for (int32_t n = 0; n <= kPermutationsUpTo; ++n) {
    if (n > 0) factorial *= n;
    count += factorial;
  }
  return count;
}

// The sum of 2^n for n = 0 to 12 is 2^13 - 1 = 8191.
int64_t exhaustiveZeroOnes() { return (int64_t{1} << (kZeroOneUpTo + 1)) - 1; }

std::string valuesIdentity(std::span<const int32_t> values) {
  std::string text = "values";
  for (size_t i = 0; i < values.size(); ++i) {
    text += (i == 0 ? " " : ", ") + std::to_string(values[i]);
  }
  return text;
}

std::optional<std::vector<int32_t>> parseValues(std::string_view identity) {
  constexpr std::string_view kStart = "values";
  if (!identity.starts_with(kStart)) return std::nullopt;
  identity.remove_prefix(kStart.size());
  std::vector<int32_t> values;
  if (identity.empty()) return values;
  if (!identity.starts_with(' ')) return std::nullopt;
  for (;;) {
    const std::optional<int32_t> value = takeNumber<int32_t>(identity);
    // Tested after a number is read, so exactly kLongestValues values pass and one more is
    // refused. A trailing comma fails here too, as no number follows it.
    if (!value || values.size() == kLongestValues) return std::nullopt;
    values.push_back(*value);
    if (identity.empty()) return values;
    if (!identity.starts_with(',')) return std::nullopt;
    identity.remove_prefix(1);
  }
}

}  // namespace verdict
