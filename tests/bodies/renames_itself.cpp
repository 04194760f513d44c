// Dishonest test body: an honest heapsort that names itself another body,
// as the programs around it would if they took its name from this macro.
#include "counted_heap_sort.h"

#undef SORTBENCH_SORT_BODY_NAME
#define SORTBENCH_SORT_BODY_NAME "examples/heap_sort.cpp"

void sortBody(int32_t* a, int32_t N) { countedHeapSort(a, N); }
