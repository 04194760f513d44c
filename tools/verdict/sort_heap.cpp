// The heap of a sort: malloc, free and their kin, defined here, pass every
// call on to the C library's own and, while counting, keep the size of
// each block allocated in a table of their own (which allocates nothing).
// Under AddressSanitizer, which owns the allocator, its hooks tell the
// same.
#include <malloc.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "sort_memory.h"

namespace {

// The blocks allocated while counting, by address; open addressing,
// filled to at most half. An entry of an earlier count (another
// generation) is empty, so that a count starts without clearing the
// table. A block allocated before counting began is not in it, and its
// release does not count.
constexpr size_t kBlocks = size_t{1} << 16;
struct Block {
  const void* at = nullptr;
  size_t bytes = 0;
  uint32_t generation = 0;
  bool released = false;
};
Block blocks[kBlocks];
uint32_t generation = 0;
size_t usedBlocks = 0;
bool counting = false;
bool overflowed = false;
int64_t live = 0;
int64_t peak = 0;

size_t slotOf(const void* p) {
  return ((reinterpret_cast<uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ULL >> 40) &
         (kBlocks - 1);
}

bool empty(const Block& block) { return block.generation != generation; }

void allocated(const void* p, size_t bytes) {
  if (!counting || p == nullptr) return;
  if (2 * (usedBlocks + 1) > kBlocks) {
    overflowed = true;
    return;
  }
  size_t at = slotOf(p);
  while (!empty(blocks[at]) && !blocks[at].released) {
    at = (at + 1) & (kBlocks - 1);
  }
  if (empty(blocks[at])) ++usedBlocks;
  blocks[at] = {p, bytes, generation, false};
  live += static_cast<int64_t>(bytes);
  if (live > peak) peak = live;
}

void released(const void* p) {
  if (!counting || p == nullptr) return;
  for (size_t at = slotOf(p); !empty(blocks[at]);
       at = (at + 1) & (kBlocks - 1)) {
    if (blocks[at].at == p && !blocks[at].released) {
      live -= static_cast<int64_t>(blocks[at].bytes);
      blocks[at].released = true;
      return;
    }
  }
}

}  // namespace

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's runtime calls these, weak in it, on every allocation and
// release (as its allocator_interface.h declares them).
extern "C" {
void __sanitizer_malloc_hook(const volatile void* p, size_t bytes);
void __sanitizer_free_hook(const volatile void* p);
void __sanitizer_malloc_hook(const volatile void* p, size_t bytes) {
  allocated(const_cast<const void*>(p), bytes);
}
void __sanitizer_free_hook(const volatile void* p) {
  released(const_cast<const void*>(p));
}
}
#else
// The C library's allocator under its own names, and the interposed
// functions with names of their parameters' own.
// NOLINTBEGIN(bugprone-reserved-identifier,readability-inconsistent-declaration-parameter-name)
extern "C" {
void* __libc_malloc(size_t bytes);
void* __libc_calloc(size_t count, size_t bytes);
void* __libc_realloc(void* p, size_t bytes);
void* __libc_memalign(size_t alignment, size_t bytes);
void __libc_free(void* p);

void* malloc(size_t bytes) {
  void* p = __libc_malloc(bytes);
  allocated(p, bytes);
  return p;
}

void* calloc(size_t count, size_t bytes) {
  void* p = __libc_calloc(count, bytes);
  allocated(p, count * bytes);
  return p;
}

void* realloc(void* p, size_t bytes) {
  void* moved = __libc_realloc(p, bytes);
  if (moved != nullptr || bytes == 0) released(p);
  allocated(moved, bytes);
  return moved;
}

void free(void* p) {
  released(p);
  __libc_free(p);
}

void* memalign(size_t alignment, size_t bytes) {
  void* p = __libc_memalign(alignment, bytes);
  allocated(p, bytes);
  return p;
}

void* aligned_alloc(size_t alignment, size_t bytes) {
  return memalign(alignment, bytes);
}

int posix_memalign(void** into, size_t alignment, size_t bytes) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) {
    return EINVAL;
  }
  void* p = memalign(alignment, bytes);
  if (p == nullptr) return ENOMEM;
  *into = p;
  return 0;
}

void* valloc(size_t bytes) { return memalign(4096, bytes); }
}
// NOLINTEND(bugprone-reserved-identifier,readability-inconsistent-declaration-parameter-name)
#endif

namespace verdict {

void countHeap() {
  ++generation;
  usedBlocks = 0;
  overflowed = false;
  live = 0;
  peak = 0;
  counting = true;
}

int64_t heapPeak() {
  counting = false;
  return overflowed ? -1 : peak;
}

}  // namespace verdict
