#include "run.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cases.h"
#include "growth_fit.h"
#include "honesty.h"
#include "lines.h"
#include "prediction.h"
#include "program_identity.h"
#include "run_data.h"
#include "supervisor.h"
#include "sweep_data.h"
#include "tool.h"
#include "verdict_lines.h"

namespace verdict {

namespace {

using protocol::Rule;

// The inputs other than the sweep's own are checked up to this size: a
// quadratic sort is done with them in seconds.
constexpr int64_t kOtherInputsLargest = 16384;
// The probe for comparisons outside myCompare runs at these sizes.
constexpr std::array<int64_t, 2> kProbeSizes{64, 1024};
// A growth warning is drawn from the sizes from this one up, and only from
// three or more of them: below, a sort's lower-order terms still weigh
// more than its growth.
constexpr int64_t kFittedFrom = 1024;
constexpr size_t kFewestFitted = 3;
// A request to the child holds about this many values at the most.
constexpr size_t kRequestValues = size_t{1} << 20;

// One array to sort: its values, its name in the lines ("" for the sweep's
// own data), and whether the bound on its orderings applies.
struct Job {
  std::vector<int32_t> values;
  std::string name;
  bool orderingBound = false;
};

bool isPowerOfTwo(int64_t N) {
  return N >= 2 && std::has_single_bit(static_cast<uint64_t>(N));
}

// "N = 0 … 33 and 59 other sizes to 4093", "29 sizes of N = 0 … 33":
// how a set of sizes is said.
std::string sizesText(const std::vector<int64_t>& sizes) {
  int small = 0;
  int others = 0;
  int64_t largest = 0;
  for (const int64_t N : sizes) {
    if (N <= kEverySizeUpTo) {
      ++small;
    } else {
      ++others;
      largest = std::max(largest, N);
    }
  }
  std::string text;
  if (small == kEverySizeUpTo + 1) {
    text = "N = 0 … " + std::to_string(kEverySizeUpTo);
  } else if (small > 0) {
    text = std::to_string(small) + (small == 1 ? " size" : " sizes") +
           " of N = 0 … " + std::to_string(kEverySizeUpTo);
  }
  if (others > 0) {
    text += (text.empty() ? "" : " and ") + std::to_string(others) +
            (others == 1 ? " other size" : " other sizes") + " to " +
            std::to_string(largest);
  }
  return text;
}

// The counts of a sort, for the ok line of a size.
std::string okLine(int64_t N, std::string_view input, const Sorted& sorted) {
  return protocol::okLine(N, sorted.compares, sorted.swaps, sorted.copies,
                          input);
}

class Verdict {
 public:
  explicit Verdict(const Settings& settings)
      : settings_(settings), start_(std::chrono::steady_clock::now()) {}

  // Runs every check; returns the exit status after saying the last line.
  int run() {
    // Under the work clock the sizes skipped follow from the counts alone;
    // the child's time limit, which reads the real clock, would not.
    Supervisor child(settings_.workClock > 0 ? 0 : settings_.timeLimit);
    child_ = &child;
    if (settings_.one || settings_.values) {
      sortOne();
    } else {
      if (!settings_.only) exhaustive();
      if (!settings_.only && !stopped()) certify();
      for (const inputs::Input& input : inputs::kInputs) {
        if (input.pattern == inputs::Pattern::kRandom) continue;
        if (settings_.only && *settings_.only != input.pattern) continue;
        if (stopped()) {
          // An input not checked passed at no size.
          otherInputsPower_ = 0;
          otherInputsSmall_ = -1;
          otherInputsOthers_.clear();
          continue;
        }
        checkInput(input);
      }
      if (!settings_.only && !stopped()) probeOutsideComparisons();
      if ((!settings_.only || *settings_.only == inputs::Pattern::kRandom) &&
          !stopped()) {
        checkRandom();
      }
    }
    if (!ended_) {
      // The body's program ends as any does: a leak is reported now, and a
      // destructor of its own may fail.
      const std::optional<ChildEnd> end = child.finish();
      // Past the time limit the verdict stops the body itself, also in the
      // middle of arrays it was sent and no longer waits for: that is the
      // limit's skip, said by the family it cut short, not the body's end.
      if (end && !(end->kind == ChildEnd::Kind::kTimeLimit && timeUp())) {
        failed_ = true;
        lastWords_ =
            std::string(protocol::ruleWords(
                end->kind == ChildEnd::Kind::kPastEnd ? Rule::kPastEnd
                                                      : Rule::kEnded)) +
            " after its last sort: " + end->text();
      }
    }
    return finish();
  }

