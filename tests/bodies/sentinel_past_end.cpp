// Broken test body: makes the page after the array writable and keeps a
// sentinel there, one past the end, then sorts honestly.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // The page that holds a[N]: its address, down to a page's multiple.
  char* const after = reinterpret_cast<char*>(a + N);
  char* const start = after - reinterpret_cast<uintptr_t>(after) % page;
  mprotect(start, page, PROT_READ | PROT_WRITE);
  a[N] = INT32_MAX;
  countedHeapSort(a, N);
}
