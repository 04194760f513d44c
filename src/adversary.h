// McIlroy's adversary ("A killer adversary for quicksort", 1999): it
// answers a sort's comparisons of N distinct values by their identities,
// their ranks 0..N-1 among them, fixing the identities' values only as it
// must, keeping the values it has not fixed ("gas")
// above all it has, so that a sort that looks at few elements to choose a
// pivot chooses the worst. The values it fixes are an input on which the
// same deterministic sort makes exactly the same comparisons.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace adversary {

class Adversary {
 public:
  // The adversary of the distinct values labels, ascending: the identity
  // of each is its rank.
  explicit Adversary(std::span<const int32_t> labels)
      : labels_(labels.begin(), labels.end()),
        value_(labels.size(), kGas),
        N_(static_cast<int32_t>(labels.size())) {}

  // The identity of the value v, its rank among the labels; -1 when v is
  // none of them.
  int32_t identity(int32_t v) const {
    const auto at = std::lower_bound(labels_.begin(), labels_.end(), v);
    if (at == labels_.end() || *at != v) return -1;
    return static_cast<int32_t>(at - labels_.begin());
  }

  // The answer to comparing the values x and y: 1, -1 or 0, as the values
  // of their identities come out. Two that are both gas: one of them is
  // fixed, the one that is not the last gas compared (the likely pivot),
  // below every gas. A value that is no label (a stray) is answered
  // without fixing any: one below every label is below every identity,
  // any other above every identity, and two strays compare as their
  // numbers do; a body that compares strays beside its array's values
  // still meets the adversary.
  int32_t compare(int32_t x, int32_t y) {
    const int32_t ix = identity(x);
    const int32_t iy = identity(y);
    if (ix < 0 || iy < 0) {
      strayed_ = true;
      const auto rank = [this](int32_t v, int32_t id) {
        return id >= 0 ? 0 : !labels_.empty() && v < labels_.front() ? -1 : 1;
      };
      const int32_t rx = rank(x, ix);
      const int32_t ry = rank(y, iy);
      if (rx != ry) return rx > ry ? 1 : -1;
      return x > y ? 1 : x < y ? -1 : 0;
    }
    x = ix;
    y = iy;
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

  // Whether a value compared was not a label: the sort compared something
  // other than its array's values beside them.
  bool strayed() const { return strayed_; }

  // Whether a[0..N-1] is in the strict order of the values fixed so far
  // of their identities, gas above every fixed value and at most one
  // identity still gas: the order that the answers given imply, which a
  // sort that learned the order only from them ends in (two identities
  // still gas were never told apart, so no such sort knows their order).
  // False where a value is no label.
  bool inOrder(const int32_t* a) const {
    for (int32_t i = 0; i + 1 < N_; ++i) {
      const int32_t x = identity(a[i]);
      const int32_t y = identity(a[i + 1]);
      if (x < 0 || y < 0) return false;
      if (value_[static_cast<size_t>(x)] >= value_[static_cast<size_t>(y)]) {
        return false;
      }
    }
    return N_ != 1 || identity(a[0]) == 0;
  }

  // The input found for the array start[0..N-1] that the sort was given:
  // position i holds the value of the identity of start[i], from 1 to N,
  // the values still gas fixed last in the order of their identities (they
  // were never compared with one another while both gas, so any order
  // among them answers every comparison the same). Assumes every start[i]
  // is a label.
  std::vector<int32_t> input(const int32_t* start) const {
    std::vector<int32_t> byIdentity(value_.size());
    int32_t next = fixed_;
    for (size_t i = 0; i < byIdentity.size(); ++i) {
      byIdentity[i] = (value_[i] == kGas ? next++ : value_[i]) + 1;
    }
    std::vector<int32_t> values(value_.size());
    for (size_t i = 0; i < values.size(); ++i) {
      values[i] = byIdentity[static_cast<size_t>(identity(start[i]))];
    }
    return values;
  }

 private:
  // Above every value fixed; never itself a value of the input.
  static constexpr int32_t kGas = INT32_MAX;

  std::vector<int32_t> labels_;  // ascending, distinct
  std::vector<int32_t> value_;
  int32_t N_;
  int32_t fixed_ = 0;
  int32_t candidate_ = -1;
  bool strayed_ = false;
};

}  // namespace adversary

// What the sort body that the program is built with did against the
// adversary: it sorted an array of distinct values with the adversary
// answering its comparisons by their ranks.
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
// The same with the array start, its values distinct (the verdict's: a
// random increasing relabelling of the ranks, in a random order, so that
// the body cannot tell it from another input); assumes they are.
AdversaryRun runAdversary(std::span<const int32_t> start);

// The input of N values that the adversary builds against the sort body,
// from the identities 0..N-1 in their order.
// Defined, with runAdversary(), by each variant of the sort kernel, whose
// primitives the adversary answers while it runs.
std::vector<int32_t> adversaryInput(int32_t N);
