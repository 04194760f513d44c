// How the timing twin talks to its runner, the program that holds the
// body and its uncounted primitives and nothing that judges it, stated
// once for both sides. The runner is started as every body's runner is
// (runner_protocol.h: the same path, arguments, environment and
// descriptors); kProgress is a memory file of kSharedBytes, shared, whose
// first kValuesOffset bytes hold a Progress and the rest the values of a
// batch.
//
// A request is a TwinRequest, answered by a TwinReply:
//   kResolution  the clock's resolution in the runner (nanoseconds);
//   kLoad        copy count arrays of n values from the shared values into
//                the runner's own, outside any clock;
//   kSort        sort the arrays loaded, in order, between two readings of
//                the clock, and say the nanoseconds between them (with
//                kNoSorts, sort none of them: the runner's work outside
//                its clock alone);
//   kStore       copy the sorted arrays back into the shared values;
//   kCount       (under cachegrind) sort count arrays of n values in the
//                shared values in place, with the body or, with kEmptySorts,
//                with an empty sort, and nothing else;
//   kAdversary   write the adversary's input of n values against the body
//                into the shared values.
// The runner ends when the requests pipe closes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace twin_protocol {

inline constexpr uint32_t kResolution = 1;
inline constexpr uint32_t kLoad = 2;
inline constexpr uint32_t kSort = 3;
inline constexpr uint32_t kStore = 4;
inline constexpr uint32_t kCount = 5;
inline constexpr uint32_t kAdversary = 6;
// kCount's flag: the empty sort in place of the body's.
inline constexpr uint32_t kEmptySorts = 1;
// kSort's flag: no sorts between the clock's readings.
inline constexpr uint32_t kNoSorts = 1;

// A batch holds at most this many values (16 MiB): the timing's
// kBatchValues.
inline constexpr int64_t kMostValues = int64_t{1} << 22;
// Where the values lie in the shared memory, and its size.
inline constexpr size_t kValuesOffset = 4096;
inline constexpr size_t kSharedBytes =
    kValuesOffset + static_cast<size_t>(kMostValues) * sizeof(int32_t);

struct TwinRequest {
  uint32_t kind = 0;
  uint32_t flags = 0;
  int64_t count = 0;  // arrays
  int64_t n = 0;      // values in each
};

struct TwinReply {
  uint32_t kind = 0;        // the request's
  uint32_t ok = 0;          // 0: the request was not one the runner can serve
  int64_t nanoseconds = 0;  // kSort: the batch's; kResolution: the clock's
};

}  // namespace twin_protocol
