#include "run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "adversary.h"
#include "growth_fit.h"
#include "guards.h"
#include "honesty.h"
#include "prediction.h"
#include "protocol.h"
#include "sweep_data.h"
#include "tool.h"
#include "watched.h"

namespace verdict {

namespace {

using protocol::Rule;

// The inputs other than the sweep's own are checked up to this size: a
// quadratic sort is done with them in seconds.
constexpr int64_t kOtherInputsLargest = 16384;
// The probe for comparisons outside myCompare runs at these sizes.
constexpr std::array<int64_t, 2> kProbeSizes{64, 1024};

// The verdict's run: its settings, its inputs and what it has found.
class Verdict {
 public:
  explicit Verdict(const Settings& settings)
      : settings_(settings), start_(std::chrono::steady_clock::now()) {}

  // Runs every check; returns the exit status after saying the last line.
  int run() {
    // Under the work clock the sizes skipped follow from the counts alone;
    // the watchdog, which reads the real one, would not.
    std::optional<Watchdog> watchdog;
    if (settings_.workClock == 0) watchdog.emplace(settings_.timeLimit);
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
    if (settings_.workClock > 0) return worked_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                         start_)
        .count();
  }

  // Sorts input watched, and takes its time by the clock of the settings.
  Sorted sort(const std::vector<int32_t>& input, std::string_view name) {
    Sorted sorted = sortWatched(input, name);
    if (settings_.workClock > 0) {
      sorted.seconds =
          settings_.workClock *
          static_cast<double>(sorted.tallies.compares + sorted.tallies.swaps +
                              sorted.tallies.copies);
      worked_ += sorted.seconds;
    }
    return sorted;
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
      const Sorted sorted = sort(input, name);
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
        doneSorting();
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
      const Sorted sorted = sort(values, input.name);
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
      doneSorting();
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
      const Sorted sorted = sort(input, "");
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
  double worked_ = 0;    // the seconds of the sorts by the work clock
};

}  // namespace

int runVerdict(const Settings& settings) { return Verdict(settings).run(); }

}  // namespace verdict