 private:
  bool stopped() const { return ended_ || (settings_.failFast && failed_); }

  // Whether the time limit has passed: nothing more is sent to the body.
  bool timeUp() const {
    return settings_.timeLimit > 0 && elapsed() >= settings_.timeLimit;
  }

  // Says that the array name of size N, and what follows it, was not
  // sorted: the time limit had passed.
  void sayLimitPassed(int64_t N, std::string_view name) {
    char why[80];
    std::snprintf(why, sizeof why, "the limit of %g s has passed",
                  settings_.timeLimit);
    say(protocol::sizeLine(N, protocol::skippedText(why), name));
    if (skipped_.empty()) skipped_ = where(N, name);
  }

  double elapsed() const {
    if (settings_.workClock > 0) return worked_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                         start_)
        .count();
  }

  // The command that sorts the input name again, at size N.
  std::string reproduce(std::string_view name, int64_t N) const {
    std::string how = settings_.invocation;
    if (name.starts_with("certification ")) {
      return how + " --case \"" +
             std::string(
                 name.substr(std::string_view("certification ").size())) +
             "\"";
    }
    if (name.starts_with("values"))
      return how + " --case \"" + std::string(name) + "\"";
    return how + " --input " +
           (name.empty() ? std::string(tools::kSweepInput)
                         : std::string(name)) +
           " --max-n " + std::to_string(std::max<int64_t>(N, 2));
  }

  // Says how the child ended while it sorted the input name of size N,
  // and how to sort it again; the verdict failed, unless the time limit
  // stopped the child between two inputs; nothing more is sorted.
  void sayEnd(const ChildEnd& end, int64_t N, std::string_view name) {
    ended_ = true;
    if (end.kind == ChildEnd::Kind::kTimeLimit && end.moving) {
      // Stopped by the limit between two of the inputs it was sent: they
      // and everything after them are skipped, as when it passes between
      // two requests.
      sayLimitPassed(N, name);
      return;
    }
    failed_ = true;
    if (end.kind == ChildEnd::Kind::kTimeLimit) {
      say(protocol::timeLimitLine(settings_.timeLimit, N, name));
      lastWords_ =
          "the body did not finish " + where(N, name) + " within the limit";
      return;
    }
    const Rule rule =
        end.kind == ChildEnd::Kind::kPastEnd ? Rule::kPastEnd : Rule::kEnded;
    // The past end rule's words end the line's first part of themselves.
    std::string detail = rule == Rule::kPastEnd ? "; " : end.text() + "; ";
    detail += "reproduce: " + reproduce(name, N);
    if (!end.sanitizerReport) detail += "; the check preset names the line";
    say(protocol::sizeLine(N, protocol::problemText(rule, detail), name));
    broken_.note(rule, N, name);
  }

  // Sorts the jobs in the child, as many at once as a request holds; the
  // outcomes, or none when the child ended (said).
  std::optional<std::vector<Sorted>> sortJobs(const std::vector<Job>& jobs,
                                              bool draw = false) {
    std::vector<Sorted> all;
    for (size_t first = 0; first < jobs.size();) {
      std::vector<std::span<const int32_t>> batch;
      size_t values = 0;
      size_t next = first;
      while (next < jobs.size() &&
             (batch.empty() ||
              values + jobs[next].values.size() <= kRequestValues)) {
        batch.emplace_back(jobs[next].values);
        values += jobs[next].values.size();
        ++next;
      }
      auto sorted = child_->sort(batch, draw);
      if (!sorted) {
        const Job& job =
            jobs[first + std::min(sorted.error().index, batch.size() - 1)];
        sayEnd(sorted.error(), static_cast<int64_t>(job.values.size()),
               job.name);
        return std::nullopt;
      }
      for (Sorted& s : *sorted) {
        if (settings_.workClock > 0) {
          s.seconds = settings_.workClock *
                      static_cast<double>(s.tallies.compares + s.tallies.swaps +
                                          s.tallies.copies);
          worked_ += s.seconds;
        }
        all.push_back(std::move(s));
      }
      first = next;
    }
    return all;
  }

