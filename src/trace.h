// A trace of one sort: every call the sort body makes to the counted
// primitives, in order, with where each element lies and what each copy
// moved. The primitives of the counted and the runner's variants of the
// sort kernel record it in their trace mode (traceSort()); `sortbench
// --trace N` writes it as JSON (trace_writer.cpp).
//
// Where an element lies, from the pointer and index a primitive was given:
//   the work array: the element's address lies in a[0..N-1]; its position
//     is counted from the array's start, whatever pointer into the array
//     the body passed (a + lo, say);
//   a buffer: memory outside the array that a primitive wrote (a copy's
//     destination, a swap's elements). Buffers are numbered 1, 2, ... in
//     the order of their first write, each by the pointer it was first
//     written through, its base; an index is relative to that base. A
//     later pointer that is a buffer's base, or whose element lies between
//     the lowest and the highest element written through the base so far,
//     is that buffer;
//   a held value: memory outside the array that no primitive wrote, read
//     by a copy (a local set by a plain read, `int32_t held = a[i];`).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace sortbench_trace {

// The largest N that --trace takes: its document stays a few megabytes.
inline constexpr int32_t kMaxSize = 4096;

// Where an element lies: kArray, a buffer's number from 1, or kValue.
inline constexpr int32_t kArray = 0;
inline constexpr int32_t kValue = -1;

enum class Kind : uint8_t { kCompare, kSwap, kCopy };

// One call of a primitive. compare: x, y and result (as myCompare()
// returned it). swap: i in the memory from, j in the memory to (the same
// but for a body that indexes past its own pointer). copy: from i to j, and
// the value it copied.
struct Operation {
  Kind kind = Kind::kCompare;
  int32_t from = kArray;
  int32_t to = kArray;
  int32_t i = 0;      // compare: x
  int32_t j = 0;      // compare: y
  int32_t value = 0;  // compare: the result
};

// Records the operations of one sort of work[0..N-1].
class Recorder {
 public:
  Recorder(const int32_t* work, int32_t N) : work_(address(work, 0)), N_(N) {}

  void compare(int32_t x, int32_t y, int32_t result) {
    operations_.push_back({Kind::kCompare, kArray, kArray, x, y, result});
  }

  void swap(const int32_t* arr, int32_t i, int32_t j) {
    const Place first = place(arr, i, true);
    const Place second = place(arr, j, true);
    operations_.push_back({Kind::kSwap, first.memory, second.memory,
                           first.index, second.index, 0});
  }

  void copy(const int32_t* from, int32_t i, const int32_t* to, int32_t j,
            int32_t value) {
    const Place source = place(from, i, false);
    const Place destination = place(to, j, true);
    operations_.push_back({Kind::kCopy, source.memory, destination.memory,
                           source.index, destination.index, value});
  }

  const std::vector<Operation>& operations() const { return operations_; }

 private:
  struct Place {
    int32_t memory;
    int32_t index;
  };
  // A buffer: its base's address and the lowest and highest index written
  // through it.
  struct Buffer {
    uintptr_t base;
    int64_t lowest;
    int64_t highest;
  };
  static constexpr int64_t kSize = sizeof(int32_t);

  // The address of base[index], computed on integers: an index past a
  // buffer's end still names a place.
  static uintptr_t address(const int32_t* base, int64_t index) {
    return reinterpret_cast<uintptr_t>(base) +
           static_cast<uintptr_t>(index * kSize);
  }

  // Where base[index] lies (see the head of this file); written says that
  // the primitive writes it.
  Place place(const int32_t* base, int32_t index, bool written) {
    const uintptr_t at = address(base, index);
    if (at - work_ < static_cast<uintptr_t>(N_) * kSize) {
      return {kArray, static_cast<int32_t>((at - work_) / kSize)};
    }
    const uintptr_t given = address(base, 0);
    for (size_t b = 0; b < buffers_.size(); ++b) {
      Buffer& buffer = buffers_[b];
      if (buffer.base != given) continue;
      if (written) {
        buffer.lowest = std::min<int64_t>(buffer.lowest, index);
        buffer.highest = std::max<int64_t>(buffer.highest, index);
      }
      return {static_cast<int32_t>(b + 1), index};
    }
    for (size_t b = 0; b < buffers_.size(); ++b) {
      const Buffer& buffer = buffers_[b];
      const auto offset = static_cast<int64_t>(at - buffer.base);
      if (offset % kSize == 0 && offset / kSize >= buffer.lowest &&
          offset / kSize <= buffer.highest) {
        return {static_cast<int32_t>(b + 1),
                static_cast<int32_t>(offset / kSize)};
      }
    }
    if (!written) return {kValue, index};
    buffers_.push_back({given, index, index});
    return {static_cast<int32_t>(buffers_.size()), index};
  }

  uintptr_t work_;
  int32_t N_;
  std::vector<Buffer> buffers_;
  std::vector<Operation> operations_;
};

}  // namespace sortbench_trace

// Sorts a[0..N-1] with the sort body that the program is built with,
// recording every call of its primitives into recorder, which must record
// this same array. Defined by the counted and the runner's variants of the
// sort kernel, whose primitives do the same work in this mode, count
// nothing, and record it.
void traceSort(int32_t* a, int32_t N, sortbench_trace::Recorder& recorder);
