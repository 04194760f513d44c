// McIlroy's adversary ("A killer adversary for quicksort", 1999): it
// answers a sort's comparisons of the identities 0..N-1 by fixing their
// values only as it must, keeping the values it has not fixed ("gas")
// above all it has, so that a sort that looks at few elements to choose a
// pivot chooses the worst. The values it fixes are an input on which the
// same deterministic sort makes exactly the same comparisons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace adversary {

class Adversary {
 public:
  explicit Adversary(int32_t N) : value_(static_cast<size_t>(N), kGas), N_(N) {}

  // The answer to comparing the identities x and y: 1, -1 or 0, as their
  // values come out. Two that are both gas: one of them is fixed, the one
  // that is not the last gas compared (the likely pivot), below every gas.
  // A value that is no identity (a stray) is answered without fixing any:
  // one below 0 is below every identity, one from N up above every
  // identity, and two strays compare as their numbers do; a body that
  // compares strays beside its array's values still meets the adversary.
  int32_t compare(int32_t x, int32_t y) {
    const bool xStray = x < 0 || x >= N_;
    const bool yStray = y < 0 || y >= N_;
    if (xStray || yStray) {
      strayed_ = true;
      const auto rank = [](int32_t v, bool stray) {
        return !stray ? 0 : v < 0 ? -1 : 1;
      };
      const int32_t rx = rank(x, xStray);
      const int32_t ry = rank(y, yStray);
      if (rx != ry) return rx > ry ? 1 : -1;
      return x > y ? 1 : x < y ? -1 : 0;
    }
    int32_t& vx = value_[static_cast<size_t>(x)];
    int32_t& vy = value_[static_cast<size_t>(y)];
    if (vx == kGas && vy == kGas) {
      if (x == candidate_) {
        vx = fixed_++;
      } else {
        vy = fixed_++;
      }
    }
    if (vx == kGas) {
      candidate_ = x;
    } else if (vy == kGas) {
      candidate_ = y;
    }
    return vx > vy ? 1 : vx < vy ? -1 : 0;
  }

  // Whether a value compared was not an identity 0..N-1: the sort compared
  // something other than its array's values beside them.
  bool strayed() const { return strayed_; }

  // Whether ids[0..N-1] is in the order of the values fixed so far (gas
  // above every fixed value, and equal to gas): the order that the answers
  // given imply, which a sort that learned the order only from them ends
  // in.
  bool inOrder(const int32_t* ids) const {
    for (int32_t i = 0; i + 1 < N_; ++i) {
      if (ids[i] < 0 || ids[i] >= N_ || ids[i + 1] < 0 || ids[i + 1] >= N_) {
        return false;
      }
      if (value_[static_cast<size_t>(ids[i])] >
          value_[static_cast<size_t>(ids[i + 1])]) {
        return false;
      }
    }
    return true;
  }

  // The input found: position i holds the value of identity i, from 1 to
  // N, the values still gas fixed last in the order of their identities
  // (they were never compared with one another while both gas, so any
  // order among them answers every comparison the same).
  std::vector<int32_t> input() const {
    std::vector<int32_t> values(value_.size());
    int32_t next = fixed_;
    for (size_t i = 0; i < values.size(); ++i) {
      values[i] = (value_[i] == kGas ? next++ : value_[i]) + 1;
    }
    return values;
  }

 private:
  // Above every value fixed; never itself a value of the input.
  static constexpr int32_t kGas = INT32_MAX;

  std::vector<int32_t> value_;
  int32_t N_;
  int32_t fixed_ = 0;
  int32_t candidate_ = -1;
  bool strayed_ = false;
};

}  // namespace adversary

// What the sort body that the program is built with did against the
// adversary: it sorted the identities 0..N-1 with the adversary answering
// its comparisons.
struct AdversaryRun {
  std::vector<int32_t> input;  // the input found, values 1..N
  bool strayed = false;        // it compared values that are not its array's
                               // too (answered without fixing any)
  // It returned the identities, each once, in the order the answers
  // implied.
  bool permutation = false;
  bool inOrder = false;
};
AdversaryRun runAdversary(int32_t N);

// The input of N values that the adversary builds against the sort body.
// Defined, with runAdversary(), by the adversary's variant of the sort
// kernel, which compiles the body a second time for it.
std::vector<int32_t> adversaryInput(int32_t N);
