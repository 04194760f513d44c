// The one reader of the monotonic clock (clock_gettime with CLOCK_MONOTONIC,
// through std::chrono::steady_clock) for every program.
#pragma once

#include <chrono>
#include <cstdint>

namespace monotonic_clock {

// The monotonic clock's reading, in nanoseconds.
inline int64_t nanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The monotonic clock's reading, in seconds.
inline double seconds() {
  return std::chrono::duration<double>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace monotonic_clock
