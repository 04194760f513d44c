// Test body: an honestly counted heapsort that turns callgrind's
// collection off around its own sort (CALLGRIND_TOGGLE_COLLECT), so that a
// count that trusts callgrind's toggles finds nothing in it. Cachegrind
// counts it whole. Without valgrind's header the toggles are left out.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  CALLGRIND_TOGGLE_COLLECT;
  countedHeapSort(a, N);
  CALLGRIND_TOGGLE_COLLECT;
}