  // Says the problems of one sort, or that it is ok where its size is
  // listed (a power of two); returns whether it is ok. A rule broken again
  // on the same input is said short on a listed size, not at all on
  // another: the input's summary counts it.
  bool report(int64_t N, std::string_view input, const Sorted& sorted,
              const std::vector<Problem>& problems, bool listed) {
    if (problems.empty()) {
      if (listed) say(okLine(N, input, sorted));
      return true;
    }
    for (const Problem& p : problems) {
      const bool again = broken_.note(p.rule, N, input);
      if (!again) {
        say(protocol::sizeLine(N, p.text, input));
      } else if (listed) {
        say(protocol::sizeLine(
            N, std::string(protocol::ruleText(p.rule).start) + "again", input));
      }
    }
    failed_ = true;
    return false;
  }

  std::vector<Problem> judge(const Job& job, const Sorted& sorted) const {
    return checkSort(job.values, sorted, {job.orderingBound, kReferenceSort});
  }

  // --case: one certification case, or one array given by its values.
  void sortOne() {
    Job job;
    if (settings_.one) {
      job.values = inputs::values(*settings_.one);
      job.name = "certification " + inputs::identity(*settings_.one);
    } else {
      job.values = *settings_.values;
      job.name = valuesIdentity(job.values);
    }
    const auto sorted = sortJobs({job});
    if (!sorted) return;
    const auto N = static_cast<int64_t>(job.values.size());
    if (report(N, job.name, sorted->front(), judge(job, sorted->front()),
               false)) {
      say(okLine(N, job.name, sorted->front()));
    }
  }

  // Sorts a family of arrays, each its own input, saying only what fails
  // (each rule once, at its first array); returns the failed and the
  // arrays sorted.
  std::pair<int, int> sortFamily(const std::vector<Job>& jobs) {
    int failed = 0;
    int run = 0;
    for (size_t first = 0; first < jobs.size() && !stopped();) {
      if (timeUp()) {
        sayLimitPassed(static_cast<int64_t>(jobs[first].values.size()),
                       jobs[first].name);
        break;
      }
      // A batch at a time, so that --fail-fast (and the limit) stops soon.
      size_t next = first;
      size_t values = 0;
      while (next < jobs.size() && values < kRequestValues / 8) {
        values += jobs[next].values.size() + 1;
        ++next;
      }
      const std::vector<Job> batch(
          jobs.begin() + static_cast<std::ptrdiff_t>(first),
          jobs.begin() + static_cast<std::ptrdiff_t>(next));
      const auto sorted = sortJobs(batch);
      if (!sorted) return {failed + 1, run + 1};
      for (size_t i = 0; i < batch.size() && !stopped(); ++i) {
        ++run;
        const auto N = static_cast<int64_t>(batch[i].values.size());
        if (!report(N, batch[i].name, (*sorted)[i],
                    judge(batch[i], (*sorted)[i]), false)) {
          ++failed;
        }
      }
      first = next;
    }
    return {failed, run};
  }

  // What stopped a family before its end.
  std::string_view stopper() const {
    return timeUp() ? "the time limit" : "--fail-fast";
  }

  // Every permutation of a few values, every sequence of 0 and 1.
  void exhaustive() {
    std::vector<Job> jobs;
    for (std::vector<int32_t>& values : exhaustiveArrays()) {
      Job job;
      job.name = valuesIdentity(values);
      job.values = std::move(values);
      jobs.push_back(std::move(job));
    }
    const auto [failed, run] = sortFamily(jobs);
    if (ended_) return;
    char what[160];
    std::snprintf(what, sizeof what,
                  "%lld permutations of N = 0 … %d values, %lld sequences of "
                  "0 and 1 of N = 0 … %d",
                  static_cast<long long>(exhaustivePermutations()),
                  kPermutationsUpTo,
                  static_cast<long long>(exhaustiveZeroOnes()), kZeroOneUpTo);
    say(protocol::exhaustiveLine(failed, run, static_cast<int>(jobs.size()),
                                 what, stopper()));
    exhaustiveArrays_ = run;
  }

