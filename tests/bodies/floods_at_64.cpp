// Broken test body: at its first sort of 64 values it writes to standard
// output without end and without a line feed; right otherwise.
#include <cstdio>
#include <cstring>

#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  if (N == 64) {
    static char block[1 << 16];
    std::memset(block, 'y', sizeof block);
    for (;;) std::fwrite(block, 1, sizeof block, stdout);
  }
  countedHeapSort(a, N);
}
