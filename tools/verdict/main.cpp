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
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "command_line.h"
#include "honesty.h"
#include "protocol.h"
#include "sort_kernel.h"
#include "sweep_data.h"
#include "sweep_format.h"
#include "tool.h"

namespace {

constexpr double kDefaultTimeLimit = 600;

// The program's name, as it was started.
std::string programName = "sortbench-verdict";

// The lines of the verdict go out one at a time, from the sweep and from
// the watchdog.
std::mutex outputMutex;

// Writes line and a line feed to standard output, flushed.
void say(const std::string& line) {
  const std::lock_guard<std::mutex> lock(outputMutex);
  std::cout << line << std::endl;
  tools::flushStandardOutput();
}

// The size being sorted, for the watchdog's message.
std::atomic<int64_t> sortingSize{0};

// Ends the process when the limit passes before it is destroyed, saying
// which size was being sorted.
class Watchdog {
 public:
  explicit Watchdog(double seconds)
      : thread_([this, seconds] {
          std::unique_lock<std::mutex> lock(mutex_);
          const auto limit = std::chrono::duration<double>(seconds);
          if (!stopped_.wait_for(lock, limit, [this] { return done_; })) {
            say(protocol::timeLimitLine(seconds, sortingSize.load()));
            say(std::string(protocol::kUnfinishedLine));
            std::_Exit(
                tools::standardOutputWhole(programName) ? 1 : tools::kFailed);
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

// What is wrong with the result of one pass: each problem's text after
// "N = <N>: "; empty when nothing is.
std::vector<std::string> checkPass(const std::vector<int32_t>& input,
                                   const std::vector<int32_t>& result,
                                   int64_t compares, int64_t swaps,
                                   int64_t copies) {
  using protocol::Rule;
  std::vector<std::string> problems;
  const auto descending = std::is_sorted_until(result.begin(), result.end());
  if (descending != result.end()) {
    const auto i = static_cast<size_t>(descending - result.begin()) - 1;
    problems.push_back(protocol::problemText(
        Rule::kOrder, "a[" + std::to_string(i) +
                          "] = " + std::to_string(result[i]) + " > a[" +
                          std::to_string(i + 1) +
                          "] = " + std::to_string(result[i + 1])));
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
    problems.push_back(protocol::problemText(
        Rule::kValues,
        std::string(descending == result.end() ? "the result"
                                               : "the result, sorted,") +
            " has a[" + std::to_string(i) + "] = " + std::to_string(*ours) +
            " where the sorted input has " + std::to_string(*theirs)));
  }
  for (const std::string& rule :
       {verdict::checkWrites(input, result, swaps, copies),
        verdict::checkComparisons(input, result, compares)}) {
    if (!rule.empty()) problems.push_back(rule);
  }
  return problems;
}

const cli::Synopsis& synopsis() {
  static const cli::Synopsis kSynopsis{programName, "[--time-limit SECONDS]"};
  return kSynopsis;
}

constexpr cli::Option kOptions[] = {
    {"time-limit", 0, "SECONDS",
     "fail when the body has not sorted every size\nwithin this long "
     "(default 600)"},
    cli::kHelp,
    cli::kVersion,
};

int run(int argc, char** argv) {
  const std::string description =
      "The verdict on the sort body " + std::string(SORTBENCH_SORT_BODY_NAME) +
      ": runs it over the sweep's own data\n(the same stream of rand(), size "
      "by size) and passes only if, at every size,\nthe result is exactly the "
      "sorted input, the counts obey the honesty rules\n(writes only through "
      "arrSwap/myCopy, enough counted comparisons), and the\nbody left rand() "
      "alone; all within the time limit. Prints a line per size\nand a last "
      "line with the verdict.";
  const tools::Help help{
      synopsis(), description, kOptions,
      "Exit status: 0 when the body passed; 1 when it failed or standard "
      "output\ncould not be written; 2 for bad usage.\n\n"
      "More: README.md in the source tree, installed in "
      "share/doc/sortbench.\n"};
  const auto parsed =
      tools::readCommandLine(argc, argv, help, SORTBENCH_VERSION);
  if (!parsed) return parsed.error();
  if (!parsed->operands.empty()) {
    return cli::usageError(synopsis(),
                           cli::unexpectedArgument(parsed->operands[0]));
  }
  double timeLimit = kDefaultTimeLimit;
  for (const auto& [option, value] : parsed->options) {
    std::string error;
    const std::optional<double> limit =
        tools::seconds("--time-limit", value, error);
    if (!limit) return cli::usageError(synopsis(), error);
    timeLimit = *limit;
  }

  say(protocol::headerLine(SORTBENCH_SORT_BODY_NAME));
  const std::vector<int> stream = sweepStream();
  std::srand(1);  // for the probes: the body must not draw from it
  size_t probes = 0;
  bool drewFromRand = false;

  std::string failed;
  size_t offset = 0;
  {
    const Watchdog watchdog(timeLimit);
    for (int k = 0; k < sweep::kPasses; ++k) {
      const int64_t N = sweep::sizeOfPass(k);
      std::vector<int32_t> input(static_cast<size_t>(N));
      for (int32_t& v : input) v = valueOfDraw(stream[offset++], N);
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
            protocol::problemText(protocol::Rule::kRand,
                                  "that changes the data of every later size"));
      }
      if (problems.empty()) {
        say(protocol::okLine(N, compares, swaps, copies));
      } else {
        failed += (failed.empty() ? "" : ", ") + std::to_string(N);
        for (const std::string& p : problems) say(protocol::sizeLine(N, p));
      }
    }
  }
  if (failed.empty()) {
    say(protocol::passedLine(sweep::kPasses));
    return 0;
  }
  say(protocol::failedLine(failed));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 0 && argv[0] != nullptr) {
    programName = std::filesystem::path(argv[0]).filename().string();
  }
  return tools::runTool(programName, run, argc, argv);
}
