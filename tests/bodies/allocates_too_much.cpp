// Broken test body: an honestly counted heapsort that, asked to sort 64
// values, first asks for a buffer of 1 GiB, which it never touches (so
// that, were the memory limit gone, the machine would not feel it).
#include <cstddef>

#include "counted_heap_sort.h"

namespace {

int32_t* volatile kept = nullptr;

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  if (N == 64) {
    kept = new int32_t[size_t{1} << 28];
    delete[] kept;
  }
  countedHeapSort(a, N);
}