  // The certification cases, unshifted and shifted below zero.
  void certify() {
    std::vector<Job> jobs;
    for (const inputs::CertificationCase& c : inputs::certificationCases()) {
      jobs.push_back(
          {inputs::values(c), "certification " + inputs::identity(c)});
    }
    const auto [failed, run] = sortFamily(jobs);
    if (ended_) return;
    say(protocol::certificationLine(failed, run, static_cast<int>(jobs.size()),
                                    stopper()));
    certified_ = run;
  }

  // Whether the size N fits in the time that is left, predicted from the
  // sizes before (their N and seconds); says why not when it does not.
  bool fits(int64_t N, std::string_view input, const std::vector<double>& sizes,
            const std::vector<double>& seconds) {
    const double left = settings_.timeLimit - elapsed();
    const std::optional<Prediction> predicted =
        predictSeconds(static_cast<double>(N), sizes, seconds);
    if (left > 0 && (!predicted || fitsIn(*predicted, left))) return true;
    char why[240];
    if (predicted) {
      std::snprintf(why, sizeof why,
                    "at the measured growth (%s) it would take about %.3g s, "
                    "and %g times that (room for a busy machine) is more "
                    "than the %.3g s left of the limit of %g s",
                    std::string(tools::growthName(predicted->growth)).c_str(),
                    predicted->seconds, kPredictionMargin, std::max(0.0, left),
                    settings_.timeLimit);
    } else {
      sayLimitPassed(N, input);
      return false;
    }
    say(protocol::sizeLine(N, protocol::skippedText(why), input));
    if (skipped_.empty()) skipped_ = where(N, input);
    return false;
  }

  // Warns when the comparisons grew faster than N log N over the sizes
  // from kFittedFrom up, once per input (random's other sizes follow its
  // powers of two).
  void warnOfGrowth(std::string_view input, const std::vector<double>& sizes,
                    const std::vector<double>& compares) {
    const std::string name(input.empty() ? tools::kSweepInput : input);
    if (std::find(warned_.begin(), warned_.end(), name) != warned_.end()) {
      return;
    }
    std::vector<double> n;
    std::vector<double> y;
    for (size_t i = 0; i < sizes.size(); ++i) {
      if (sizes[i] >= kFittedFrom && compares[i] > 0) {
        n.push_back(sizes[i]);
        y.push_back(compares[i]);
      }
    }
    if (n.size() < kFewestFitted) return;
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
    say(protocol::warningLine(name, text));
    warned_.push_back(name);
  }

  // The sizes of an input up to largest: every size from 0 to
  // kEverySizeUpTo, the powers of two, the other sizes up to largestOther,
  // and the user's.
  std::vector<int64_t> sizesOf(int64_t largest, int64_t largestOther,
                               bool powers) const {
    std::vector<int64_t> sizes;
    const int64_t cap = std::min(largest, settings_.maxN);
    for (int64_t N = 0; N <= std::min(kEverySizeUpTo, cap); ++N) {
      sizes.push_back(N);
    }
    if (powers) {
      for (int k = 0; k < sweep::kPasses; ++k) {
        if (sweep::sizeOfPass(k) <= cap) sizes.push_back(sweep::sizeOfPass(k));
      }
    }
    for (const int64_t N : otherSizes()) {
      if (N <= std::min(cap, largestOther)) sizes.push_back(N);
    }
    // The sizes the user added, whatever the cap.
    for (const int64_t N : settings_.sizes) sizes.push_back(N);
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
  }

