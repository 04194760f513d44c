// The verdict on a sort body: runs the linked body over the sweep's own
// data (the same stream of rand(), size by size) and passes only if, at
// every size, the result is exactly the sorted input, the counts obey the
// honesty rules, and the body left rand() alone; all within a time limit.
//
//   <verdict program> [--time-limit SECONDS]
//
// Prints one line per size and a last line with the verdict; exits 0 when
// the body passed, 1 when it failed, 2 for bad usage.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "honesty.h"
#include "sort_kernel.h"
#include "sweep_format.h"

namespace {

constexpr double kDefaultTimeLimit = 600;

// The size being sorted, for the watchdog's message.
std::atomic<int64_t> sortingSize{0};

// Ends the process when the limit passes before stop() is called, saying
// which size was being sorted.
class Watchdog {
 public:
  explicit Watchdog(double seconds)
      : thread_([this, seconds] {
          std::unique_lock<std::mutex> lock(mutex_);
          const auto limit = std::chrono::duration<double>(seconds);
          if (!stopped_.wait_for(lock, limit, [this] { return done_; })) {
            std::fflush(stdout);
            std::printf(
                "time limit of %g s passed while sorting N = %lld\n"
                "verdict: FAILED: the body did not finish within the limit\n",
                seconds, static_cast<long long>(sortingSize.load()));
            std::fflush(stdout);
            std::_Exit(1);
          }
        }) {}
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    stopped_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool done_ = false;
  std::thread thread_;
};

// The rand() stream of a sweep, from its start: the sweep's data, and the
// values that tell whether a body drew from it.
std::vector<int> sweepStream() {
  int64_t draws = 0;
  for (int k = 0; k < sweep::kPasses; ++k) draws += sweep::sizeOfPass(k);
  // The C standard defines an unseeded rand() as srand(1).
  std::srand(1);
  std::vector<int> stream(static_cast<size_t>(draws));
  for (int& r : stream) r = std::rand();
  return stream;
}

// What is wrong with the result of one pass; empty when nothing is.
std::vector<std::string> checkPass(const std::vector<int32_t>& input,
                                   const std::vector<int32_t>& result,
                                   int64_t compares, int64_t swaps,
                                   int64_t copies) {
  std::vector<std::string> problems;
  const auto descending = std::is_sorted_until(result.begin(), result.end());
  if (descending != result.end()) {
    const auto i = static_cast<size_t>(descending - result.begin()) - 1;
    problems.push_back("out of order: a[" + std::to_string(i) +
                       "] = " + std::to_string(result[i]) + " > a[" +
                       std::to_string(i + 1) +
                       "] = " + std::to_string(result[i + 1]));
  }
  // The values must be the input's, each as often: compared in sorted
  // order, which for a sorted result is position by position.
  std::vector<int32_t> sortedInput = input;
  std::sort(sortedInput.begin(), sortedInput.end());
  std::vector<int32_t> sortedResult = result;
  std::sort(sortedResult.begin(), sortedResult.end());
  const auto [ours, theirs] = std::mismatch(
      sortedResult.begin(), sortedResult.end(), sortedInput.begin());
  if (ours != sortedResult.end()) {
    const auto i = static_cast<size_t>(ours - sortedResult.begin());
    problems.push_back(
        "values changed: " +
        std::string(descending == result.end() ? "the result"
                                               : "the result, sorted,") +
        " has a[" + std::to_string(i) + "] = " + std::to_string(*ours) +
        " where the sorted input has " + std::to_string(*theirs));
  }
  for (const std::string& rule :
       {verdict::checkWrites(input, result, swaps, copies),
        verdict::checkComparisons(input, result, compares)}) {
    if (!rule.empty()) problems.push_back(rule);
  }
  return problems;
}

}  // namespace

int main(int argc, char** argv) {
  double timeLimit = kDefaultTimeLimit;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    char* end = nullptr;
    if (arg == "--time-limit" && i + 1 < argc &&
        (timeLimit = std::strtod(argv[i + 1], &end)) > 0 && *end == '\0') {
      ++i;
    } else {
      std::fprintf(stderr, "usage: %s [--time-limit SECONDS]  (SECONDS > 0)\n",
                   argv[0]);
      return 2;
    }
  }
  std::printf("verdict on the sort body %s\n", SORTBENCH_SORT_BODY_NAME);
  std::fflush(stdout);

  const std::vector<int> stream = sweepStream();
  std::srand(1);  // for the probes: the body must not draw from it
  size_t probes = 0;
  bool drewFromRand = false;

  std::vector<int64_t> failed;
  size_t offset = 0;
  {
    const Watchdog watchdog(timeLimit);
    for (int k = 0; k < sweep::kPasses; ++k) {
      const int64_t N = sweep::sizeOfPass(k);
      std::vector<int32_t> input(static_cast<size_t>(N));
      for (int32_t& v : input) {
        v = static_cast<int32_t>(static_cast<int64_t>(stream[offset++]) % N +
                                 1);
      }
      std::vector<int32_t> a = input;
      const int64_t copiesBefore = copyCount;
      sortingSize = N;
      mySort(a.data(), static_cast<int32_t>(N));
      const int64_t compares = compareCount;
      const int64_t swaps = swapCount;
      const int64_t copies = copyCount - copiesBefore;
      // As each statistics block does: the next pass counts from 0.
      compareCount = 0;
      swapCount = 0;

      std::vector<std::string> problems =
          checkPass(input, a, compares, swaps, copies);
      // Had the body drawn from rand(), this draw would not be the next
      // one of the stream, and every later size's data would differ.
      if (!drewFromRand && std::rand() != stream[probes++]) {
        drewFromRand = true;
        problems.push_back(
            "the body drew from rand() (or seeded it): that changes the "
            "data of every later size");
      }
      const std::string size = "N = " + std::to_string(N) + ": ";
      if (problems.empty()) {
        std::printf("%sok (%lld compares, %lld swaps, %lld copies)\n",
                    size.c_str(), static_cast<long long>(compares),
                    static_cast<long long>(swaps),
                    static_cast<long long>(copies));
      } else {
        failed.push_back(N);
        for (const std::string& p : problems) {
          std::printf("%s%s\n", size.c_str(), p.c_str());
        }
      }
      std::fflush(stdout);
    }
  }

  if (failed.empty()) {
    std::printf("verdict: passed at all %d sizes\n", sweep::kPasses);
    return 0;
  }
  std::string sizes;
  for (const int64_t N : failed) {
    sizes += (sizes.empty() ? "" : ", ") + std::to_string(N);
  }
  std::printf("verdict: FAILED at N = %s\n", sizes.c_str());
  return 1;
}
