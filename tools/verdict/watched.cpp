#include "watched.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "guards.h"
#include "sort_kernel.h"

namespace verdict {

namespace {

// The work array of one sort: where the build has no AddressSanitizer, at
// the very end of its pages, with a page after it that no one may touch,
// so that running off the end is caught at once; under the sanitizer a
// plain heap array, which it watches itself and reports with the line.
class WorkArray {
 public:
  explicit WorkArray(const std::vector<int32_t>& values) : N_(values.size()) {
#ifndef __SANITIZE_ADDRESS__
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t bytes = N_ * sizeof(int32_t);
    pages_ = (bytes + page - 1) / page * page + page;
    void* mapped = mmap(nullptr, pages_, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED) {
      base_ = static_cast<char*>(mapped);
      mprotect(base_ + pages_ - page, page, PROT_NONE);
      data_ = reinterpret_cast<int32_t*>(base_ + pages_ - page - bytes);
    }
#endif
    if (data_ == nullptr) {
      heap_ = values;
      data_ = heap_.data();
    } else {
      std::copy(values.begin(), values.end(), data_);
    }
  }
  ~WorkArray() {
    if (base_ != nullptr) munmap(base_, pages_);
  }
  WorkArray(const WorkArray&) = delete;
  WorkArray& operator=(const WorkArray&) = delete;

  int32_t* data() { return data_; }
  std::vector<int32_t> values() const { return {data_, data_ + N_}; }

 private:
  size_t N_;
  char* base_ = nullptr;
  size_t pages_ = 0;
  int32_t* data_ = nullptr;
  std::vector<int32_t> heap_;
};

}  // namespace

Sorted sortWatched(const std::vector<int32_t>& input, std::string_view name) {
  WorkArray work(input);
  const auto N = static_cast<int32_t>(input.size());
  const int64_t compares = compareCount;
  const int64_t swaps = swapCount;
  const int64_t copies = copyCount;
  const Tallies before = tallies();
  watch(work.data(), N);
  sorting(N, name);
  const auto start = std::chrono::steady_clock::now();
  mySort(work.data(), N);
  const auto end = std::chrono::steady_clock::now();
  doneSorting();
  unwatch();
  Sorted sorted;
  sorted.result = work.values();
  sorted.compares = compareCount - compares;
  sorted.swaps = swapCount - swaps;
  sorted.copies = copyCount - copies;
  const Tallies after = tallies();
  sorted.tallies = {after.compares - before.compares,
                    after.swaps - before.swaps, after.copies - before.copies};
  sorted.shadow = shadow();
  sorted.seconds = std::chrono::duration<double>(end - start).count();
  // As each statistics block does: the next pass counts from 0.
  compareCount = 0;
  swapCount = 0;
  return sorted;
}

}  // namespace verdict
