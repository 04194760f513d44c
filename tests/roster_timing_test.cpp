// The roster's times against a reference: which rows get them, at which
// sizes, what they are made of, and what a request that cannot run says.
// One comparison of two examples of this build (the heapsort as the
// reference, itself and the quicksort timed); nothing here asserts a
// measured time, only how the rows hold what compare found.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "run_program.h"
#include "timing.h"

namespace {

namespace fs = std::filesystem;

const fs::path kHeapSort = SORTBENCH_HEAP_SORT_PROGRAM;
const fs::path kQuickSort = SORTBENCH_QUICK_SORT_PROGRAM;

// Sizes other than the default ones, so that a row timed at the defaults
// is seen.
const std::vector<int64_t> kSizes{64, 512, 2048};

roster::Row row(std::string name, roster::Outcome outcome) {
  roster::Row r;
  r.name = std::move(name);
  r.outcome = outcome;
  return r;
}

// A roster of four rows: two that passed and are timed, one that failed
// (named in the request, with times left from before), and one passed but
// not named; timed once for the suite.
class TimeAgainst : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new sbtest::TempDir;
    roster_ = new roster::Roster;
    roster_->rows = {row("heap", roster::Outcome::kPassed),
                     row("quick", roster::Outcome::kPassed),
                     row("wrong", roster::Outcome::kFailed),
                     row("unnamed", roster::Outcome::kPassed)};
    roster_->rows[2].times = {roster::TimeRatio{.N = 64, .ratio = 2}};
    roster::TimingRequest request;
    request.reference = kHeapSort;
    request.referenceName = "heap_sort";
    request.programs = {{0, kHeapSort}, {1, kQuickSort}, {2, kQuickSort}};
    request.sizes = kSizes;
    request.folder = dir_->path() / "work";
    request.rounds = 3;
    try {
      roster::timeAgainst(*roster_, request);
    } catch (const std::exception& e) {
      error_ = e.what();
    }
  }
  static void TearDownTestSuite() {
    delete roster_;
    delete dir_;
  }
  void SetUp() override { ASSERT_EQ(error_, ""); }

  static const roster::Roster& timed() { return *roster_; }
  static const fs::path& folder() { return dir_->path(); }

 private:
  static inline sbtest::TempDir* dir_ = nullptr;
  static inline roster::Roster* roster_ = nullptr;
  static inline std::string error_;
};

std::vector<int64_t> sizesOf(const std::vector<roster::TimeRatio>& times) {
  std::vector<int64_t> sizes;
  for (const roster::TimeRatio& t : times) sizes.push_back(t.N);
  return sizes;
}

TEST_F(TimeAgainst, PassedRowsGetATimeAtEachSizeAsked) {
  const roster::Roster& r = timed();
  EXPECT_EQ(r.reference, "heap_sort");
  EXPECT_EQ(r.sizes, kSizes);
  EXPECT_EQ(sizesOf(r.rows[0].times), kSizes);
  EXPECT_EQ(sizesOf(r.rows[1].times), kSizes);
}

TEST_F(TimeAgainst, RowsNotPassedOrNotNamedGetNone) {
  const roster::Roster& r = timed();
  EXPECT_TRUE(r.rows[2].times.empty()) << "a failed row keeps old times";
  EXPECT_TRUE(r.rows[3].times.empty());
}

TEST_F(TimeAgainst, EachIntervalHoldsItsRatio) {
  const roster::Roster& r = timed();
  for (const size_t i : {size_t{0}, size_t{1}}) {
    for (const roster::TimeRatio& t : r.rows[i].times) {
      SCOPED_TRACE(r.rows[i].name + " at N = " + std::to_string(t.N));
      EXPECT_GT(t.low, 0);
      EXPECT_LE(t.low, t.ratio);
      EXPECT_LE(t.ratio, t.high);
      EXPECT_EQ(t.significant, t.low > 1 || t.high < 1);
    }
  }
}

TEST_F(TimeAgainst, KeepsNoWorkFolderOfItsOwn) {
  // The counted runs are kept for the next roster; the folders of the
  // runs are removed.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder() / "work")) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"kept"});
}

// compare's analysis of one size, with or without a ratio.
compare::SizeAnalysis sized(std::optional<compare::RatioSummary> ratio) {
  compare::SizeAnalysis size;
  size.ratio = ratio;
  return size;
}

compare::RatioSummary ratio(double estimate, double low, double high) {
  compare::RatioSummary r;
  r.ratio = estimate;
  r.low = low;
  r.high = high;
  return r;
}

