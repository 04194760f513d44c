// One sort of the body, watched, in the body's runner: on a copy of its
// input in a work array guarded against running off its end, called as a
// timing twin calls it, with the primitives' own tallies, the public
// counters (which only a body's own writes move here) and the shadow of
// the counted moves taken around it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "traits.h"
#include "verdict_hooks.h"

namespace verdict {

// What one sort did.
struct Sorted {
  std::vector<int32_t> result;
  // As the sweep would report them: the tallies, or what the body set the
  // public counters to, when it set them.
  int64_t compares = 0;
  int64_t swaps = 0;
  int64_t copies = 0;
  Tallies tallies;  // as the primitives counted
  // The first position where the result is not what the counted moves
  // made of the input (their shadow), and the shadow's value there; -1
  // where they agree.
  int64_t movedAt = -1;
  int32_t moved = 0;
  double seconds = 0;
  int32_t draw = 0;  // the rand() drawn after it, when asked for
  Traits traits;     // its order of equal values, heap and stack
};

// Where the body runs off the end of a work array: the page after it,
// past the end of the sealed memory file that holds the array, so that
// the first access past the end faults whatever protection the body
// gives the page.
// Under AddressSanitizer a plain heap array instead, which it watches
// itself and reports with the line.
class WorkArray {
 public:
  WorkArray() = default;
  ~WorkArray();
  WorkArray(const WorkArray&) = delete;
  WorkArray& operator=(const WorkArray&) = delete;

  // Holds values at the very end of its pages, and returns where.
  int32_t* hold(std::span<const int32_t> values);
  // Whether address lies on the guard page.
  bool guards(const void* address) const;

 private:
  char* base_ = nullptr;
  size_t pages_ = 0;  // bytes mapped, the guard page included
  std::unique_ptr<int32_t[]> heap_;
};

// Sorts values in work with the body, timed here, watching it, the
// public counters 0 before and after.
Sorted sortWatched(WorkArray& work, std::span<const int32_t> values);

}  // namespace verdict
