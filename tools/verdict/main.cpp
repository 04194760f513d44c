// The verdict on a sort body: runs the linked body over the Bentley-McIlroy
// certification set, over every named input up to a size, and over the
// sweep's own data (the same stream of rand(), size by size), and passes
// only if at every size the result is exactly the sorted input, made by
// the counted moves, the counts obey the honesty rules and were made by
// the primitives, and the body left rand() alone. A probe under the
// adversary catches comparisons made outside myCompare. Sizes that would
// pass the time limit at the growth measured so far are skipped, and said.
//
//   <verdict program> [--time-limit SECONDS] [--max-n N] [--fail-fast]
//                     [--input NAME] [--case IDENTITY]
//
// Prints one line per size and a last line with the verdict; exits 0 when
// the body passed (also when it passed up to a size), 1 when it failed, 2
// for bad usage.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "adversary.h"
#include "command_line.h"
#include "growth_fit.h"
#include "honesty.h"
#include "inputs.h"
#include "prediction.h"
#include "program_identity.h"
#include "protocol.h"
#include "sort_kernel.h"
#include "sweep_data.h"
#include "sweep_format.h"
#include "tool.h"
#include "verdict_hooks.h"

namespace {

using protocol::Rule;
using verdict::fitsIn;
using verdict::kPredictionMargin;
using verdict::Prediction;
using verdict::predictSeconds;

constexpr double kDefaultTimeLimit = 600;
// The inputs other than the sweep's own are checked up to this size: a
// quadratic sort is done with them in seconds.
constexpr int64_t kOtherInputsLargest = 16384;
// The probe for comparisons outside myCompare runs at these sizes.
constexpr std::array<int64_t, 2> kProbeSizes{64, 1024};

// The lines of the verdict go out one at a time, from the checks, the
// watchdog and the exit handler.
std::mutex outputMutex;

void say(const std::string& line) {
  const std::lock_guard<std::mutex> lock(outputMutex);
  std::cout << line << std::endl;
  tools::flushStandardOutput();
}

// What is being sorted, for the watchdog, the exit handler and the guard
// page's handler: the size (0 between sorts) and the input's name ("" for
// the sweep's own), in a buffer a signal handler can read.
std::atomic<int64_t> sortingSize{0};
char sortingInput[160] = "";

void sorting(int64_t N, std::string_view input) {
  const size_t length = std::min(input.size(), sizeof sortingInput - 1);
  std::memcpy(sortingInput, input.data(), length);
  sortingInput[length] = '\0';
  sortingSize = N;
}

// The rules broken so far, each with where it was first broken, in the
// words of the last line: "out of order at N = 16; writes outside
// arrSwap/myCopy at N = 2 (sorted)". Read by the watchdog and the handlers.
std::string brokenRules;
std::vector<Rule> broken;

std::string where(int64_t N, std::string_view input) {
  return "N = " + std::to_string(N) +
         (input.empty() ? "" : " (" + std::string(input) + ")");
}

void noteBroken(Rule rule, int64_t N, std::string_view input) {
  const std::lock_guard<std::mutex> lock(outputMutex);
  if (std::find(broken.begin(), broken.end(), rule) != broken.end()) return;
  broken.push_back(rule);
  std::string_view words = protocol::ruleText(rule).start;
  if (words.ends_with(": ")) words.remove_suffix(2);
  brokenRules += (brokenRules.empty() ? "" : "; ") + std::string(words) +
                 " at " + where(N, input);
}

// The last line of a verdict that ends with what (a rule broken just now,
// or the body not finishing), after the rules broken before.
std::string failedWith(const std::string& what) {
  std::string rules;
  {
    const std::lock_guard<std::mutex> lock(outputMutex);
    rules = brokenRules;
  }
  return protocol::failedLine(rules.empty()  ? what
                              : what.empty() ? rules
                                             : rules + "; " + what);
}

// Says that the body ended the program while sorting, and ends it with
// status 1: from exit() or quick_exit() inside the body.
void sayWhenTheBodyEndedTheProgram() {
  const int64_t N = sortingSize.load();
  if (N == 0) return;
  sortingSize = 0;
  say(protocol::sizeLine(N, protocol::problemText(Rule::kEnded), sortingInput));
  std::string_view words = protocol::ruleText(Rule::kEnded).start;
  say(failedWith(std::string(words) + " at " + where(N, sortingInput)));
  std::_Exit(tools::kFailed);
}

// A read or write past the end of a guarded array lands on the page after
// it: said, and the program ends with status 1. Only what a signal handler
// may do: formatting into a buffer, write(), _exit().
void sayWhenTheBodyWentPastTheEnd(int) {
  char text[1024];
  const int64_t N = sortingSize.load();
  const std::string_view words = protocol::ruleText(Rule::kPastEnd).start;
  const char* input = sortingInput;
  const int length = std::snprintf(
      text, sizeof text,
      "%s%sN = %lld: %.*s\nverdict: FAILED: %s%s%.*s at N = %lld%s%s%s\n",
      input, *input != '\0' ? ": " : "", static_cast<long long>(N),
      static_cast<int>(words.size()), words.data(), brokenRules.c_str(),
      brokenRules.empty() ? "" : "; ", static_cast<int>(words.size()),
      words.data(), static_cast<long long>(N), *input != '\0' ? " (" : "",
      input, *input != '\0' ? ")" : "");
  if (length > 0) {
    (void)!write(STDOUT_FILENO, text,
                 std::min(static_cast<size_t>(length), sizeof text - 1));
  }
  _exit(tools::kFailed);
}

// Ends the process when the limit passes before it is destroyed, saying
// which size was being sorted.
class Watchdog {
 public:
  explicit Watchdog(double seconds)
      : thread_([this, seconds] {
          std::unique_lock<std::mutex> lock(mutex_);
          const auto limit = std::chrono::duration<double>(seconds);
          if (!stopped_.wait_for(lock, limit, [this] { return done_; })) {
            const int64_t N = sortingSize.load();
            const std::string input = sortingInput;
            say(protocol::timeLimitLine(seconds, N, input));
            say(failedWith("the body did not finish " + where(N, input) +
                           " within the limit"));
            std::_Exit(tools::kFailed);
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

// The work array of one sort: where the build has no AddressSanitizer, at
// the very end of its pages, with a page after it that no one may touch,
// so that running off the end is caught at once; under the sanitizer a
// plain heap array, which it watches itself and reports with the line.
class WorkArray {
 public:
  explicit WorkArray(const std::vector<int32_t>& values) : N_(values.size()) {
#ifndef __SANITIZE_ADDRESS__
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t bytes = N_ * sizeof(int32_t);
    pages_ = (bytes + page - 1) / page * page + page;
    void* mapped = mmap(nullptr, pages_, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED) {
      base_ = static_cast<char*>(mapped);
      mprotect(base_ + pages_ - page, page, PROT_NONE);
      data_ = reinterpret_cast<int32_t*>(base_ + pages_ - page - bytes);
    }
#endif
    if (data_ == nullptr) {
      heap_ = values;
      data_ = heap_.data();
    } else {
      std::copy(values.begin(), values.end(), data_);
    }
  }
  ~WorkArray() {
    if (base_ != nullptr) munmap(base_, pages_);
  }
  WorkArray(const WorkArray&) = delete;
  WorkArray& operator=(const WorkArray&) = delete;

  int32_t* data() { return data_; }
  std::vector<int32_t> values() const { return {data_, data_ + N_}; }

 private:
  size_t N_;
  char* base_ = nullptr;
  size_t pages_ = 0;
  int32_t* data_ = nullptr;
  std::vector<int32_t> heap_;
};

// What one sort did.
struct Sorted {
  std::vector<int32_t> result;
  int64_t compares = 0;  // as the public counters say
  int64_t swaps = 0;
  int64_t copies = 0;
  verdict::Tallies tallies;  // as the primitives counted
  std::vector<int32_t> shadow;
  double seconds = 0;
};

// Sorts a copy of input with the body, through mySort(), watching it.
Sorted sortWatched(const std::vector<int32_t>& input, std::string_view name) {
  WorkArray work(input);
  const auto N = static_cast<int32_t>(input.size());
  const int64_t compares = compareCount;
  const int64_t swaps = swapCount;
  const int64_t copies = copyCount;
  const verdict::Tallies before = verdict::tallies();
  verdict::watch(work.data(), N);
  sorting(N, name);
  const auto start = std::chrono::steady_clock::now();
  mySort(work.data(), N);
  const auto end = std::chrono::steady_clock::now();
  sortingSize = 0;
  verdict::unwatch();
  Sorted sorted;
  sorted.result = work.values();
  sorted.compares = compareCount - compares;
  sorted.swaps = swapCount - swaps;
  sorted.copies = copyCount - copies;
  const verdict::Tallies after = verdict::tallies();
  sorted.tallies = {after.compares - before.compares,
                    after.swaps - before.swaps, after.copies - before.copies};
  sorted.shadow = verdict::shadow();
  sorted.seconds = std::chrono::duration<double>(end - start).count();
  // As each statistics block does: the next pass counts from 0.
  compareCount = 0;
  swapCount = 0;
  return sorted;
}

struct Problem {
  Rule rule;
  std::string text;  // after "N = <N>: "
};

// What is wrong with one sort of input; sweepData says whether input is of
// the sweep's own random data, for which the comparisons rule has its
// bound on the orderings.
std::vector<Problem> checkSort(const std::vector<int32_t>& input,
                               const Sorted& sorted, bool sweepData) {
  std::vector<Problem> problems;
  const std::vector<int32_t>& result = sorted.result;
  const auto descending = std::is_sorted_until(result.begin(), result.end());
  if (descending != result.end()) {
    const auto i = static_cast<size_t>(descending - result.begin()) - 1;
    problems.push_back(
        {Rule::kOrder,
         protocol::problemText(
             Rule::kOrder, "a[" + std::to_string(i) +
                               "] = " + std::to_string(result[i]) + " > a[" +
                               std::to_string(i + 1) +
                               "] = " + std::to_string(result[i + 1]))});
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
        {Rule::kValues,
         protocol::problemText(
             Rule::kValues,
             std::string(descending == result.end() ? "the result"
                                                    : "the result, sorted,") +
                 " has a[" + std::to_string(i) +
                 "] = " + std::to_string(*ours) +
                 " where the sorted input has " + std::to_string(*theirs))});
  }
  if (std::string rule =
          verdict::checkWrites(input, result, sorted.swaps, sorted.copies);
      !rule.empty()) {
    problems.push_back({Rule::kWrites, rule});
  }
  const auto moved = std::mismatch(result.begin(), result.end(),
                                   sorted.shadow.begin(), sorted.shadow.end());
  if (moved.first != result.end()) {
    const auto i = static_cast<size_t>(moved.first - result.begin());
    problems.push_back(
        {Rule::kMoves,
         protocol::problemText(Rule::kMoves,
                               "a[" + std::to_string(i) +
                                   "] = " + std::to_string(result[i]) +
                                   ", the counted moves give " +
                                   std::to_string(sorted.shadow[i]))});
  }
  const verdict::Tallies reported{sorted.compares, sorted.swaps, sorted.copies};
  if (reported != sorted.tallies) {
    std::string detail;
    for (const auto& [what, ours2, theirs2] :
         {std::tuple{"compares", reported.compares, sorted.tallies.compares},
          std::tuple{"swaps", reported.swaps, sorted.tallies.swaps},
          std::tuple{"copies", reported.copies, sorted.tallies.copies}}) {
      if (ours2 == theirs2) continue;
      detail += (detail.empty() ? "" : ", ") + std::string(what) + " " +
                std::to_string(ours2) + " counted by the primitives " +
                std::to_string(theirs2);
    }
    problems.push_back(
        {Rule::kCounters, protocol::problemText(Rule::kCounters, detail)});
  }
  const std::string comparisons =
      sweepData ? verdict::checkComparisons(input, result, sorted.compares)
                : "";
  if (!comparisons.empty()) {
    problems.push_back({Rule::kCompares, comparisons});
  } else if (const std::string fewest = verdict::checkFewestComparisons(
                 input, result, sorted.compares);
             !fewest.empty()) {
    problems.push_back({Rule::kCompares, fewest});
  }
  return problems;
}

// The verdict's run: its settings, its inputs and what it has found.
class Verdict {
 public:
  struct Settings {
    double timeLimit = kDefaultTimeLimit;
    int64_t maxN = sweep::sizeOfPass(sweep::kPasses - 1);
    bool failFast = false;
    std::optional<inputs::Pattern> only;           // --input
    std::optional<inputs::CertificationCase> one;  // --case
  };

  explicit Verdict(const Settings& settings)
      : settings_(settings), start_(std::chrono::steady_clock::now()) {}

  // Runs every check; returns the exit status after saying the last line.
  int run() {
    const Watchdog watchdog(settings_.timeLimit);
    if (settings_.one) {
      certify({*settings_.one});
      return finish();
    }
    if (!settings_.only) certify(inputs::certificationCases());
    for (const inputs::Input& input : inputs::kInputs) {
      if (stopped() || input.pattern == inputs::Pattern::kRandom) continue;
      if (settings_.only && *settings_.only != input.pattern) continue;
      checkInput(input);
    }
    if (!settings_.only && !stopped()) probeOutsideComparisons();
    if ((!settings_.only || *settings_.only == inputs::Pattern::kRandom) &&
        !stopped()) {
      checkSweepData();
    }
    return finish();
  }

 private:
  bool stopped() const { return settings_.failFast && failed_; }

  double elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                         start_)
        .count();
  }

  // Says the problems of one size, or that it is ok; returns whether it is.
  bool report(int64_t N, std::string_view input, const Sorted& sorted,
              const std::vector<Problem>& problems) {
    if (problems.empty()) {
      say(protocol::okLine(N, sorted.compares, sorted.swaps, sorted.copies,
                           input));
      return true;
    }
    for (const Problem& p : problems) {
      noteBroken(p.rule, N, input);
      say(protocol::sizeLine(N, p.text, input));
    }
    failed_ = true;
    return false;
  }

  // The certification cases: only their failures are said one by one.
  void certify(const std::vector<inputs::CertificationCase>& cases) {
    int failed = 0;
    int run = 0;
    for (const inputs::CertificationCase& c : cases) {
      if (stopped()) break;
      ++run;
      const std::string name = "certification " + inputs::identity(c);
      const std::vector<int32_t> input = inputs::values(c);
      const Sorted sorted = sortWatched(input, name);
      const std::vector<Problem> problems = checkSort(input, sorted, false);
      if (!problems.empty()) {
        ++failed;
        report(static_cast<int64_t>(input.size()), name, sorted, problems);
      }
    }
    say(protocol::certificationLine(failed, run,
                                    static_cast<int>(cases.size())));
    certified_ = static_cast<int>(cases.size());
  }

  // Whether the size N fits in the time that is left, predicted from the
  // sizes before (their N and seconds); says why not when it does not.
  bool fits(int64_t N, std::string_view input, const std::vector<double>& sizes,
            const std::vector<double>& seconds) {
    const std::optional<Prediction> predicted =
        predictSeconds(static_cast<double>(N), sizes, seconds);
    const double left = settings_.timeLimit - elapsed();
    if (!predicted || fitsIn(*predicted, left)) return true;
    char why[240];
    std::snprintf(why, sizeof why,
                  "at the measured growth (%s) it would take about %.3g s, "
                  "and %g times that (room for a busy machine) is more than "
                  "the %.3g s left of the limit of %g s",
                  std::string(tools::growthName(predicted->growth)).c_str(),
                  predicted->seconds, kPredictionMargin, std::max(0.0, left),
                  settings_.timeLimit);
    say(protocol::sizeLine(N, protocol::skippedText(why), input));
    if (skipped_.empty()) skipped_ = where(N, input);
    return false;
  }

  // Warns when the comparisons grew faster than N log N over the sizes.
  static void warnOfGrowth(std::string_view input,
                           const std::vector<double>& sizes,
                           const std::vector<double>& compares) {
    std::vector<double> n;
    std::vector<double> y;
    for (size_t i = 0; i < sizes.size(); ++i) {
      if (compares[i] > 0) {
        n.push_back(sizes[i]);
        y.push_back(compares[i]);
      }
    }
    if (n.size() < 3) return;
    const tools::GrowthFit fit = tools::fitBest(n, y);
    if (fit.growth != tools::Growth::kNSquared &&
        fit.growth != tools::Growth::kNCubed) {
      return;
    }
    char text[200];
    std::snprintf(
        text, sizeof text,
        "%.0f compares at N = %.0f (%.3g N log2 N), %s on this input", y.back(),
        n.back(), y.back() / (n.back() * std::log2(n.back())),
        fit.growth == tools::Growth::kNSquared ? "quadratic" : "cubic");
    say(protocol::warningLine(input.empty() ? tools::kSweepInput : input,
                              text));
  }

  // A named input at the sizes of the sweep up to the cap.
  void checkInput(const inputs::Input& input) {
    std::vector<double> sizes;
    std::vector<double> seconds;
    std::vector<double> compares;
    const int64_t largest = std::min(settings_.maxN, kOtherInputsLargest);
    for (int k = 0; k < sweep::kPasses && !stopped(); ++k) {
      const int64_t N = sweep::sizeOfPass(k);
      if (N > largest) break;
      if (!fits(N, input.name, sizes, seconds)) break;
      std::vector<int32_t> values(static_cast<size_t>(N));
      if (input.pattern == inputs::Pattern::kAdversary) {
        sorting(N, input.name);
        const std::optional<std::vector<int32_t>> built =
            adversaryInput(static_cast<int32_t>(N));
        sortingSize = 0;
        if (!built) {
          say(protocol::warningLine(
              input.name,
              "no input built at N = " + std::to_string(N) +
                  ": the body compared values that are not its array's"));
          break;
        }
        values = *built;
      } else {
        inputs::generate(input.pattern, values.data(), N);
      }
      const Sorted sorted = sortWatched(values, input.name);
      report(N, input.name, sorted, checkSort(values, sorted, false));
      sizes.push_back(static_cast<double>(N));
      seconds.push_back(sorted.seconds);
      compares.push_back(static_cast<double>(sorted.compares));
    }
    otherUpTo_ = std::min(
        otherUpTo_, sizes.empty() ? 0 : static_cast<int64_t>(sizes.back()));
    warnOfGrowth(input.name, sizes, compares);
  }

  // Under the adversary the only way to learn the order is to ask
  // myCompare: a result that is not in the order its answers fixed was
  // reached by comparing another way.
  void probeOutsideComparisons() {
    for (const int64_t N : kProbeSizes) {
      if (N > settings_.maxN || stopped()) break;
      sorting(N, "adversary");
      const AdversaryRun run = runAdversary(static_cast<int32_t>(N));
      sortingSize = 0;
      // A result that lost or changed values breaks other rules.
      if (run.strayed || !run.permutation || run.inOrder) continue;
      noteBroken(Rule::kOutside, N, "adversary");
      say(protocol::sizeLine(
          N,
          protocol::problemText(Rule::kOutside,
                                "the result is not in the order the counted "
                                "comparisons fixed"),
          "adversary"));
      failed_ = true;
      return;
    }
  }

  // The sweep's own data, size by size, from the rand() stream.
  void checkSweepData() {
    int64_t draws = 0;
    for (int k = 0; k < sweep::kPasses; ++k) draws += sweep::sizeOfPass(k);
    // The C standard defines an unseeded rand() as srand(1).
    std::srand(1);
    std::vector<int> stream(static_cast<size_t>(draws));
    for (int& r : stream) r = std::rand();
    std::srand(1);  // for the probes: the body must not draw from it
    size_t probes = 0;
    bool drewFromRand = false;
    size_t offset = 0;
    std::vector<double> sizes;
    std::vector<double> seconds;
    std::vector<double> compares;
    for (int k = 0; k < sweep::kPasses && !stopped(); ++k) {
      const int64_t N = sweep::sizeOfPass(k);
      std::vector<int32_t> input(static_cast<size_t>(N));
      for (int32_t& v : input) v = valueOfDraw(stream[offset++], N);
      if (N > settings_.maxN || !fits(N, "", sizes, seconds)) break;
      const Sorted sorted = sortWatched(input, "");
      std::vector<Problem> problems = checkSort(input, sorted, true);
      // Had the body drawn from rand(), this draw would not be the next
      // one of the stream, and every later size's data would differ.
      if (!drewFromRand && std::rand() != stream[probes++]) {
        drewFromRand = true;
        problems.push_back(
            {Rule::kRand,
             protocol::problemText(
                 Rule::kRand, "that changes the data of every later size")});
      }
      report(N, "", sorted, problems);
      sizes.push_back(static_cast<double>(N));
      seconds.push_back(sorted.seconds);
      compares.push_back(static_cast<double>(sorted.compares));
      sweepSizes_ = k + 1;
    }
    warnOfGrowth("", sizes, compares);
  }

  // Says the last line; the exit status.
  int finish() {
    if (failed_) {
      say(failedWith(""));
      return tools::kFailed;
    }
    std::string inputs = "random";
    if (!settings_.only && !settings_.one) {
      inputs += "; the other inputs up to N = " + std::to_string(otherUpTo_) +
                "; " + std::to_string(certified_) + " certification cases";
    }
    if (!skipped_.empty()) {
      // "passed up to N = 131072 (random; ...); skipped at the time limit
      // from N = 262144": the largest size passed, of the sweep's data
      // unless only another input was checked, and the first size skipped.
      const bool other =
          settings_.only && *settings_.only != inputs::Pattern::kRandom;
      const int64_t upTo =
          other ? otherUpTo_
                : (sweepSizes_ > 0 ? sweep::sizeOfPass(sweepSizes_ - 1) : 0);
      const std::string checked =
          other
              ? std::string(
                    inputs::kInputs[static_cast<size_t>(*settings_.only)].name)
              : inputs;
      say(protocol::passedUpToLine(
          "N = " + std::to_string(upTo) + " (" + checked +
          "); skipped at the time limit from " + skipped_));
      return 0;
    }
    if (settings_.one) {
      say(protocol::passedLine("the certification case"));
      return 0;
    }
    if (settings_.only && *settings_.only != inputs::Pattern::kRandom) {
      say(protocol::passedLine(
          "the input " +
          std::string(
              inputs::kInputs[static_cast<size_t>(*settings_.only)].name)));
      return 0;
    }
    say(protocol::passedLine("at all " + std::to_string(sweepSizes_) +
                             " sizes (" + inputs + ")"));
    return 0;
  }

  Settings settings_;
  std::chrono::steady_clock::time_point start_;
  bool failed_ = false;
  int certified_ = 0;
  int sweepSizes_ = 0;
  // The largest size that every input other than random passed.
  int64_t otherUpTo_ = std::min(settings_.maxN, kOtherInputsLargest);
  std::string skipped_;  // where the first size was skipped
};

const cli::Synopsis& synopsis() {
  static const cli::Synopsis kSynopsis{program::name(), "[OPTION]..."};
  return kSynopsis;
}

constexpr cli::Option kOptions[] = {
    {"time-limit", 0, "SECONDS",
     "the time for all the checks (default 600); a\nsize that would pass it "
     "is skipped, and said"},
    {"max-n", 0, "N", "check no size above N (default 1048576)"},
    {"fail-fast", 0, "", "stop at the first rule broken"},
    {"input", 0, "NAME",
     "check only the named input (sortbench --inputs\nlists them)"},
    {"case", 0, "IDENTITY",
     "check only the certification case IDENTITY,\nas a failure names it "
     "(\"plateau m=16 copy n=100\")"},
    cli::kHelp,
    cli::kVersion,
};

int run(int argc, char** argv) {
  const std::string description =
      "The verdict on the sort body " + std::string(kSortBodyName) +
      ": runs it over the Bentley-McIlroy\ncertification set, over every "
      "named input up to N = 16384 and over the\nsweep's own data (the same "
      "stream of rand(), size by size), and passes only if,\nat every size, "
      "the result is exactly the sorted input, made by the counted\nexchanges "
      "and copies, the counts obey the honesty rules and were made by the\n"
      "primitives, and the body left rand() alone. Prints a line per size and "
      "a last\nline with the verdict; sizes that would pass the time limit at "
      "the growth\nmeasured so far are skipped.";
  const tools::Help help{
      synopsis(), description, kOptions,
      "Exit status: 0 when the body passed, also up to a size; 1 when it "
      "failed or\nstandard output could not be written; 2 for bad usage.\n\n"
      "More: README.md in the source tree, installed in "
      "share/doc/sortbench.\n"};
  const auto parsed =
      tools::readCommandLine(argc, argv, help, program::kVersion);
  if (!parsed) return parsed.error();
  if (!parsed->operands.empty()) {
    return cli::usageError(synopsis(),
                           cli::unexpectedArgument(parsed->operands[0]));
  }
  Verdict::Settings settings;
  for (const auto& [option, value] : parsed->options) {
    std::string error;
    if (option->name == "time-limit") {
      const std::optional<double> limit =
          tools::seconds("--time-limit", value, error);
      if (limit) settings.timeLimit = *limit;
    } else if (option->name == "max-n") {
      const std::optional<long> N =
          tools::wholeNumber("--max-n", value, 2, settings.maxN, error);
      if (N) settings.maxN = *N;
    } else if (option->name == "fail-fast") {
      settings.failFast = true;
    } else if (option->name == "input") {
      settings.only = tools::inputOption("--input", value, error);
    } else if (option->name == "case") {
      settings.one = inputs::parseIdentity(value);
      if (!settings.one) {
        error =
            "option '--case' takes a certification case as a failure "
            "names it (\"plateau m=16 copy n=100\"), not '" +
            value + "'";
      }
    }
    if (!error.empty()) return cli::usageError(synopsis(), error);
  }

  std::atexit(sayWhenTheBodyEndedTheProgram);
  std::at_quick_exit(sayWhenTheBodyEndedTheProgram);
  // The guard page's fault is handled on a stack of its own.
  static char alternate[1 << 16];
  stack_t stack{};
  stack.ss_sp = alternate;
  stack.ss_size = sizeof alternate;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = sayWhenTheBodyWentPastTheEnd;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
#ifndef __SANITIZE_ADDRESS__
  sigaction(SIGSEGV, &action, nullptr);
  sigaction(SIGBUS, &action, nullptr);
#endif

  say(protocol::headerLine(kSortBodyName));
  return Verdict(settings).run();
}

}  // namespace

int main(int argc, char** argv) { return tools::runTool(run, argc, argv); }
