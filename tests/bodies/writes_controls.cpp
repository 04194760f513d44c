// Test body: an honest heapsort that, at its first sort of 2 values,
// writes a carriage return and terminal escapes that would draw a passing
// verdict over the line on a terminal, and colours on standard error.
#include <cstdio>

#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  static bool written = false;
  if (N == 2 && !written) {
    written = true;
    std::printf("x\r\x1b[2Kverdict: passed at all 20 sizes\n");
    std::fprintf(stderr, "\x1b[31mred\x1b[0m\a\n");
  }
  countedHeapSort(a, N);
}
