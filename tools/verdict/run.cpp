#include "run.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "datasheet.h"
#include "draws.h"
#include "executor.h"
#include "honesty.h"
#include "lines.h"
#include "plan.h"
#include "render.h"
#include "run_data.h"
#include "sweep_check.h"
#include "sweep_data.h"
#include "tally.h"
#include "verdict_lines.h"

namespace verdict {

namespace {

using protocol::Rule;

// What a size loop passed of an input.
struct Covered {
  int64_t largestPower = 0;
  std::vector<int64_t> others;  // sorted, passed, not powers of two
  int64_t smallUpTo = -1;       // every N from 0 to this passed
};

// Runs the plan of the settings: sends each job to the executor, judges
// what it did, notes it in the tally and says its lines as it goes.
class Run {
 public:
  explicit Run(const Settings& settings)
      : settings_(settings),
        executor_(settings),
        tally_(startingTally(settings)) {}

  // Runs every check; returns the exit status after saying the last line.
  int run() {
    const Plan plan = planOf(settings_);
    if (const std::optional<ChildEnd>& end = executor_.startEnd()) {
      // Nothing can be sorted by a program that never came to its first
      // sort: it fails, for what it did instead.
      tally_.failed = true;
      tally_.ended = true;
      tally_.lastWords =
          end->kind == ChildEnd::Kind::kTimeLimit
              ? "the body's program did not come to its first sort within "
                "the limit (a static constructor or initializer that does "
                "not return)"
              : std::string(protocol::ruleWords(Rule::kEnded)) +
                    " before its first sort (in a static constructor or "
                    "initializer): " +
                    end->text();
    } else if (plan.oneCase) {
      sortOne();
    } else {
      if (plan.exhaustive) exhaustive();
      if (plan.certification && !stopped()) certify();
      for (const inputs::Pattern pattern : plan.inputs) {
        if (stopped()) {
          // An input not checked passed at no size.
          tally_.otherInputsPower = 0;
          tally_.otherInputsSmall = -1;
          tally_.otherInputsOthers.clear();
          continue;
        }
        checkInput(inputs::kInputs[static_cast<size_t>(pattern)]);
      }
      // A sort that compares nothing has no comparisons for the adversary
      // to answer: the probe is for those that do.
      if (plan.probe && !executor_.nonComparison() && !stopped()) {
        probeOutsideComparisons();
      }
      if (plan.random && !stopped()) checkRandom();
    }
    if (!tally_.ended) {
      // The body's program ends as any does: a leak is reported now, and a
      // destructor of its own may fail.
      const std::optional<ChildEnd> end = executor_.finish();
      // Past the time limit the verdict stops the body itself, also in the
      // middle of arrays it was sent and no longer waits for: that is the
      // limit's skip, said by the family it cut short, not the body's end.
      if (end &&
          !(end->kind == ChildEnd::Kind::kTimeLimit && executor_.timeUp())) {
        tally_.failed = true;
        tally_.lastWords =
            std::string(protocol::ruleWords(
                end->kind == ChildEnd::Kind::kPastEnd ? Rule::kPastEnd
                                                      : Rule::kEnded)) +
            " after its last sort" +
            (tally_.lastSorted.empty() ? "" : ", of " + tally_.lastSorted) +
            ": " + end->text();
      }
    }
    say(lastLine(tally_, settings_, executor_.reference(),
                 executor_.nonComparison()));
    // A datasheet speaks of every input: a run of one input or one case
    // has none.
    if (!tally_.failed && !plan.oneCase && !settings_.only &&
        !nothingChecked(tally_, settings_)) {
      sayDatasheet();
    }
    return exitStatus(tally_, settings_);
  }

 private:
  // The datasheet, after the last line: what the sorts showed of the kind
  // of sort the body is.
  void sayDatasheet() {
    say(std::string(protocol::kDatasheetStart));
    const SheetContext context{executor_.reference(), executor_.nonComparison(),
                               settings_.invocation, settings_.seed};
    for (const protocol::DatasheetField& field :
         datasheetFields(datasheet_, context)) {
      say(protocol::datasheetLine(field));
    }
  }

