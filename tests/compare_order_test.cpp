// The order in which a comparison's rounds run the programs: every pass a
// permutation, and over any 2 * programs passes in a row each program in
// each place twice, and each ordered pair of programs as often next to
// each other one way as the other.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "rounds.h"

namespace {

TEST(CompareOrderTest, BalancesPlacesAndNeighbours) {
  for (int programs = 1; programs <= 8; ++programs) {
    SCOPED_TRACE(programs);
    // Windows that start inside a turn of the order as well as at one.
    for (int start = 0; start < 3 * programs; ++start) {
      SCOPED_TRACE(start);
      std::map<std::pair<int, int>, int> inPlace;  // (program, place)
      std::map<std::pair<int, int>, int> before;   // (first, next)
      for (int pass = start; pass < start + 2 * programs; ++pass) {
        std::set<int> seen;
        int previous = -1;
        for (int i = 0; i < programs; ++i) {
          const int p = compare::runOrder(programs, pass, i);
          ASSERT_GE(p, 0);
          ASSERT_LT(p, programs);
          seen.insert(p);
          ++inPlace[{p, i}];
          if (previous >= 0) ++before[{previous, p}];
          previous = p;
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(programs)) << pass;
      }
      for (int p = 0; p < programs; ++p) {
        for (int i = 0; i < programs; ++i) {
          EXPECT_EQ((inPlace[{p, i}]), 2) << p << " at " << i;
        }
        for (int q = 0; q < programs; ++q) {
          EXPECT_EQ((before[{p, q}]), (before[{q, p}])) << p << ", " << q;
        }
      }
    }
  }
  // The order of three programs, as the guide shows it.
  const int three[6][3]{{0, 1, 2}, {1, 2, 0}, {2, 0, 1},
                        {2, 1, 0}, {1, 0, 2}, {0, 2, 1}};
  for (int pass = 0; pass < 6; ++pass) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(compare::runOrder(3, pass, i), three[pass][i]) << pass;
    }
  }
}

}  // namespace