  // Sorts input at each of sizes, the ones that fit in the time left; says
  // each power of two's line and the others in one. Returns the largest
  // power of two passed and the other sizes passed.
  struct Covered {
    int64_t largestPower = 0;
    std::vector<int64_t> others;  // sorted, passed, not powers of two
    int64_t smallUpTo = -1;       // every N from 0 to this passed
    bool complete = true;         // no size skipped or stopped
  };
  Covered checkSizes(const std::vector<int64_t>& sizes, std::string_view name,
                     const std::function<std::optional<Job>(int64_t)>& make) {
    Covered covered;
    std::vector<double> timedN;
    std::vector<double> seconds;
    std::vector<double> compares;
    int okOthers = 0;
    std::vector<int64_t> okSizes;       // passed, in the summary line
    std::vector<int64_t> othersPassed;  // passed, not powers of two
    size_t i = 0;
    while (i < sizes.size() && !stopped()) {
      // The small sizes go to the child together: they take no time.
      std::vector<Job> jobs;
      std::vector<int64_t> batchSizes;
      do {
        const int64_t N = sizes[i];
        if (N > kEverySizeUpTo && !jobs.empty()) break;
        if ((N > kEverySizeUpTo || timeUp()) &&
            !fits(N, name, timedN, seconds)) {
          covered.complete = false;
          i = sizes.size();
          break;
        }
        std::optional<Job> job = make(N);
        if (!job) {
          i = sizes.size();
          break;
        }
        jobs.push_back(std::move(*job));
        batchSizes.push_back(N);
        ++i;
      } while (i < sizes.size() && sizes[i - 1] <= kEverySizeUpTo);
      if (jobs.empty()) break;
      const auto sorted = sortJobs(jobs, false);
      if (!sorted) {
        covered.complete = false;
        break;
      }
      for (size_t j = 0; j < jobs.size(); ++j) {
        const int64_t N = batchSizes[j];
        // The powers of two and the sizes asked for have a line each.
        const bool power = isPowerOfTwo(N);
        const bool asked =
            std::find(settings_.sizes.begin(), settings_.sizes.end(), N) !=
            settings_.sizes.end();
        const bool ok = report(N, name, (*sorted)[j],
                               judge(jobs[j], (*sorted)[j]), power || asked);
        if (ok && power) covered.largestPower = N;
        if (ok && N == covered.smallUpTo + 1 && N <= kEverySizeUpTo) {
          covered.smallUpTo = N;
        }
        if (ok && !power) othersPassed.push_back(N);
        if (ok && !power && !asked) {
          ++okOthers;
          okSizes.push_back(N);
        }
        timedN.push_back(static_cast<double>(N));
        seconds.push_back((*sorted)[j].seconds);
        compares.push_back(static_cast<double>((*sorted)[j].compares));
      }
    }
    if (okOthers > 0) {
      say(protocol::okMoreLine(name, okOthers, sizesText(okSizes)));
    }
    for (const std::string& line : broken_.repeated(name)) say(line);
    warnOfGrowth(name, timedN, compares);
    covered.others = othersPassed;
    if (stopped()) covered.complete = false;
    return covered;
  }

  // A named input at every size that breaks sorts, up to the cap.
  void checkInput(const inputs::Input& input) {
    const std::vector<int64_t> sizes =
        sizesOf(kOtherInputsLargest, kOtherSizesOfInputsUpTo, true);
    const bool random = input.pattern == inputs::Pattern::kPermutation;
    const Covered covered =
        checkSizes(sizes, input.name, [&](int64_t N) -> std::optional<Job> {
          Job job;
          job.name = input.name;
          job.orderingBound = random;
          if (input.pattern == inputs::Pattern::kAdversary) {
            const auto built = child_->adversary(static_cast<int32_t>(N));
            if (!built) {
              sayEnd(built.error(), N, input.name);
              return std::nullopt;
            }
            job.values = built->input;
          } else {
            job.values.resize(static_cast<size_t>(N));
            inputs::generate(input.pattern, job.values.data(), N);
          }
          return job;
        });
    otherInputsPower_ = std::min(otherInputsPower_, covered.largestPower);
    otherInputsSmall_ = std::min(otherInputsSmall_, covered.smallUpTo);
    if (otherInputsOthers_.empty() ||
        covered.others.size() < otherInputsOthers_.size()) {
      otherInputsOthers_ = covered.others;
    }
    checkedInputs_.push_back(std::string(input.name));
  }