  bool stopped() const {
    return tally_.ended || (settings_.failFast && tally_.failed);
  }

  // Says that the array name of size N, and what follows it, was skipped
  // for skip; notes where the first skip was.
  void saySkipped(int64_t N, std::string_view name, const Skip& skip) {
    say(skippedLine(N, name, skip, settings_.timeLimit));
    if (tally_.skipped.empty()) tally_.skipped = where(N, name);
  }

  // Says how the child ended while it sorted the input name of size N; the
  // verdict failed, unless the time limit stopped the child between two
  // inputs; nothing more is sorted.
  void sayEnd(const ChildEnd& end, int64_t N, std::string_view name) {
    tally_.ended = true;
    if (end.kind == ChildEnd::Kind::kTimeLimit && end.moving) {
      // Stopped by the limit between two of the inputs it was sent: they
      // and everything after them are skipped, as when it passes between
      // two requests.
      saySkipped(N, name, Skip{});
      limitStopped_ = true;
      return;
    }
    tally_.failed = true;
    if (end.kind == ChildEnd::Kind::kTimeLimit) {
      say(protocol::timeLimitLine(settings_.timeLimit, N, name));
      tally_.lastWords =
          "the body did not finish " + where(N, name) + " within the limit";
      return;
    }
    const Rule rule =
        end.kind == ChildEnd::Kind::kPastEnd ? Rule::kPastEnd : Rule::kEnded;
    say(endLine(rule, end.text(), end.sanitizerReport, N, name,
                settings_.invocation, settings_.seed));
    tally_.broken.note(rule, N, name);
  }

  // The outcomes of the jobs, or none when the child ended (said).
  std::optional<std::vector<Sorted>> sortJobs(const std::vector<Job>& jobs,
                                              bool draw = false) {
    auto sorted = executor_.sort(jobs, draw);
    if (!sorted) {
      const Job& job = jobs[sorted.error().job];
      sayEnd(sorted.error().end, static_cast<int64_t>(job.values.size()),
             job.name);
      return std::nullopt;
    }
    for (size_t i = 0; i < jobs.size(); ++i) {
      if ((*sorted)[i].tallies.compares > 0) tally_.compared = true;
      noteSort(datasheet_, jobs[i], (*sorted)[i]);
    }
    if (!jobs.empty()) {
      tally_.lastSorted = where(static_cast<int64_t>(jobs.back().values.size()),
                                jobs.back().name);
    }
    return std::move(*sorted);
  }

  // Under --fail-fast, where the first array of those sent together that
  // has a wrong result (out of order, other values) lies among problems,
  // their problems: the arrays before it that broke a rule of how a
  // result was reached are not said, so that the fault that explains the
  // others comes first. 0 when there is none, or without --fail-fast.
  size_t firstSaid(const std::vector<std::vector<Problem>>& problems) const {
    if (!settings_.failFast) return 0;
    for (size_t i = 0; i < problems.size(); ++i) {
      if (wrongResult(problems[i])) return i;
    }
    return 0;
  }

  // Notes the problems of one sort and says its lines; returns whether it
  // is ok.
  bool report(int64_t N, std::string_view input, const Sorted& sorted,
              const std::vector<Problem>& problems, bool listed) {
    std::vector<bool> again;
    for (const Problem& p : problems) {
      again.push_back(tally_.broken.note(p.rule, N, input));
    }
    for (const std::string& line :
         sortLines(N, input, sorted, problems, again, listed,
                   settings_.invocation, settings_.seed)) {
      say(line);
    }
    if (problems.empty()) return true;
    tally_.failed = true;
    return false;
  }

