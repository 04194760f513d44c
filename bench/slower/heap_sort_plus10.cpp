// examples/heap_sort.cpp with about 10% more work.
constexpr int kExtraPerStep = 3;

#include "heap_sort_plus.h"
