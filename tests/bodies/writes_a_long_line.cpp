// Test body: an honest heapsort that, at its first sort of 2 values,
// writes a line of 3,000,000 characters, and at its first of 3 values
// starts one that it never ends.
#include <cstdio>
#include <string>

#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  static bool longWritten = false;
  static bool openWritten = false;
  if (N == 2 && !longWritten) {
    longWritten = true;
    const std::string line(3'000'000, 'x');
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
  if (N == 3 && !openWritten) {
    openWritten = true;
    const std::string open(1'000'000, 'y');
    std::fwrite(open.data(), 1, open.size(), stderr);
  }
  countedHeapSort(a, N);
}
