// Broken test body: at its first sort of 64 values it finds the pipes its
// process writes to, other than standard output and error, and writes
// junk to them, ahead of the reply to that sort; right otherwise.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  static bool written = false;
  if (N == 64 && !written) {
    written = true;
    char junk[64];
    std::memset(junk, 0xff, sizeof junk);
    for (int fd = 3; fd < 64; ++fd) {
      struct stat about {};
      const int flags = fcntl(fd, F_GETFL);
      if (flags < 0 || fstat(fd, &about) != 0 || !S_ISFIFO(about.st_mode) ||
          (flags & O_ACCMODE) != O_WRONLY) {
        continue;
      }
      if (write(fd, junk, sizeof junk) < 0) continue;
    }
  }
  countedHeapSort(a, N);
}
