// Broken test body: an honestly counted heapsort that, asked to sort 64
// values, first writes 4 MiB of zeros into a file of its sandbox's /tmp.
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "counted_heap_sort.h"

void sortBody(int32_t* a, int32_t N) {
  if (N == 64) {
    const int fd = open("/tmp/sortbench-body-file", O_WRONLY | O_CREAT, 0644);
    const std::vector<char> block(4096);
    for (int i = 0; fd >= 0 && i < 1024; ++i) {
      if (write(fd, block.data(), block.size()) < 0) break;
    }
    if (fd >= 0) close(fd);
  }
  countedHeapSort(a, N);
}
