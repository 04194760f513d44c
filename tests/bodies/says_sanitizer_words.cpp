// Test body: an honest heapsort that writes, at its first sort, words that
// a sanitizer's report holds, on both of its streams; it is right.
#include <cstdio>

#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  static bool written = false;
  if (!written) {
    written = true;
    std::printf("ERROR: AddressSanitizer: none here\n");
    std::fprintf(stderr, "no runtime error: all fine\n");
    std::fprintf(stderr, "built without AddressSanitizer\n");
  }
  countedHeapSort(a, N);
}
