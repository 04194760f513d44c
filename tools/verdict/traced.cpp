// The trace request of the supervisor: one sort in the runner, every call
// of its primitives sent back and read here as operations, each checked
// to name a place that can be.
#include <cstring>
#include <vector>

#include "monotonic_clock.h"
#include "supervisor.h"

namespace verdict {

namespace {

using namespace runner_protocol;

// More operations than this in one trace are no trace of a sort of at most
// sortbench_trace::kMaxSize values: a quadratic sort of 4096 makes about
// 2^24 comparisons and as many moves.
constexpr int64_t kMostOperations = int64_t{1} << 26;

// Whether fields are an operation of a sort of N values: a known kind, and
// every place in the array within it.
bool readOperation(const int32_t (&fields)[kTraceFields], int32_t N,
                   sortbench_trace::Operation& op) {
  using sortbench_trace::Kind;
  if (fields[0] < 0 || fields[0] > static_cast<int32_t>(Kind::kCopy)) {
    return false;
  }
  op.kind = static_cast<Kind>(fields[0]);
  op.from = fields[1];
  op.to = fields[2];
  op.i = fields[3];
  op.j = fields[4];
  op.value = fields[5];
  if (op.kind == Kind::kCompare) return true;
  const auto within = [N](int32_t memory, int32_t index) {
    if (memory < sortbench_trace::kValue) return false;
    return memory != sortbench_trace::kArray || (index >= 0 && index < N);
  };
  return within(op.from, op.i) && within(op.to, op.j) &&
         op.to != sortbench_trace::kValue &&
         (op.kind == Kind::kCopy || op.from != sortbench_trace::kValue);
}

}  // namespace

tools::Expected<std::vector<sortbench_trace::Operation>, ChildEnd>
Supervisor::trace(std::span<const int32_t> input) {
  if (startEnd_) return tools::Unexpected{*startEnd_};
  if (child_ <= 0) return tools::Unexpected{ChildEnd{}};
  std::vector<char> request(sizeof(RequestHeader) + sizeof(int64_t) +
                            input.size_bytes());
  const RequestHeader header{kTraceRequest, 0, 1};
  const auto N = static_cast<int64_t>(input.size());
  std::memcpy(request.data(), &header, sizeof header);
  std::memcpy(request.data() + sizeof header, &N, sizeof N);
  if (!input.empty()) {
    std::memcpy(request.data() + sizeof header + sizeof N, input.data(),
                input.size_bytes());
  }
  progress_->index = 0;
  requestSent_ = monotonic_clock::seconds();
  if (auto end = send(request)) return tools::Unexpected{*end};
  TraceHeader traced;
  if (auto end = receive(&traced, sizeof traced)) {
    return tools::Unexpected{*end};
  }
  if (traced.n != N || traced.count < 0 || traced.count > kMostOperations) {
    return tools::Unexpected{junk(0)};
  }
  std::vector<sortbench_trace::Operation> operations;
  operations.reserve(static_cast<size_t>(traced.count));
  for (int64_t k = 0; k < traced.count; ++k) {
    int32_t fields[kTraceFields];
    if (auto end = receive(fields, sizeof fields)) {
      return tools::Unexpected{*end};
    }
    sortbench_trace::Operation op;
    if (!readOperation(fields, static_cast<int32_t>(N), op)) {
      return tools::Unexpected{junk(0)};
    }
    operations.push_back(op);
  }
  return operations;
}

}  // namespace verdict