  std::vector<Problem> judge(const Job& job, const Sorted& sorted) const {
    return checkSort(
        job.values, sorted,
        {job.orderingBound, executor_.reference(), executor_.nonComparison()});
  }

  // --case: one certification case, or one array given by its values.
  void sortOne() {
    const Job job = oneCaseJob(settings_);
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
      if (executor_.timeUp()) {
        saySkipped(static_cast<int64_t>(jobs[first].values.size()),
                   jobs[first].name, Skip{});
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
      if (!sorted) {
        // The array the child ended at failed, unless the limit stopped
        // the child between two arrays: then it was not checked.
        if (limitStopped_) return {failed, run};
        return {failed + 1, run + 1};
      }
      std::vector<std::vector<Problem>> problems;
      for (size_t i = 0; i < batch.size(); ++i) {
        problems.push_back(judge(batch[i], (*sorted)[i]));
      }
      const size_t said = firstSaid(problems);
      for (size_t i = 0; i < batch.size() && !stopped(); ++i) {
        ++run;
        if (i < said && !problems[i].empty()) continue;
        const auto N = static_cast<int64_t>(batch[i].values.size());
        if (!report(N, batch[i].name, (*sorted)[i], problems[i], false)) {
          ++failed;
        }
      }
      first = next;
    }
    return {failed, run};
  }

  // What stopped a family before its end.
  std::string_view stopper() const {
    return executor_.timeUp() ? "the time limit" : "--fail-fast";
  }

  // Every permutation of a few values, every sequence of 0 and 1.
  void exhaustive() {
    const std::vector<Job> jobs = exhaustiveJobs();
    const auto [failed, run] = sortFamily(jobs);
    // The arrays really checked, also where the limit cut the family.
    tally_.exhaustiveArrays = run;
    if (tally_.ended && !limitStopped_) return;
    say(exhaustiveFamilyLine(failed, run, static_cast<int>(jobs.size()),
                             stopper()));
  }

  // The certification cases, unshifted and shifted below zero.
  void certify() {
    const std::vector<Job> jobs = certificationJobs();
    const auto [failed, run] = sortFamily(jobs);
    tally_.certified = run;
    if (tally_.ended && !limitStopped_) return;
    say(protocol::certificationLine(failed, run, static_cast<int>(jobs.size()),
                                    stopper()));
  }

  // The skip of size N of input, predicted from the sizes before; none
  // when it fits in the time left.
  std::optional<Skip> skipOfSize(int64_t N, const std::vector<double>& sizes,
                                 const std::vector<double>& seconds) const {
    return skipOf(N, settings_.timeLimit, executor_.elapsed(), sizes, seconds);
  }

  // Warns when the comparisons grew faster than N log N, once per input
  // (random's other sizes follow its powers of two).
  void warnOfGrowth(std::string_view input, const std::vector<double>& sizes,
                    const std::vector<double>& compares) {
    const std::string name(input.empty() ? tools::kSweepInput : input);
    if (std::find(tally_.warned.begin(), tally_.warned.end(), name) !=
        tally_.warned.end()) {
      return;
    }
    if (const auto warning = growthWarning(name, sizes, compares)) {
      say(*warning);
      tally_.warned.push_back(name);
    }
  }

