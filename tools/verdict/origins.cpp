#include "origins.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "verdict_origins.h"

namespace verdict {

bool followingOrigins = false;

namespace {

// A place outside the work array that a counted copy wrote, and the input
// position of the value it wrote there.
struct Place {
  const int32_t* at = nullptr;
  int32_t origin = -1;
};

// What is followed of the sort now running.
struct Followed {
  const int32_t* work = nullptr;
  int32_t N = 0;
  std::vector<int32_t> input;
  std::vector<int32_t> ordered;  // the input in order, to find equal values
  std::vector<int32_t> origins;  // of each position of the work array
  // Open addressing on the place's address, never more than half full; the
  // table is made before the sort, so that following allocates nothing
  // while the sort's heap is measured.
  std::vector<Place> places;
  size_t used = 0;
  bool full = false;
};
Followed followed;
// The places followed outside the array at the most, twice as many as the
// table holds: 16 for each position of the largest array followed, enough
// for a merge sort whose buffers never share an address (a fresh one per
// call, as under AddressSanitizer, which does not reuse freed memory
// soon).
constexpr size_t kPlaces = 32 * size_t{kLargestFollowed};

// The origin slot of p: in the work array or in the table of places, or
// nullptr when the table is full.
int32_t* slotOf(const int32_t* p, bool add) {
  if (p >= followed.work && p < followed.work + followed.N) {
    return &followed.origins[static_cast<size_t>(p - followed.work)];
  }
  const size_t mask = followed.places.size() - 1;
  size_t at =
      ((reinterpret_cast<uintptr_t>(p) >> 2) * 0x9E3779B97F4A7C15ULL >> 20) &
      mask;
  while (followed.places[at].at != nullptr && followed.places[at].at != p) {
    at = (at + 1) & mask;
  }
  Place& place = followed.places[at];
  if (place.at == nullptr) {
    if (!add) return nullptr;
    if (2 * (followed.used + 1) > followed.places.size()) {
      followed.full = true;
      return nullptr;
    }
    ++followed.used;
    place.at = p;
  }
  return &place.origin;
}

// The input position of the value that value, now at p, came from when
// no counted move put it there (or a plain write changed it since);
// otherwise -1.
int32_t originOf(const int32_t* p, int32_t value) {
  const int32_t* slot = slotOf(p, false);
  if (slot == nullptr || *slot < 0) return -1;
  return followed.input[static_cast<size_t>(*slot)] == value ? *slot : -1;
}

// The input position of the value now at p, or -1.
int32_t originAt(const int32_t* p) { return originOf(p, *p); }

void setOrigin(const int32_t* p, int32_t origin) {
  if (int32_t* slot = slotOf(p, true)) *slot = origin;
}

}  // namespace

// After the exchange: the value that was at first is now at second, and
// the other way round.
void swappedOrigins(int32_t* first, int32_t* second) {
  const int32_t fromFirst = originOf(first, *second);
  const int32_t fromSecond = originOf(second, *first);
  setOrigin(first, fromSecond);
  setOrigin(second, fromFirst);
}

void copiedOrigin(const int32_t* from, int32_t* to) {
  setOrigin(to, originAt(from));
}

void watchOrigins(const int32_t* work, std::span<const int32_t> input) {
  followingOrigins = false;
  if (input.size() < 2 || input.size() > kLargestFollowed) return;
  // Every vector here is made once, as large as it can need to be: the
  // runner's heap changes as little as it can under the body from one sort
  // to the next.
  if (followed.places.empty()) {
    followed.input.reserve(kLargestFollowed);
    followed.ordered.reserve(kLargestFollowed);
    followed.origins.reserve(kLargestFollowed);
    followed.places.reserve(kPlaces);
  }
  followed.ordered.assign(input.begin(), input.end());
  std::sort(followed.ordered.begin(), followed.ordered.end());
  if (std::adjacent_find(followed.ordered.begin(), followed.ordered.end()) ==
      followed.ordered.end()) {
    return;
  }
  followed.input.assign(input.begin(), input.end());
  followed.work = work;
  followed.N = static_cast<int32_t>(input.size());
  followed.origins.resize(input.size());
  for (int32_t i = 0; i < followed.N; ++i) {
    followed.origins[static_cast<size_t>(i)] = i;
  }
  size_t places = 64;
  while (places < 32 * input.size()) places *= 2;
  followed.places.assign(std::min(places, kPlaces), Place{});
  followed.used = 0;
  followed.full = false;
  followingOrigins = true;
}

Traits orderOfOrigins() {
  Traits traits;
  if (!followingOrigins) return traits;
  followingOrigins = false;
  if (followed.full) {
    traits.order = Order::kFull;
    return traits;
  }
  const int32_t* sorted = followed.work;
  traits.order = Order::kKept;
  for (int32_t k = 0; k < followed.N; ++k) {
    if (originAt(sorted + k) < 0) {
      traits.order = Order::kLost;
      return traits;
    }
  }
  for (int32_t k = 0; k + 1 < followed.N; ++k) {
    const int32_t before = followed.origins[static_cast<size_t>(k)];
    const int32_t after = followed.origins[static_cast<size_t>(k) + 1];
    if (sorted[k] == sorted[k + 1] && before > after) {
      traits.order = Order::kSwapped;
      traits.first = after;
      traits.second = before;
      return traits;
    }
  }
  return traits;
}

}  // namespace verdict
