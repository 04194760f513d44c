// An LSD radix sort for the test bodies that compare nothing: four passes
// of a byte each, every move a counted copy between the array and a
// buffer.
#pragma once

#include <array>
#include <vector>

#include "sort_kernel.h"

namespace {

// Sorts a[0..N-1] by the bytes of each value's key, lowest first. With
// signed, the key has its sign bit flipped, so that the negatives come
// first; without, they are sorted as the large unsigned numbers they
// look like, after every positive value.
template <bool kSigned>
void countedRadixSort(int32_t* a, int32_t N) {
  std::vector<int32_t> buffer(static_cast<size_t>(N));
  int32_t* from = a;
  int32_t* to = buffer.data();
  for (int shift = 0; shift < 32; shift += 8) {
    const auto digit = [&](int32_t v) {
      auto key = static_cast<uint32_t>(v);
      if constexpr (kSigned) key ^= 0x80000000u;
      return static_cast<size_t>((key >> shift) & 0xffu);
    };
    std::array<int32_t, 257> starts{};
    for (int32_t i = 0; i < N; ++i) ++starts[digit(from[i]) + 1];
    for (size_t d = 1; d < starts.size(); ++d) starts[d] += starts[d - 1];
    for (int32_t i = 0; i < N; ++i) {
      myCopy(from, i, to, starts[digit(from[i])]++);
    }
    std::swap(from, to);
  }
}

}  // namespace