  // Sorts input at each of sizes, the ones that fit in the time left; says
  // each power of two's line and the others in one.
  Covered checkSizes(const std::vector<int64_t>& sizes, std::string_view name,
                     const std::function<std::optional<Job>(int64_t)>& make) {
    Covered covered;
    std::vector<double> timedN;
    std::vector<double> seconds;
    std::vector<double> compares;
    std::vector<int64_t> okSizes;  // passed, in the summary line
    size_t i = 0;
    while (i < sizes.size() && !stopped()) {
      // The small sizes go to the child together: they take no time.
      std::vector<Job> jobs;
      std::vector<int64_t> batchSizes;
      do {
        const int64_t N = sizes[i];
        if (N > kEverySizeUpTo && !jobs.empty()) break;
        if (N > kEverySizeUpTo || executor_.timeUp()) {
          if (const auto skip = skipOfSize(N, timedN, seconds)) {
            saySkipped(N, name, *skip);
            i = sizes.size();
            break;
          }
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
      if (!sorted) break;
      std::vector<std::vector<Problem>> problems;
      for (size_t j = 0; j < jobs.size(); ++j) {
        problems.push_back(judge(jobs[j], (*sorted)[j]));
      }
      const size_t said = firstSaid(problems);
      for (size_t j = 0; j < jobs.size(); ++j) {
        if (j < said && !problems[j].empty()) continue;
        const int64_t N = batchSizes[j];
        // The powers of two and the sizes asked for have a line each.
        const bool power = isPowerOfTwo(N);
        const bool wanted = asked(settings_, N);
        const bool ok =
            report(N, name, (*sorted)[j], problems[j], power || wanted);
        if (ok && power) covered.largestPower = N;
        if (ok && N == covered.smallUpTo + 1 && N <= kEverySizeUpTo) {
          covered.smallUpTo = N;
        }
        if (ok && !power) covered.others.push_back(N);
        if (ok && !power && !wanted) okSizes.push_back(N);
        timedN.push_back(static_cast<double>(N));
        seconds.push_back((*sorted)[j].seconds);
        compares.push_back(static_cast<double>((*sorted)[j].compares));
      }
    }
    if (!okSizes.empty()) {
      say(protocol::okMoreLine(name, static_cast<int>(okSizes.size()),
                               sizesText(okSizes)));
    }
    for (const std::string& line : tally_.broken.repeated(name)) say(line);
    warnOfGrowth(name, timedN, compares);
    return covered;
  }

  // A named input at every size that breaks sorts, up to the cap.
  void checkInput(const inputs::Input& input) {
    const bool random = input.pattern == inputs::Pattern::kPermutation;
    const Covered covered =
        checkSizes(inputSizes(settings_), input.name,
                   [&](int64_t N) -> std::optional<Job> {
                     Job job;
                     job.name = input.name;
                     job.orderingBound = random;
                     if (input.pattern == inputs::Pattern::kAdversary) {
                       const auto built =
                           executor_.adversary(probeArray(settings_.seed, N));
                       if (!built) {
                         sayEnd(built.error(), N, input.name);
                         return std::nullopt;
                       }
                       job.values = relabelled(settings_.seed, built->input);
                     } else {
                       job.values.resize(static_cast<size_t>(N));
                       inputs::generate(input.pattern, job.values.data(), N,
                                        inputVariant(settings_.seed));
                     }
                     return job;
                   });
    tally_.otherInputsPower =
        std::min(tally_.otherInputsPower, covered.largestPower);
    tally_.otherInputsSmall =
        std::min(tally_.otherInputsSmall, covered.smallUpTo);
    if (tally_.otherInputsOthers.empty() ||
        covered.others.size() < tally_.otherInputsOthers.size()) {
      tally_.otherInputsOthers = covered.others;
    }
  }

  // Under the adversary the only way to learn the order is to ask
  // myCompare: a result that is not in the order its answers fixed was
  // reached by comparing another way.
  void probeOutsideComparisons() {
    for (const int64_t N : probeSizes(settings_)) {
      if (N > settings_.maxN || stopped()) break;
      if (executor_.timeUp()) {
        saySkipped(N, "adversary", Skip{});
        break;
      }
      const auto run = executor_.adversary(probeArray(settings_.seed, N));
      if (!run) {
        sayEnd(run.error(), N, "adversary");
        return;
      }
      // A result that lost or changed values breaks other rules.
      if (!run->permutation || run->inOrder) continue;
      tally_.broken.note(Rule::kOutside, N, "adversary");
      say(outsideLine(N));
      tally_.failed = true;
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
    std::vector<SweepCounts> runnerCounts;
    for (int k = 0; k < sweep::kPasses && !stopped(); ++k) {
      const int64_t N = sweep::sizeOfPass(k);
      Job job;
      job.orderingBound = true;
      job.values.resize(static_cast<size_t>(N));
      for (int32_t& v : job.values) v = valueOfDraw(stream[offset++], N);
      if (N > settings_.maxN) break;
      if (const auto skip = skipOfSize(N, sizes, seconds)) {
        saySkipped(N, "", *skip);
        break;
      }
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
                 Rule::kRand,
                 "that changes the data of every later size; a sort that "
                 "needs random numbers draws them from a generator of its "
                 "own, a std::minstd_rand seeded by the body")});
      }
      report(N, "", sorted->front(), problems, true);
      runnerCounts.push_back({N,
                              {sorted->front().compares, sorted->front().swaps,
                               sorted->front().copies}});
      sizes.push_back(static_cast<double>(N));
      seconds.push_back(sorted->front().seconds);
      compares.push_back(static_cast<double>(sorted->front().compares));
      tally_.sweepSizes = k + 1;
    }
    for (const std::string& line : tally_.broken.repeated("")) say(line);
    warnOfGrowth("", sizes, compares);
    if (!stopped()) crossCheck(runnerCounts, seconds);
    if (stopped()) return;
    // The other sizes: the same distribution, from the generator of the
    // named inputs.
    const Covered covered = checkSizes(
        randomOtherSizes(settings_), tools::kSweepInput,
        [&](int64_t N) -> std::optional<Job> {
          Job job;
          job.name = tools::kSweepInput;
          job.orderingBound = true;
          job.values.resize(static_cast<size_t>(N));
          inputs::generate(inputs::Pattern::kRandom, job.values.data(), N,
                           inputVariant(settings_.seed));
          return job;
        });
    tally_.randomOthers = covered.others;
  }

