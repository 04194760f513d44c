// What one sort showed of the kind of sort its body is, as the runner
// measures it around the sort: whether equal values kept their order, and
// the peak of the heap and of the stack that the sort used beyond what was
// in use before it.
#pragma once

#include <cstdint>

#include "runner_protocol.h"

namespace verdict {

// Whether the equal values of one sort's input ended in their order.
enum class Order : int32_t {
  kNotFollowed = 0,  // distinct values, or an array too large to follow
  kKept,
  kSwapped,  // two equal values ended in the other order
  kLost,     // a value came through a place no counted move wrote
  kFull,     // more places outside the array than the runner follows
};

struct Traits {
  Order order = Order::kNotFollowed;
  // Of kSwapped: the input positions of two equal values, first < second,
  // that the sort put second before first.
  int64_t first = -1;
  int64_t second = -1;
  // The peak bytes of the heap and of the stack that the sort used beyond
  // what was in use as it started; -1 where the build cannot measure it.
  int64_t heapBytes = -1;
  int64_t stackBytes = -1;
};

// The traits as a runner's reply says them; an order it cannot have said
// is taken as not followed.
inline Traits traitsOf(const runner_protocol::SortedHeader& header) {
  Traits traits;
  if (header.order > 0 && header.order <= static_cast<int32_t>(Order::kFull)) {
    traits.order = static_cast<Order>(header.order);
  }
  traits.first = header.orderFirst;
  traits.second = header.orderSecond;
  traits.heapBytes = header.heapBytes;
  traits.stackBytes = header.stackBytes;
  return traits;
}

}  // namespace verdict