TEST(TimesOf, ASizeWithoutARatioIsLeftOutAndTheIntervalDecides) {
  const compare::ProgramAnalysis analysis{
      sized(ratio(0.9, 0.8, 0.95)), sized(std::nullopt),
      sized(ratio(1.0, 0.9, 1.1)), sized(ratio(1.2, 1.05, 1.3)),
      sized(ratio(1.0, 1.0, 1.1))};
  const std::vector<roster::TimeRatio> times =
      roster::timesOf(analysis, {8, 16, 32, 64, 128});
  ASSERT_EQ(sizesOf(times), (std::vector<int64_t>{8, 32, 64, 128}));
  const bool significant[] = {true, false, true, false};
  for (size_t i = 0; i < times.size(); ++i) {
    SCOPED_TRACE("N = " + std::to_string(times[i].N));
    EXPECT_EQ(times[i].significant, significant[i]);
  }
  EXPECT_EQ(times[2].ratio, 1.2);
  EXPECT_EQ(times[2].low, 1.05);
  EXPECT_EQ(times[2].high, 1.3);
}

// A folder with a program and, in its timing folder, what stands for its
// twin.
fs::path fakeProgram(const fs::path& dir, const fs::path& program,
                     const fs::path& twin) {
  fs::create_directories(dir / "timing");
  fs::copy_file(program, dir / "sortbench-fake");
  if (!twin.empty()) fs::copy_file(twin, dir / "timing" / "sortbench-fake");
  return dir / "sortbench-fake";
}

TEST(TimeAgainstRefuses, ABadRequestSaysWhy) {
  sbtest::TempDir dir;
  const fs::path script = dir.path() / "says-nothing";
  std::ofstream(script) << "#!/bin/sh\necho hello\n";
  fs::permissions(script, fs::perms::owner_all);
  // The counted program stands where its twin should: the one beside
  // the reference names no timing twin.
  const fs::path countedAsTwin =
      fakeProgram(dir.path() / "counted", kHeapSort, kHeapSort);
  const fs::path notSortbench =
      fakeProgram(dir.path() / "other", script, script);
  const fs::path noTwin = fakeProgram(dir.path() / "alone", kHeapSort, "");
  const fs::path missing = dir.path() / "sortbench-missing";
  const fs::path twin =
      kHeapSort.parent_path() / "timing" / kHeapSort.filename();
  struct Case {
    const char* what;
    fs::path reference;
    fs::path program;
    std::string says;
  } const cases[] = {
      {"missing reference", missing, kQuickSort,
       missing.string() + ": no such program"},
      {"missing program", kHeapSort, missing,
       missing.string() + ": no such program"},
      {"reference without a twin", noTwin, kQuickSort,
       "no timing twin of " + noTwin.string()},
      {"a twin given", twin, kQuickSort, "no timing twin of " + twin.string()},
      {"a counted program as its twin", countedAsTwin, kQuickSort,
       countedAsTwin.string() + " is not a sortbench program"},
      {"not a sortbench program", notSortbench, kQuickSort,
       notSortbench.string() + " is not a sortbench program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    roster::Roster r;
    r.rows = {row("a", roster::Outcome::kPassed)};
    roster::TimingRequest request;
    request.reference = c.reference;
    request.referenceName = "reference";
    request.programs = {{0, c.program}};
    request.sizes = kSizes;
    request.folder = dir.path() / "work";
    request.rounds = 1;
    try {
      roster::timeAgainst(r, request);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
          << e.what();
    }
    EXPECT_TRUE(r.rows[0].times.empty());
  }
}

TEST(TimeAgainstRefuses, ARequestOutsideTheRosterBeforeAnyRun) {
  sbtest::TempDir dir;
  struct Case {
    const char* what;
    std::vector<std::pair<size_t, fs::path>> programs;
    std::vector<int64_t> sizes;
    std::string says;
  } const cases[] = {
      {"a row past the last",
       {{1, kQuickSort}},
       kSizes,
       "no row 1 in a roster of 1"},
      {"no size", {{0, kQuickSort}}, {}, "no size to time at"},
      {"a size too large",
       {{0, kQuickSort}},
       {64, int64_t{1} << 21},
       "cannot time at N = 2097152"},
      {"a size below zero", {{0, kQuickSort}}, {-1}, "cannot time at N = -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    roster::Roster r;
    r.rows = {row("a", roster::Outcome::kPassed)};
    r.rows[0].times = {roster::TimeRatio{.N = 64, .ratio = 2}};
    roster::TimingRequest request;
    request.reference = kHeapSort;
    request.programs = c.programs;
    request.sizes = c.sizes;
    request.folder = dir.path() / "work";
    try {
      roster::timeAgainst(r, request);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(r.rows[0].times.size(), 1u) << "the roster was changed";
    EXPECT_FALSE(fs::exists(dir.path() / "work")) << "a run was started";
  }
}

}  // namespace
