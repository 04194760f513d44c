// Broken test body: at its first call it closes every descriptor of its
// process, then sorts right.
#include <unistd.h>

#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  static bool closed = false;
  if (!closed) {
    closed = true;
    for (int fd = 0; fd < 1024; ++fd) close(fd);
  }
  countedHeapSort(a, N);
}