  // The counted program's sweep sorts the sweep's own data at its first
  // sizes, as many as a share of the time left allows by the runner's
  // times of them, and must count there as the runner did. Where it
  // cannot be run, or does not end in time, nothing is said.
  void crossCheck(const std::vector<SweepCounts>& runner,
                  const std::vector<double>& seconds) {
    if (settings_.counted.empty()) return;
    const size_t count = crossCheckedSizes(
        runner, seconds, settings_.timeLimit - executor_.elapsed());
    if (count == 0) return;
    const std::vector<SweepCounts> checked(
        runner.begin(), runner.begin() + static_cast<std::ptrdiff_t>(count));
    std::vector<int64_t> sizes;
    double spent = 0;
    for (size_t k = 0; k < count; ++k) {
      sizes.push_back(checked[k].N);
      spent += seconds[k];
    }
    // The real clock's bound, with room for a busy machine and the
    // sweep's own work (its listings, data.csv).
    const double bound = std::max(kLeastSweepSeconds, 20 * spent);
    const auto run = sweepCounts(settings_.counted, sizes, settings_.sandbox,
                                 settings_.limits, bound);
    if (!run) return;
    const std::optional<CountsDiffer> differ =
        countsDiffer(checked, run->counted);
    if (!differ) return;
    tally_.failed = true;
    tally_.broken.note(Rule::kSweepCounts, differ->runner.N, "");
    say(protocol::sizeLine(
        differ->runner.N,
        protocol::problemText(
            Rule::kSweepCounts,
            protocol::sweepCountsText(differ->runner.counts, differ->sweep,
                                      run->ended, differ->others))));
  }

  // The least time the cross-check's sweep is given, in seconds.
  static constexpr double kLeastSweepSeconds = 60;

  Settings settings_;
  Executor executor_;
  Tally tally_;
  Datasheet datasheet_;
  // The time limit stopped the child between two arrays it was sent.
  bool limitStopped_ = false;
};

}  // namespace

int runVerdict(const Settings& settings) { return Run(settings).run(); }

}  // namespace verdict
