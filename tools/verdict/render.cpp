/*
 * Puts the results of a run into words: a line for each reported size or problem, the growth
 * warnings, the closing line and the exit status. Most functions work out the figures and phrases
 * and leave the final layout to the protocol functions. Lines about a problem carry a command that
 * repeats it, built by reproduce() from the job's name. lastLine() and exitStatus() read the same
 * tally and share nothingChecked(), so they agree on what counts as a run that checked nothing.
 */
#include "render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cases.h"
#include "growth_fit.h"
#include "run_data.h"
#include "sweep_format.h"
#include "tool.h"
#include "verdict_lines.h"

namespace verdict {

namespace {

using protocol::Rule;

// A growth warning is drawn from the sizes from this one up, and only from
// three or more of them: below, a sort's lower-order terms still weigh
// more than its growth.
constexpr int64_t kFittedFrom = 1024;
constexpr size_t kFewestFitted = 3;

std::string inputName(inputs::Pattern pattern) {
  // The pattern's value is used as an index, so kInputs must list its entries in the order of the
  // enumerators.
  return std::string(inputs::kInputs[static_cast<size_t>(pattern)].name);
}

// What was sorted, for the passing line.
std::string tried(const Tally& tally, const Settings& settings) {
  // The sweep and the other random sizes are counted apart; only when both are missing does the
  // text say that no size was reached.
  std::string text = tally.sweepSizes > 0 || !tally.randomOthers.empty()
                         ? "random"
                         : "random at no size";
  if (!tally.randomOthers.empty()) {
    text += ", and " + std::to_string(tally.randomOthers.size()) +
            " other sizes to " + std::to_string(tally.randomOthers.back());
  }
  if (!settings.only) {
    text += "; the other inputs " + otherInputsTried(tally);
    text += "; " + std::to_string(tally.certified) + " certification cases; " +
            std::to_string(tally.exhaustiveArrays) + " exhaustive arrays";
  }
  return text;
}

}  // namespace

// Sums up a list of sizes by counting those up to kEverySizeUpTo and those above it. The sizes
// must be distinct: the full range is recognised by its count alone, so a duplicate could stand in
// for a missing size. The order does not matter, as the largest is searched for. An empty list
// gives an empty text.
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
  // The range starts at 0, so a complete one has one more size than its upper end.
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

std::string okLine(int64_t N, std::string_view input, const Sorted& sorted) {
  return protocol::okLine(N, sorted.compares, sorted.swaps, sorted.copies,
                          input);
}

std::string skippedLine(int64_t N, std::string_view name, const Skip& why,
                        double limit) {
  char text[240];
  // The prediction decides the wording, not the sign of left. Skip can hold a negative left
  // together with a prediction, so it is raised to 0 before it is printed.
  if (why.predicted) {
    std::snprintf(text, sizeof text,
                  "at the measured growth (%s) it would take about %.3g s, "
                  "and %g times that (room for a busy machine) is more "
                  "than the %.3g s left of the limit of %g s",
                  std::string(tools::growthName(why.predicted->growth)).c_str(),
                  why.predicted->seconds, kPredictionMargin,
                  std::max(0.0, why.left), limit);
  } else {
    std::snprintf(text, sizeof text, "the limit of %g s has passed", limit);
  }
  return protocol::sizeLine(N, protocol::skippedText(text), name);
}

std::string reproduce(std::string_view invocation, std::string_view name,
                      int64_t N, uint64_t seed) {
  std::string how(invocation);
  if (name.starts_with("certification ")) {
    return how + " --case \"" +
           std::string(name.substr(std::string_view("certification ").size())) +
           "\"";
  }
  if (name.starts_with("values")) {
    return how + " --case \"" + std::string(name) + "\"";
  }
  // --max-n is the failing size itself, but at least 2: a failure at N = 0 gives --max-n 2. The
  // seed is repeated so that the same data is drawn.
  return how + " --input " +
         (name.empty() ? std::string(tools::kSweepInput) : std::string(name)) +
         " --max-n " + std::to_string(std::max<int64_t>(N, 2)) + " --seed " +
         std::to_string(seed);
}

std::string endLine(Rule rule, std::string_view how, bool sanitizerReport,
                    int64_t N, std::string_view name,
                    std::string_view invocation, uint64_t seed) {
  // The past end rule's words end the line's first part of themselves.
  std::string detail = rule == Rule::kPastEnd ? "; " : std::string(how) + "; ";
  detail += "reproduce: " + reproduce(invocation, name, N, seed);
  // The hint at the check preset is left out when a sanitizer report exists already.
  if (!sanitizerReport) detail += "; the check preset names the line";
  return protocol::sizeLine(N, protocol::problemText(rule, detail), name);
}

// problems and again run in parallel, so again needs an entry for each problem. A problem not
// marked again is written in full with its command, listed or not; a marked one shrinks to the
// rule's opening words and "again", and only when listed. The result can therefore be empty
// although the sort had problems.
std::vector<std::string> sortLines(int64_t N, std::string_view input,
                                   const Sorted& sorted,
                                   const std::vector<Problem>& problems,
                                   const std::vector<bool>& again, bool listed,
                                   std::string_view invocation, uint64_t seed) {
  std::vector<std::string> lines;
  if (problems.empty()) {
    if (listed) lines.push_back(okLine(N, input, sorted));
    return lines;
  }
  for (size_t i = 0; i < problems.size(); ++i) {
    if (!again[i]) {
      lines.push_back(protocol::sizeLine(
          N,
          problems[i].text +
              "; reproduce: " + reproduce(invocation, input, N, seed),
          input));
    } else if (listed) {
      lines.push_back(protocol::sizeLine(
          N, std::string(protocol::ruleText(problems[i].rule).start) + "again",
          input));
    }
  }
  return lines;
}

std::string outsideLine(int64_t N) {
  return protocol::sizeLine(
      N,
      protocol::problemText(Rule::kOutside,
                            "the result is not in the order the counted "
                            "comparisons fixed"),
      "adversary");
}

std::string exhaustiveFamilyLine(int failed, int run, int arrays,
                                 std::string_view stopper) {
  char what[160];
  std::snprintf(what, sizeof what,
                "%lld permutations of N = 0 … %d values, %lld sequences of "
                "0 and 1 of N = 0 … %d",
                static_cast<long long>(exhaustivePermutations()),
                kPermutationsUpTo, static_cast<long long>(exhaustiveZeroOnes()),
                kZeroOneUpTo);
  return protocol::exhaustiveLine(failed, run, arrays, what, stopper);
}

// Warns when the compares of an input grow like N^2 or N^3. sizes and compares are parallel, and
// the last pair kept is the one quoted, so the sizes should ascend. Too few usable points, or a
// better fit by another growth class, gives no warning.
std::optional<std::string> growthWarning(std::string_view input,
                                         std::span<const double> sizes,
                                         std::span<const double> compares) {
  std::vector<double> n;
  std::vector<double> y;
  for (size_t i = 0; i < sizes.size(); ++i) {
    // Sizes without a counted compare are dropped, since a zero says nothing about growth.
    if (sizes[i] >= kFittedFrom && compares[i] > 0) {
      n.push_back(sizes[i]);
      y.push_back(compares[i]);
    }
  }
  if (n.size() < kFewestFitted) return std::nullopt;
  const tools::GrowthFit fit = tools::fitBest(n, y);
  if (fit.growth != tools::Growth::kNSquared &&
      fit.growth != tools::Growth::kNCubed) {
    return std::nullopt;
  }
  char text[200];
  std::snprintf(text, sizeof text,
                "%.0f compares at N = %.0f (%.3g N log2 N), %s on this input",
                y.back(), n.back(), y.back() / (n.back() * std::log2(n.back())),
                fit.growth == tools::Growth::kNSquared ? "quadratic" : "cubic");
  return protocol::warningLine(input, text);
}

// Joins the small sizes, rebuilt as 0 to otherInputsSmall, with the others that were recorded,
// then removes duplicates because sizesText() counts entries. Powers of two are told by their
// largest alone, and one below 2 means that none was reached.
std::string otherInputsTried(const Tally& tally) {
  std::vector<int64_t> sizes = tally.otherInputsOthers;
  for (int64_t N = 0; N <= tally.otherInputsSmall; ++N) sizes.push_back(N);
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  if (sizes.empty() && tally.otherInputsPower < 2) return "at no size";
  std::string text = "at " + (sizes.empty() ? std::string() : sizesText(sizes));
  if (tally.otherInputsPower >= 2) {
    text += std::string(sizes.empty() ? "" : " and ") +
            "the powers of two to " + std::to_string(tally.otherInputsPower);
  }
  return text;
}

// Chooses the closing line by precedence: a failure hides a skip, and a skip hides the plain
// passing lines, so a run cut short is never said to have passed at its full set of sizes. After
// these come the single case, the single named input and the full run.
std::string lastLine(const Tally& tally, const Settings& settings,
                     bool reference, bool nonComparison) {
  if (tally.failed) {
    std::string what = tally.broken.summary();
    if (!tally.lastWords.empty()) {
      what += (what.empty() ? "" : "; ") + tally.lastWords;
    }
    // Breaking the compares rule without one counted comparison suggests a body that bypasses
    // myCompare, so a hint is added. It differs for a reference sort, whose comparator has to call
    // myCompare, and is left out for a sort already declared as non-comparison.
    if (!nonComparison && !tally.compared &&
        tally.broken.has(Rule::kCompares)) {
      what += reference
                  ? "; the body compared nothing through myCompare: a "
                    "reference sort's comparator returns myCompare(x, y) < 0"
                  : "; the body compared nothing: a radix, counting or "
                    "bucket sort says SORTBENCH_NON_COMPARISON_SORT; and is "
                    "checked by every other rule";
    }
    return protocol::failedLine(what);
  }
  const std::string note =
      (reference ? std::string(protocol::kReferenceNote) : "") +
      (nonComparison ? std::string(protocol::kNonComparisonNote) : "");
  const bool other =
      settings.only && *settings.only != inputs::Pattern::kRandom;
  if (!tally.skipped.empty()) {
    // "passed up to N = 131072 (random; ...); skipped at the time limit
    // from N = 262144": the largest size passed, of the sweep's data
    // unless only another input was checked, and the first size skipped.
    if (nothingChecked(tally, settings)) {
      return protocol::nothingCheckedLine(settings.timeLimit, reference,
                                          nonComparison);
    }
    // Passes are numbered from 0, so after 5 sweep sizes the largest is sizeOfPass(4). With no
    // sweep size the index would be -1, hence the 0.
    const int64_t upTo =
        other ? tally.otherInputsPower
              : (tally.sweepSizes > 0 ? sweep::sizeOfPass(tally.sweepSizes - 1)
                                      : 0);
    const std::string checked =
        other ? inputName(*settings.only) : tried(tally, settings);
    const std::string what = "N = " + std::to_string(upTo) + " (" + checked +
                             "); skipped at the time limit from " +
                             tally.skipped;
    // A note has to stand before "up to", so that form goes through passedLine() with the words
    // spelled out here.
    return note.empty() ? protocol::passedUpToLine(what)
                        : protocol::passedLine(note + "up to " + what);
  }
  if (settings.one || settings.values) {
    return protocol::passedLine(note + "the case " +
                                (settings.one
                                     ? inputs::identity(*settings.one)
                                     : valuesIdentity(*settings.values)));
  }
  if (other) {
    return protocol::passedLine(note + "the input " +
                                inputName(*settings.only) + " (" +
                                otherInputsTried(tally) + ")");
  }
  return protocol::passedLine(note + "at all " +
                              std::to_string(tally.sweepSizes) + " sizes (" +
                              tried(tally, settings) + ")");
}

// True only for a run without a failure that the time limit cut before its main sizes. For a named
// input that means no power of two was reached. Otherwise the sweep must be empty and, unless
// random alone was asked for, the exhaustive and certification counts must be zero too: one
// certified case is enough to make this false.
bool nothingChecked(const Tally& tally, const Settings& settings) {
  const bool other =
      settings.only && *settings.only != inputs::Pattern::kRandom;
  // A family cut by the limit was checked as far as it went.
  return !tally.failed && !tally.skipped.empty() &&
         (other ? tally.otherInputsPower == 0
                : tally.sweepSizes == 0 &&
                      (settings.only ||
                       (tally.exhaustiveArrays == 0 && tally.certified == 0)));
}

int exitStatus(const Tally& tally, const Settings& settings) {
  // A run that checked nothing counts as a success unless the settings ask otherwise; a failed
  // tally gives kFailed either way.
  const bool failed = tally.failed || (settings.failIfNothingChecked &&
                                       nothingChecked(tally, settings));
  return failed ? tools::kFailed : 0;
}

}  // namespace verdict
