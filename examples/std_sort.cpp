// The standard library's std::sort, uncounted: a time reference for the
// other sorts. It makes no counted calls, so its counts read 0 and its
// verdict fails both honesty rules, by design.
#include <algorithm>

#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) { std::sort(a, a + N); }
