// Where each value of a watched sort came from: the verdict's variant of
// the primitives tells this module of every counted exchange and copy, and
// it follows each element's position in the input through the work array
// and through every other place (a buffer, a held value) that a counted
// copy wrote. Read after the sort, it says whether equal values kept their
// order. Defined in the body's runner, out of the body's sight.
#pragma once

#include <cstdint>

namespace verdict {

// Whether the moves of the sort now running are followed (watchOrigins()).
extern bool followingOrigins;

void swappedOrigins(int32_t* first, int32_t* second);
void copiedOrigin(const int32_t* from, int32_t* to);

// Counted arrSwap(): the values at first and second changed places.
inline void originsSwap(int32_t* first, int32_t* second) {
  if (followingOrigins) swappedOrigins(first, second);
}

// Counted myCopy(): the value at from now also lies at to.
inline void originsCopy(const int32_t* from, int32_t* to) {
  if (followingOrigins) copiedOrigin(from, to);
}

}  // namespace verdict
