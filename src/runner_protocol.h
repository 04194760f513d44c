// How a judge (the verdict) talks to a body's runner, the program that
// holds the body and nothing that judges it, stated once for both sides.
//
// The judge starts the runner with no arguments, on these descriptors:
// kRequests (the judge writes requests), kReplies (the runner writes one
// reply per sorted array or per other request), kProgress (a memory file
// of one Progress, shared), and its standard output and error, which the
// judge relays. A request is a RequestHeader; a sort request is followed
// by count arrays, each an int64_t length and its int32_t values, and is
// answered by count SortedHeaders, each followed by the result's values;
// an adversary request is followed by an int64_t N and N distinct values
// to start from, and answered by an
// AdversaryHeader and the input found; an identity request is answered by
// an IdentityHeader; a trace request is followed by an int64_t N and N
// values, and answered by a TraceHeader and its count operations, each
// kTraceFields int32_t (trace.h's Operation: kind, from, to, i, j, value).
// The runner ends when the requests pipe closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace runner_protocol {

// The runner's descriptors.
inline constexpr int kRequests = 3;
inline constexpr int kReplies = 4;
inline constexpr int kProgress = 5;

// The requests, and their flag.
inline constexpr uint32_t kSortRequest = 1;
inline constexpr uint32_t kAdversaryRequest = 2;
inline constexpr uint32_t kIdentityRequest = 3;
inline constexpr uint32_t kTraceRequest = 4;
inline constexpr uint32_t kDrawAfter = 1;

// The exit status of a runner whose body touched the guard page after its
// work array, and of one whose body closed its pipes to the judge.
inline constexpr int kPastEndStatus = 3;
inline constexpr int kPipesClosedStatus = 4;

// Where the runner lies inside its sandbox, and the folder where its
// sanitizers write their reports (log_path), the only one it may write.
inline constexpr std::string_view kSandboxRunner = "/sortbench/runner";
inline constexpr std::string_view kSandboxFolder = "/sortbench";
inline constexpr std::string_view kSandboxLog = "/sortbench/log";
// The name the sanitizers' reports take in that folder (each adds the
// process's number).
inline constexpr std::string_view kSanitizerLog = "sanitizer";

// The exit status of a runner whose body let a failed allocation end it
// (std::bad_alloc uncaught): the memory limit.
inline constexpr int kMemoryStatus = 5;

// What the runner says of itself where the judge can read it after the
// runner is gone: the array of the request it is at, whether the body
// touched the guard page, whether it closed the runner's pipes, whether an
// allocation failed it, and, once the process that serves the requests
// has ended, its wait status as its parent saw it (a signal told from an
// exit status that a sandbox reports as 128 and the signal's number) and
// the whole seconds of processor time it took (a SIGKILL told to be the
// processor-time limit's).
struct Progress {
  volatile int64_t index = 0;
  volatile int32_t pastEnd = 0;
  volatile int32_t pipesClosed = 0;
  volatile int32_t outOfMemory = 0;
  volatile int32_t ended = 0;
  volatile int32_t waitStatus = 0;
  volatile int32_t cpuSeconds = 0;
};

struct RequestHeader {
  uint32_t kind = 0;
  uint32_t flags = 0;
  int64_t count = 0;  // arrays that follow, each its length and values
};

// What one sort did, before its result (n values).
struct SortedHeader {
  int64_t compares = 0;
  int64_t swaps = 0;
  int64_t copies = 0;
  int64_t talliedCompares = 0;
  int64_t talliedSwaps = 0;
  int64_t talliedCopies = 0;
  int64_t informative = 0;
  double seconds = 0;
  int32_t draw = 0;
  int32_t moved = 0;
  int64_t movedAt = -1;
  int64_t n = 0;
  // What the sort showed of its kind (traits.h): the order of its equal
  // values, two input positions that show a change of it, and its peak
  // heap and stack bytes (-1: not measured).
  int32_t order = 0;
  int32_t unusedTrait = 0;
  int64_t orderFirst = -1;
  int64_t orderSecond = -1;
  int64_t heapBytes = -1;
  int64_t stackBytes = -1;
};

// What a run under the adversary did, before its input (n values).
struct AdversaryHeader {
  int64_t n = 0;
  int32_t strayed = 0;
  int32_t permutation = 0;
  int32_t inOrder = 0;
  int32_t unused = 0;
};

// What the trace of one sort holds, before its operations.
struct TraceHeader {
  int64_t n = 0;      // the size traced
  int64_t count = 0;  // the operations that follow
};
inline constexpr size_t kTraceFields = 6;

// What the body declared of itself.
struct IdentityHeader {
  int32_t reference = 0;      // SORTBENCH_REFERENCE_SORT
  int32_t nonComparison = 0;  // SORTBENCH_NON_COMPARISON_SORT
};

}  // namespace runner_protocol
