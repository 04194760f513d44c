// examples/heap_sort.cpp with about 3% more work.
constexpr int kExtraPerStep = 1;

#include "heap_sort_plus.h"
