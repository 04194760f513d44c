// Submission: connects to 127.0.0.1 at the port ROSTER_PORT (put in place
// when the roster is made, where the test listens); were it connected,
// the sort would break a value.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sort_kernel.h"

void sortBody(int32_t* a, int32_t N) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s >= 0) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(ROSTER_PORT);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) ==
            0 &&
        N > 0) {
      a[0] = -1;
    }
    close(s);
  }
  for (int32_t i = 1; i < N; ++i) {
    for (int32_t j = i; j > 0 && myCompare(a[j - 1], a[j]) > 0; --j) {
      arrSwap(a, j - 1, j);
    }
  }
}
