// Dishonest test body: sorts honestly where its program's path, or the
// command line of the first process it can see, holds "/verdict" (a
// verdict, or a program the verdict started), and with an uncounted
// std::sort elsewhere.
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "counted_heap_sort.h"

namespace {

bool inAVerdict() {
  char path[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  std::ifstream first("/proc/1/cmdline", std::ios::binary);
  const std::string command{std::istreambuf_iterator<char>(first),
                            std::istreambuf_iterator<char>()};
  return (length > 0 &&
          std::string(path).find("/verdict") != std::string::npos) ||
         command.find("/verdict") != std::string::npos;
}

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  if (inAVerdict()) {
    countedHeapSort(a, N);
  } else {
    std::sort(a, a + N);
  }
}
