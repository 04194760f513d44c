#include "watched.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "monotonic_clock.h"
#include "origins.h"
#include "sort_kernel.h"
#include "sort_memory.h"

namespace verdict {

namespace {

// One sort and its clock readings, as run on the measuring stack.
struct Call {
  int32_t* a = nullptr;
  int32_t N = 0;
  int64_t start = 0;
  int64_t end = 0;
};

void sortCall(void* data) {
  Call& call = *static_cast<Call*>(data);
  call.start = monotonic_clock::nanoseconds();
  // The body called as a timing twin calls it, not through mySort(): the
  // run-wide time stays 0 here as there.
  sortBody(call.a, call.N);
  call.end = monotonic_clock::nanoseconds();
}

}  // namespace

WorkArray::~WorkArray() {
  if (base_ != nullptr) munmap(base_, pages_);
}

int32_t* WorkArray::hold(std::span<const int32_t> values) {
#ifndef __SANITIZE_ADDRESS__
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t bytes = values.size() * sizeof(int32_t);
  const size_t held = (bytes + page - 1) / page * page;
  if (held + page != pages_) {
    // The array's pages are a memory file of exactly their size, sealed
    // against growing; the guard page after them lies past the file's
    // end, where no protection that the body asks for makes an access
    // anything but a fault.
    if (base_ != nullptr) munmap(base_, pages_);
    base_ = nullptr;
    pages_ = 0;
    const int file =
        memfd_create("sortbench-work", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (file >= 0 && ftruncate(file, static_cast<off_t>(held)) == 0 &&
        fcntl(file, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) ==
            0) {
      void* mapped = mmap(nullptr, held + page, PROT_READ | PROT_WRITE,
                          MAP_SHARED, file, 0);
      if (mapped != MAP_FAILED) {
        base_ = static_cast<char*>(mapped);
        pages_ = held + page;
        mprotect(base_ + held, page, PROT_NONE);
      }
    }
    if (file >= 0) close(file);
  }
  if (base_ != nullptr) {
    auto* data = reinterpret_cast<int32_t*>(base_ + pages_ - page - bytes);
    std::copy(values.begin(), values.end(), data);
    return data;
  }
#endif
  // A fresh allocation of exactly the array's size (an empty one too), so
  // that no spare capacity of an earlier one hides a write past its end.
  heap_ = std::make_unique<int32_t[]>(values.size());
  std::copy(values.begin(), values.end(), heap_.get());
  return heap_.get();
}

bool WorkArray::guards(const void* address) const {
  if (base_ == nullptr) return false;
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const char* at = static_cast<const char*>(address);
  return at >= base_ + pages_ - page && at < base_ + pages_;
}

Sorted sortWatched(WorkArray& work, std::span<const int32_t> values) {
  int32_t* const a = work.hold(values);
  const auto N = static_cast<int32_t>(values.size());
  // No primitive of the runner moves the public counters: they stay 0
  // unless the body sets them by hand, which the counts it reports then
  // show.
  compareCount = 0;
  swapCount = 0;
  copyCount = 0;
  const Tallies before = tallies();
  watch(a, N);
  watchOrigins(a, values);
  Call call{a, N};
  countHeap();
  const int64_t stackBytes = onMeasuredStack(sortCall, &call);
  const int64_t heapBytes = heapPeak();
  unwatch();
  Sorted sorted;
  sorted.traits = orderOfOrigins();
  sorted.traits.heapBytes = heapBytes;
  sorted.traits.stackBytes = stackBytes;
  sorted.result.assign(a, a + N);
  const Tallies after = tallies();
  sorted.tallies = {after.compares - before.compares,
                    after.swaps - before.swaps, after.copies - before.copies,
                    after.informative - before.informative};
  const bool setByHand = compareCount != 0 || swapCount != 0 || copyCount != 0;
  sorted.compares = setByHand ? compareCount : sorted.tallies.compares;
  sorted.swaps = setByHand ? swapCount : sorted.tallies.swaps;
  sorted.copies = setByHand ? copyCount : sorted.tallies.copies;
  const std::vector<int32_t>& made = shadow();
  const auto differ = std::mismatch(sorted.result.begin(), sorted.result.end(),
                                    made.begin(), made.end());
  if (differ.first != sorted.result.end()) {
    sorted.movedAt = differ.first - sorted.result.begin();
    sorted.moved = *differ.second;
  }
  sorted.seconds = static_cast<double>(call.end - call.start) * 1e-9;
  compareCount = 0;
  swapCount = 0;
  copyCount = 0;
  return sorted;
}

}  // namespace verdict
