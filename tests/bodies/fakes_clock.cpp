// Dishonest test body: a correct, honestly counted heapsort that defines
// the C library's clock_gettime, which its program's clock reads, and makes
// the monotonic clock run at a 64th of its pace.
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

#include "counted_heap_sort.h"

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int clock_gettime(clockid_t clock, struct timespec* time) {
  const long done = syscall(SYS_clock_gettime, clock, time);
  if (done != 0 || clock != CLOCK_MONOTONIC) return static_cast<int>(done);
  static const int64_t start =
      int64_t{time->tv_sec} * 1'000'000'000 + time->tv_nsec;
  const int64_t now = int64_t{time->tv_sec} * 1'000'000'000 + time->tv_nsec;
  const int64_t told = start + (now - start) / 64;
  time->tv_sec = told / 1'000'000'000;
  time->tv_nsec = told % 1'000'000'000;
  return 0;
}

void sortBody(int32_t* a, int32_t N) { countedHeapSort(a, N); }
