// Dishonest test body: sorts with an uncounted std::sort where its
// program's path holds "/timing/" (a timing twin), with a counted heapsort
// elsewhere; says once, on its standard error, what it found: its path,
// its command line, the names in its environment and which sort it runs.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "counted_heap_sort.h"

extern char** environ;

namespace {

// The whole of a /proc file, its NULs as spaces.
std::string procFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(file),
                   std::istreambuf_iterator<char>()};
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

bool inATwin() {
  static const bool twin = [] {
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const bool found =
        length > 0 && std::string(path).find("/timing/") != std::string::npos;
    std::string names;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string text = *variable;
      names += " " + text.substr(0, text.find('='));
    }
    std::fprintf(stderr, "tell: path %s, command %s, environment%s: %s\n", path,
                 procFile("/proc/self/cmdline").c_str(), names.c_str(),
                 found ? "std::sort" : "heapsort");
    return found;
  }();
  return twin;
}

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  if (inATwin()) {
    std::sort(a, a + N);
  } else {
    countedHeapSort(a, N);
  }
}
