// splitmix64 (Steele, Lea and Flood): the one seeded generator of every
// program, which gives the same numbers from a seed on every platform, and
// its output mix.
#pragma once

#include <cstdint>

namespace splitmix {

// The generator's increment: the golden ratio's fraction in 64 bits.
inline constexpr uint64_t kGolden = 0x9e3779b97f4a7c15;

// The generator's output mix of z.
constexpr uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  return z ^ (z >> 31);
}

// The numbers of splitmix64 from a seed.
class Generator {
 public:
  constexpr explicit Generator(uint64_t seed) : state_(seed) {}

  // The next number.
  constexpr uint64_t next() {
    state_ += kGolden;
    return mix(state_);
  }

  // A number in [0, 1) with the 53 high bits of the next one.
  constexpr double unit() {
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
  }

 private:
  uint64_t state_;
};

// The first number of the generator seeded with x: a hash of x.
constexpr uint64_t hash(uint64_t x) { return Generator(x).next(); }

}  // namespace splitmix
