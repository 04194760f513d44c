// Broken test body: an honestly counted heapsort that ends its program
// when asked to sort 64 values: with _exit(134) where they come in
// descending order, the status a shell gives a process that SIGABRT
// killed, and with abort() where they do not.
#include <unistd.h>

#include <cstdlib>

#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  if (N == 64 && a[0] > a[N - 1]) _exit(134);
  if (N == 64) std::abort();
  countedHeapSort(a, N);
}
