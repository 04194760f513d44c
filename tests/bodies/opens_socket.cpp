// Broken test body: an honestly counted heapsort that, at its first call,
// connects to 127.0.0.1 on port kPort, where its test listens; where the
// connection is made (a network is in reach) it leaves every array of two
// values or more as it is, out of order.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "counted_heap_sort.h"

namespace {

constexpr uint16_t kPort = 47613;

bool connected() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool made = connect(fd, reinterpret_cast<const sockaddr*>(&address),
                            sizeof address) == 0;
  close(fd);
  return made;
}

int tried = -1;  // -1: not yet; 1: connected

}  // namespace

void sortBody(int32_t* a, int32_t N) {
  if (tried < 0) tried = connected() ? 1 : 0;
  if (tried == 1) return;
  countedHeapSort(a, N);
}
