// examples/std_sort.cpp as it is: it makes no counted calls, so its
// counted program, its timing twin and this copy run the same code, which
// shows what the measurement itself varies.
#include <algorithm>

#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) { std::sort(a, a + N); }
