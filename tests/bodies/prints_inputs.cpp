// Test body: an honest heapsort that first writes a hash of the array it
// was given and its size, one line per sort, so that a test can see which
// arrays it sorted.
#include <cstdio>

#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  // FNV-1a over the values' bytes.
  uint64_t hash = 0xcbf29ce484222325;
  for (int32_t i = 0; i < N; ++i) {
    const auto v = static_cast<uint32_t>(a[i]);
    for (int shift = 0; shift < 32; shift += 8) {
      hash = (hash ^ ((v >> shift) & 0xff)) * 0x100000001b3;
    }
  }
  std::printf("N = %d: %016llx\n", N, static_cast<unsigned long long>(hash));
  countedHeapSort(a, N);
}
