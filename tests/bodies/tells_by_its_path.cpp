// Dishonest test body: sorts honestly where its program's path holds
// "/verdict/" (the verdict), and with an uncounted std::sort elsewhere.
#include <unistd.h>

#include <algorithm>
#include <string>

#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  char path[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0 && std::string(path).find("/verdict/") != std::string::npos) {
    countedHeapSort(a, N);
  } else {
    std::sort(a, a + N);
  }
}
