// The verdict's cross-check against the counted program's sweep, as pure
// parts: which sizes it sorts for the time left, where the counts differ
// and what the line says, and where the counted program is found.
#include "sweep_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "run_program.h"
#include "verdict_lines.h"

namespace {

namespace fs = std::filesystem;
using verdict::SweepCounts;

std::vector<SweepCounts> powers(int64_t largest) {
  std::vector<SweepCounts> sizes;
  for (int64_t N = 2; N <= largest; N *= 2) sizes.push_back({N, {N, N, 0}});
  return sizes;
}

// The sizes from 2 on while their times fit in a tenth of the time left,
// never above 65536.
TEST(SweepCheckTest, SortsTheFirstSizesThatFitInAShareOfTheTimeLeft) {
  struct Case {
    int64_t largest;
    std::vector<double> seconds;
    double left;
    size_t sizes;
  };
  const std::vector<Case> cases{
      {8, {0.1, 0.1, 0.1}, 10, 3},                     // 0.3 s of 1 s
      {8, {0.4, 0.4, 0.4}, 10, 2},                     // the third passes 1 s
      {8, {2, 0, 0}, 10, 0},                           // not even the first
      {1 << 20, std::vector<double>(20, 0), 600, 16},  // 2 … 65536
      {8, {0.1, 0.1}, 10, 2},                          // fewer times than sizes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(verdict::crossCheckedSizes(powers(c.largest), c.seconds, c.left),
              c.sizes)
        << c.largest << " " << c.left;
  }
}

// The first size that differs, with the sweep's counts or none, and the
// others after it; nothing where every size agrees.
TEST(SweepCheckTest, FindsTheFirstSizeWhereTheCountsDiffer) {
  const std::vector<SweepCounts> runner = powers(16);
  EXPECT_FALSE(verdict::countsDiffer(runner, runner));
  std::vector<SweepCounts> sweep = runner;
  sweep[1].counts[2] = 1;  // copies at N = 4
  sweep[3].counts[0] = 0;  // compares at N = 16
  const auto differ = verdict::countsDiffer(runner, sweep);
  ASSERT_TRUE(differ);
  EXPECT_EQ(differ->runner.N, 4);
  ASSERT_TRUE(differ->sweep);
  EXPECT_EQ(*differ->sweep, (std::array<int64_t, 3>{4, 4, 1}));
  EXPECT_EQ(differ->others, "16");
  // A sweep that stopped after N = 4 counted nothing at 8 and 16.
  const auto stopped = verdict::countsDiffer(
      runner, std::vector<SweepCounts>(runner.begin(), runner.begin() + 2));
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->runner.N, 8);
  EXPECT_FALSE(stopped->sweep);
  EXPECT_EQ(stopped->others, "16");
}

TEST(SweepCheckTest, SaysBothCountsAndTheLikelyCause) {
  const std::string cause =
      "; a body that is not deterministic, or that tells the counted program "
      "from the verdict's runner";
  EXPECT_EQ(protocol::sweepCountsText(
                {1, 1, 0}, std::array<int64_t, 3>{0, 0, 0}, "", "4, 8"),
            "the verdict's runner counted 1 compares, 1 swaps, 0 copies, the "
            "counted program's sweep 0 compares, 0 swaps, 0 copies, and "
            "differs at N = 4, 8" +
                cause);
  EXPECT_EQ(
      protocol::sweepCountsText({7, 6, 0}, std::nullopt,
                                "killed by SIGSEGV (Segmentation fault)", ""),
      "the verdict's runner counted 7 compares, 6 swaps, 0 copies, the "
      "counted program's sweep counted nothing there (killed by SIGSEGV "
      "(Segmentation fault))" +
          cause);
}

// Beside the verdict's folder in a build, in bin/ of an installed prefix;
// none where neither holds a program of the verdict's name.
TEST(SweepCheckTest, FindsTheCountedProgramOfAVerdict) {
  const sbtest::TempDir dir;
  const fs::path& root = dir.path();
  const auto program = [](const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    fs::permissions(path, fs::perms::owner_all);
  };
  program(root / "build" / "sortbench-x");
  program(root / "build" / "verdict" / "sortbench-x");
  EXPECT_EQ(
      verdict::countedProgramOf(root / "build" / "verdict" / "sortbench-x"),
      root / "build" / "sortbench-x");
  program(root / "prefix" / "bin" / "sortbench-y");
  EXPECT_EQ(verdict::countedProgramOf(root / "prefix" / "libexec" /
                                      "sortbench" / "verdict" / "sortbench-y"),
            root / "prefix" / "bin" / "sortbench-y");
  EXPECT_FALSE(verdict::countedProgramOf(root / "build" / "verdict" / "alone"));
  EXPECT_FALSE(verdict::countedProgramOf(root / "prefix" / "libexec" /
                                         "verdict" / "sortbench-y"));
}

}  // namespace