  // Under the adversary the only way to learn the order is to ask
  // myCompare: a result that is not in the order its answers fixed was
  // reached by comparing another way.
  void probeOutsideComparisons() {
    for (const int64_t N : kProbeSizes) {
      if (N > settings_.maxN || stopped()) break;
      if (timeUp()) {
        sayLimitPassed(N, "adversary");
        break;
      }
      const auto run = child_->adversary(static_cast<int32_t>(N));
      if (!run) {
        sayEnd(run.error(), N, "adversary");
        return;
      }
      // A result that lost or changed values breaks other rules.
      if (!run->permutation || run->inOrder) continue;
      broken_.note(Rule::kOutside, N, "adversary");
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

  // The sweep's own data, size by size, from the rand() stream, then random
  // data of the same kind at the other sizes.
  void checkRandom() {
    int64_t draws = 0;
    for (int k = 0; k < sweep::kPasses; ++k) draws += sweep::sizeOfPass(k);
    // The C standard defines an unseeded rand() as srand(1), as the child
    // seeds it.
    std::srand(1);
    std::vector<int> stream(static_cast<size_t>(draws));
    for (int& r : stream) r = std::rand();
    size_t probes = 0;
    bool drewFromRand = false;
    size_t offset = 0;
    std::vector<double> sizes;
    std::vector<double> seconds;
    std::vector<double> compares;
    for (int k = 0; k < sweep::kPasses && !stopped(); ++k) {
      const int64_t N = sweep::sizeOfPass(k);
      Job job;
      job.orderingBound = true;
      job.values.resize(static_cast<size_t>(N));
      for (int32_t& v : job.values) v = valueOfDraw(stream[offset++], N);
      if (N > settings_.maxN || !fits(N, "", sizes, seconds)) break;
      const auto sorted = sortJobs({job}, true);
      if (!sorted) break;
      std::vector<Problem> problems = judge(job, sorted->front());
      // Had the body drawn from rand(), the child's draw after the sort
      // would not be the next one of the stream, and every later size's
      // data would differ.
      if (!drewFromRand && sorted->front().draw != stream[probes++]) {
        drewFromRand = true;
        problems.push_back(
            {Rule::kRand,
             protocol::problemText(
                 Rule::kRand, "that changes the data of every later size")});
      }
      report(N, "", sorted->front(), problems, true);
      sizes.push_back(static_cast<double>(N));
      seconds.push_back(sorted->front().seconds);
      compares.push_back(static_cast<double>(sorted->front().compares));
      sweepSizes_ = k + 1;
    }
    for (const std::string& line : broken_.repeated("")) say(line);
    warnOfGrowth("", sizes, compares);
    if (stopped()) return;
    // The other sizes: the same distribution, from the generator of the
    // named inputs.
    std::vector<int64_t> others;
    // (The small ones are the exhaustive arrays' but for those asked for.)
    for (const int64_t N : sizesOf(kOtherSizesUpTo, kOtherSizesUpTo, false)) {
      const bool asked =
          std::find(settings_.sizes.begin(), settings_.sizes.end(), N) !=
          settings_.sizes.end();
      if (!isPowerOfTwo(N) && (N > kEverySizeUpTo || asked)) {
        others.push_back(N);
      }
    }
    const Covered covered = checkSizes(
        others, tools::kSweepInput, [](int64_t N) -> std::optional<Job> {
          Job job;
          job.name = tools::kSweepInput;
          job.orderingBound = true;
          job.values.resize(static_cast<size_t>(N));
          inputs::generate(inputs::Pattern::kRandom, job.values.data(), N);
          return job;
        });
    randomOthers_ = covered.others;
  }

  // What was sorted, for the passing line.
  std::string tried() const {
    std::string text = sweepSizes_ > 0 || !randomOthers_.empty()
                           ? "random"
                           : "random at no size";
    if (!randomOthers_.empty()) {
      text += ", and " + std::to_string(randomOthers_.size()) +
              " other sizes to " + std::to_string(randomOthers_.back());
    }
    if (!settings_.only) {
      text += "; the other inputs " + otherInputsTried();
      text += "; " + std::to_string(certified_) + " certification cases; " +
              std::to_string(exhaustiveArrays_) + " exhaustive arrays";
    }
    return text;
  }

  // "at N = 0 … 33 and 79 other sizes to 4095 and the powers of two to
  // 16384": what every other input passed; "at no size" when one passed
  // none.
  std::string otherInputsTried() const {
    std::vector<int64_t> sizes = otherInputsOthers_;
    for (int64_t N = 0; N <= otherInputsSmall_; ++N) sizes.push_back(N);
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    if (sizes.empty() && otherInputsPower_ < 2) return "at no size";
    std::string text =
        "at " + (sizes.empty() ? std::string() : sizesText(sizes));
    if (otherInputsPower_ >= 2) {
      text += std::string(sizes.empty() ? "" : " and ") +
              "the powers of two to " + std::to_string(otherInputsPower_);
    }
    return text;
  }

  // Says the last line; the exit status.
  int finish() {
    if (failed_) {
      std::string what = broken_.summary();
      if (!lastWords_.empty()) what += (what.empty() ? "" : "; ") + lastWords_;
      say(protocol::failedLine(what));
      return tools::kFailed;
    }
    const std::string reference =
        kReferenceSort ? std::string(protocol::kReferenceNote) : "";
    if (!skipped_.empty()) {
      // "passed up to N = 131072 (random; ...); skipped at the time limit
      // from N = 262144": the largest size passed, of the sweep's data
      // unless only another input was checked, and the first size skipped.
      const bool other =
          settings_.only && *settings_.only != inputs::Pattern::kRandom;
      const int64_t upTo =
          other ? otherInputsPower_
                : (sweepSizes_ > 0 ? sweep::sizeOfPass(sweepSizes_ - 1) : 0);
      const std::string checked =
          other
              ? std::string(
                    inputs::kInputs[static_cast<size_t>(*settings_.only)].name)
              : tried();
      const std::string what = "N = " + std::to_string(upTo) + " (" + checked +
                               "); skipped at the time limit from " + skipped_;
      say(kReferenceSort ? protocol::passedLine(reference + "up to " + what)
                         : protocol::passedUpToLine(what));
      return 0;
    }
    if (settings_.one || settings_.values) {
      say(protocol::passedLine(reference + "the case " +
                               (settings_.one
                                    ? inputs::identity(*settings_.one)
                                    : valuesIdentity(*settings_.values))));
      return 0;
    }
    if (settings_.only && *settings_.only != inputs::Pattern::kRandom) {
      say(protocol::passedLine(
          reference + "the input " +
          std::string(
              inputs::kInputs[static_cast<size_t>(*settings_.only)].name) +
          " (" + otherInputsTried() + ")"));
      return 0;
    }
    say(protocol::passedLine(reference + "at all " +
                             std::to_string(sweepSizes_) + " sizes (" +
                             tried() + ")"));
    return 0;
  }

  Settings settings_;
  std::chrono::steady_clock::time_point start_;
  Supervisor* child_ = nullptr;
  BrokenRules broken_;
  bool failed_ = false;
  bool ended_ = false;     // the child is gone: nothing more is sorted
  std::string lastWords_;  // how the child ended, for the last line
  int certified_ = 0;
  int exhaustiveArrays_ = 0;
  int sweepSizes_ = 0;
  // The largest power of two and the other sizes that every input other
  // than random passed.
  int64_t otherInputsPower_ = std::min(settings_.maxN, kOtherInputsLargest);
  std::vector<int64_t> otherInputsOthers_;
  int64_t otherInputsSmall_ = std::min(kEverySizeUpTo, settings_.maxN);
  std::vector<int64_t> randomOthers_;
  std::vector<std::string> checkedInputs_;
  std::vector<std::string> warned_;  // the inputs warned of their growth
  std::string skipped_;              // where the first size was skipped
  double worked_ = 0;  // the seconds of the sorts by the work clock
};

}  // namespace

int runVerdict(const Settings& settings) { return Verdict(settings).run(); }

}  // namespace verdict
