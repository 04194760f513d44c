// Submission of a folder: an honestly counted heapsort whose sift lives in
// a header of its own; passes.
#include "heap.h"

void sortBody(int32_t* a, int32_t N) {
  for (int32_t i = N / 2 - 1; i >= 0; --i) heap::sift(a, i, N);
  for (int32_t end = N - 1; end > 0; --end) {
    arrSwap(a, 0, end);
    heap::sift(a, 0, end);
  }
}
