// The data of one pass of the sweep: generation and the checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The value in 1..N that the rand() draw r gives a pass of size N: the
// remainder taken on 64-bit values, plus one.
inline int32_t valueOfDraw(int r, int64_t N) {
  return static_cast<int32_t>(static_cast<int64_t>(r) % N + 1);
}

// Fills a[0..N-1] with values in 1..N, one rand() draw each, and returns
// their sum modulo 2^32. Kept out of line: the loop is then the same code
// wherever it is used, not shaped by the registers its caller needs.
[[gnu::noinline]] inline uint32_t generateValues(int32_t* a, int64_t N) {
  uint32_t sum = 0;
  for (int64_t i = 0; i < N; ++i) {
    a[i] = valueOfDraw(std::rand(), N);
    sum += static_cast<uint32_t>(a[i]);
  }
  return sum;
}

// Returns the sum of a[0..N-1] modulo 2^32.
inline uint32_t wrappedSum(const int32_t* a, int64_t N) {
  uint32_t sum = 0;
  for (int64_t i = 0; i < N; ++i) sum += static_cast<uint32_t>(a[i]);
  return sum;
}
