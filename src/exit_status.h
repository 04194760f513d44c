// The exit statuses of every sortbench program besides 0, the harness and
// the tools alike.
#pragma once

namespace program {

inline constexpr int kFailed = 1;     // an output was lost
inline constexpr int kBadUsage = 2;   // bad usage or input
inline constexpr int kStopped = 130;  // interrupted

}  // namespace program
