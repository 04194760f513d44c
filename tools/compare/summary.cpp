#include "summary.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "text.h"
#include "twin_lines.h"

namespace compare {

namespace {

// "0.52–0.69×", or "1.2×" when they round alike.
std::string ratioRange(const std::vector<double>& ratios) {
  // ratios must not be empty, as both iterators are dereferenced. The texts are compared, not the
  // numbers: 1.201 and 1.204 both print as 1.2, so one figure is written.
  const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  const std::string first = threeDigits(*low);
  const std::string last = threeDigits(*high);
  return (first == last ? first : first + "–" + last) + "×";
}

// The runs of consecutive indexes with the same class (of -1 for none,
// which no run holds): first, last and the class.
struct Stretch {
  size_t first;
  size_t last;
  int kind;
};
// The classes {0, 0, -1, 0, 1} give the stretches 0..1 of class 0, 3..3 of class 0 and 4..4 of
// class 1.
std::vector<Stretch> stretches(const std::vector<int>& kinds) {
  std::vector<Stretch> runs;
  for (size_t k = 0; k < kinds.size(); ++k) {
    if (kinds[k] < 0) continue;
    // The index must follow on as well: a skipped -1 leaves no stretch behind, so the class alone
    // would join the two sides of a gap.
    if (!runs.empty() && runs.back().kind == kinds[k] &&
        runs.back().last + 1 == k) {
      runs.back().last = k;
    } else {
      runs.push_back({k, k, kinds[k]});
    }
  }
  return runs;
}

// "1.031× (1.018–1.044)": a pooled ratio and its interval to a thousandth,
// as the interval is narrow (in three digits from 10 up).
std::string pooledText(const PooledRatio& ratio) {
  const auto digits = [](double value) {
    if (value >= 10) return threeDigits(value);
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return std::string(text);
  };
  return digits(ratio.ratio) + "× (" + digits(ratio.low) + "–" +
         digits(ratio.high) + ")";
}

class Summary {
 public:
  Summary(const std::vector<ProgramResult>& results,
          const std::vector<ProgramAnalysis>& analysis)
      : results_(results), analysis_(analysis) {
    for (const SizeResult& size : results[0].sizes) sizes_.push_back(size.N);
  }

  std::string lines() const {
    std::string text;
    for (const std::string& line :
         {pooled(), fastest(), againstTheFirst(), explained(), overtakes(),
          checks(), references(), notReached(), datasheets()}) {
      text += line;
    }
    return text;
  }

 private:
  const std::string& label(size_t p) const { return results_[p].program.label; }
  const std::optional<TimeSummary>& time(size_t p, size_t k) const {
    return analysis_[p][k].time;
  }
  std::string range(size_t first, size_t last) const {
    return sizesRange(sizes_, first, last);
  }
  // Where keep() holds, in stretches: "N = 16 … 64 and every N from 1024 up".
  std::string where(const ProgramResult& result,
                    const std::function<bool(const SizeResult&)>& keep) const {
    std::vector<int> kinds;
    for (const SizeResult& size : result.sizes)
      kinds.push_back(keep(size) ? 0 : -1);
    std::vector<std::string> parts;
    for (const Stretch& s : stretches(kinds))
      parts.push_back(range(s.first, s.last));
    return tools::joined(parts, " and ");
  }
  // Whether the rounds can make a test of the table significant.
  bool testable() const {
    return results_[0].timingRuns >=
           roundsNeeded(results_.size(), sizes_.size());
  }

  // Why each program is faster or slower than the first, at the largest
  // size where both were explained and their times paired: "merge_sort
  // 0.492× heap_sort at N = 1048576: 0.5 vs 7.8 first-level data misses
  // per element"; nothing where the ratio's interval holds 1, or no figure
  // leans the way the time does.
  std::string explained() const {
    std::string text;
    for (size_t p = 1; p < results_.size(); ++p) {
      for (size_t k = sizes_.size(); k-- > 0;) {
        const auto& mine = results_[p].sizes[k].explained;
        const auto& first = results_[0].sizes[k].explained;
        const auto& ratio = analysis_[p][k].ratio;
        if (!mine || !first || !ratio) continue;
        // A ratio whose interval holds 1 has nothing to explain.
        const bool apart = ratio->high < 1 || ratio->low > 1;
        const std::string why =
            apart ? whyFaster(ratio->ratio, *mine, *first) : "";
        if (!why.empty()) {
          text += "- " + label(p) + " " + threeDigits(ratio->ratio) + "× " +
                  label(0) + " at N = " + std::to_string(sizes_[k]) + ": " +
                  why + "\n";
        }
        break;
      }
    }
    return text;
  }

  // Each program against the first over the sizes from kPooledFrom up, in
  // one ratio and one test: whether it is faster or slower overall.
  std::string pooled() const {
    std::string text;
    const std::vector<std::optional<PooledRatio>> ratios =
        pooledAgainstFirst(results_);
    const int needed = roundsNeededPooled(results_.size());
    for (size_t p = 1; p < results_.size(); ++p) {
      if (!ratios[p]) continue;
      const PooledRatio& r = *ratios[p];
      text += "- " + label(p) + " against " + label(0) + ": " + pooledText(r) +
              " over " + range(r.first, r.last) + ", " +
              (results_[0].timingRuns < needed
                   ? "too few rounds for its test (-r " +
                         std::to_string(needed) + ")"
               : r.significant() ? "significant"
                                 : "not told apart") +
              "\n";
    }
    return text;
  }

  // ", 1.031× (1.018–1.044) pooled": program p against the first over a
  // stretch of sizes, when it holds more than one.
  std::string pooledOver(size_t p, const Stretch& s) const {
    if (s.first == s.last) return "";
    const auto r = pooledRatio(results_[p], results_[0], s.first, s.last);
    if (!r || r->first == r->last) return "";
    return ", " + pooledText(*r) + " pooled";
  }

  // Where each program is fastest, and where the fastest two cannot be
  // told apart.
  std::string fastest() const {
    if (results_.size() < 2) return "";
    // Ranked by their paired ratios to the first program, as the table of
    // ratios shows them (the first is 1).
    std::vector<int> winner(sizes_.size(), -1);
    std::vector<int> second(sizes_.size(), -1);
    for (size_t k = 0; k < sizes_.size(); ++k) {
      // Dereferences the ratio unchecked: it is called only for programs that passed the test
      // below, which are also the only ones stored in winner and second.
      const auto score = [&](size_t p) { return analysis_[p][k].ratio->ratio; };
      for (size_t p = 0; p < results_.size(); ++p) {
        if (!analysis_[p][k].ratio) continue;
        const auto better = [&](int q) {
          return q < 0 || score(p) < score(static_cast<size_t>(q));
        };
        // A new winner pushes the old one into second place. Ratios of 1, 0.8 and 0.9 make program
        // 0 the winner, then program 1 with 0 second, then program 2 second. The comparison is
        // strict, so on a tie the earlier program stays ahead.
        if (better(winner[k])) {
          second[k] = winner[k];
          winner[k] = static_cast<int>(p);
        } else if (better(second[k])) {
          second[k] = static_cast<int>(p);
        }
      }
    }
    // Where the fastest two cannot be told apart by their paired rounds,
    // neither is called the fastest: the pair is named instead.
    const size_t programs = results_.size();
    std::vector<int> close(sizes_.size(), -1);  // the pair, as one number
    for (size_t k = 0; k < sizes_.size(); ++k) {
      // With a single ranked program there is no rival to test against, and it stays the winner.
      if (winner[k] < 0 || second[k] < 0) continue;
      const auto w = static_cast<size_t>(winner[k]);
      const auto s = static_cast<size_t>(second[k]);
      // Against the first program, the table's own corrected test decides,
      // as in the lines below; between two others, or when the rounds are
      // too few for any test, their paired interval.
      bool apart = false;
      if ((w == 0 || s == 0) && testable()) {
        // The analysis holds ratios to the first program, so the entry to read is that of the
        // other one of the two.
        const auto& r = analysis_[w == 0 ? s : w][k].ratio;
        apart = r && r->significant();
      } else if (const auto ratio =
                     pairedRatio(results_[w].sizes[k], results_[s].sizes[k])) {
        // The two are apart when the whole interval lies on one side of 1. Without a paired ratio
        // apart stays false, and the pair counts as too close.
        apart = ratio->low > 1 || ratio->high < 1;
      }
      if (!apart) {
        // Taking the smaller index first gives a pair the same number whichever of the two leads,
        // so neighbouring sizes join into one stretch. With 3 programs, 1 and 2 become 1 * 3 + 2 =
        // 5, and below 5 / 3 = 1 and 5 % 3 = 2 give them back. Clearing winner keeps the size out
        // of the fastest list.
        close[k] = static_cast<int>(std::min(w, s) * programs + std::max(w, s));
        winner[k] = -1;
      }
    }
    std::vector<std::string> parts;
    for (size_t w = 0; w < programs; ++w) {
      std::vector<std::string> where;
      std::vector<double> ratios;
      for (const Stretch& s : stretches(winner)) {
        if (s.kind != static_cast<int>(w)) continue;
        where.push_back(range(s.first, s.last));
        for (size_t k = s.first; k <= s.last; ++k) {
          if (const auto& r = analysis_[w][k].ratio) ratios.push_back(r->ratio);
        }
      }
      if (where.empty()) continue;
      std::string part = label(w) + " at " + tools::joined(where, " and ");
      // The ratios of all the stretches of w go into one range. The first program gets none, as it
      // would be compared with itself.
      if (w > 0 && !ratios.empty()) {
        part += " (" + ratioRange(ratios) + " " + label(0) + ")";
      }
      parts.push_back(part);
    }
    std::string text;
    if (!parts.empty())
      text += "- fastest: " + tools::joined(parts, "; ") + "\n";
    std::vector<std::string> pairs;
    for (const Stretch& s : stretches(close)) {
      const auto pair = static_cast<size_t>(s.kind);
      pairs.push_back(label(pair / programs) + " and " +
                      label(pair % programs) + " at " + range(s.first, s.last));
    }
    if (!pairs.empty()) {
      text += "- too close to call the fastest: " + tools::joined(pairs, "; ") +
              "\n";
    }
    return text;
  }

  // Each program against the first: faster, slower, or not told apart
  // after the table's correction, with the ratios; with too few rounds for
  // any test, the estimates alone, and that said.
  std::string againstTheFirst() const {
    std::string text;
    const bool tested = testable();
    for (size_t p = 1; p < results_.size(); ++p) {
      enum Kind { kFaster, kSlower, kSame };
      std::vector<int> kinds(sizes_.size(), -1);
      for (size_t k = 0; k < sizes_.size(); ++k) {
        const auto& r = analysis_[p][k].ratio;
        if (!r) continue;
        kinds[k] = tested && !r->significant() ? kSame
                   : r->ratio < 1              ? kFaster
                                               : kSlower;
      }
      std::vector<std::string> parts;
      for (const Stretch& s : stretches(kinds)) {
        std::vector<double> ratios;
        for (size_t k = s.first; k <= s.last; ++k) {
          ratios.push_back(analysis_[p][k].ratio->ratio);
        }
        const std::string where = " at " + range(s.first, s.last);
        if (s.kind == kSame) {
          parts.push_back("not told apart" + where + " (~" +
                          ratioRange(ratios) + pooledOver(p, s) + ")");
        } else {
          parts.push_back(ratioRange(ratios) +
                          (s.kind == kFaster ? " (faster)" : " (slower)") +
                          where + pooledOver(p, s));
        }
      }
      if (parts.empty()) continue;
      text += "- " + label(p) + " against " + label(0) + ": " +
              tools::joined(parts, "; ") + "\n";
    }
    if (!tested && !text.empty()) {
      text += "- with " + std::to_string(results_[0].timingRuns) +
              " rounds no one size's difference can be told real: the "
              "table's tests need -r " +
              std::to_string(roundsNeeded(results_.size(), sizes_.size())) +
              "\n";
    }
    return text;
  }

  // Where one program, slower before, is faster at every size from one on
  // to the last both reached (against the first, its own line says so).
  std::string overtakes() const {
    std::vector<std::string> parts;
    for (size_t p = 1; p < results_.size(); ++p) {
      // Both orders of a pair are tried, since either program may be the one that overtakes.
      for (size_t q = 1; q < results_.size(); ++q) {
        if (p == q) continue;
        std::vector<std::optional<RatioSummary>> ratios;
        for (size_t k = 0; k < sizes_.size(); ++k) {
          ratios.push_back(
              pairedRatio(results_[p].sizes[k], results_[q].sizes[k]));
        }
        // Drops the sizes at the end that lack a paired ratio; end is then one past the last
        // common size, where p must be faster with its whole interval below 1.
        size_t end = ratios.size();
        while (end > 0 && !ratios[end - 1]) --end;
        if (end == 0 || !(ratios[end - 1]->high < 1)) continue;
        size_t from = end;
        // Walks back while the estimate stays below 1; a missing ratio stops it too. With sizes 2,
        // 4, 8 and ratios 1.4, 0.9, 0.7, from ends at 1, so the line says "from N = 4" if the
        // other conditions hold.
        while (from > 0 && ratios[from - 1] && ratios[from - 1]->ratio < 1) {
          --from;
        }
        // Before that point p must have been slower at some size with its whole interval above 1;
        // an estimate just over 1 is not enough.
        const bool slowerBefore = std::any_of(
            ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(from),
            [](const auto& r) { return r && r->low > 1; });
        // A lead at the last size alone is not reported: it must span at least two sizes.
        if (end - from < 2 || !slowerBefore) continue;
        parts.push_back(label(p) + " overtakes " + label(q) +
                        " from N = " + std::to_string(sizes_[from]));
      }
    }
    if (parts.empty()) return "";
    return "- " + tools::joined(parts, "; ") + "\n";
  }

  // Which program failed a check, and which: the console report's, the
  // verdict's, the timing's own, the counts.
  std::string checks() const {
    std::string text;
    for (const ProgramResult& result : results_) {
      std::vector<std::string> failed;
      const auto add = [&](const std::string& what,
                           const std::function<bool(const SizeResult&)>& keep) {
        if (const std::string at = where(result, keep); !at.empty()) {
          failed.push_back(what + " at " + at);
        }
      };
      add("out of order",
          [](const SizeResult& s) { return s.checks.starts_with("unsorted"); });
      add("values changed",
          [](const SizeResult& s) { return s.checks.ends_with("corrupted"); });
      if (result.verdictNote.starts_with("FAILED")) {
        std::vector<std::string> rules;
        const auto addRules = [&](std::string_view list) {
          for (size_t start = 0; start < list.size();) {
            size_t end = list.find('+', start);
            if (end == std::string_view::npos) end = list.size();
            const std::string rule(list.substr(start, end - start));
            if (std::find(rules.begin(), rules.end(), rule) == rules.end()) {
              rules.push_back(rule);
            }
            start = end + 1;
          }
        };
        for (const SizeResult& size : result.sizes) {
          if (size.verdict && !size.verdict->empty()) addRules(*size.verdict);
        }
        const std::string& elsewhere = result.brokenElsewhere;
        addRules(std::string_view(elsewhere).substr(0, elsewhere.find(" (")));
        failed.push_back(
            "its verdict" +
            (rules.empty() ? "" : " (" + tools::joined(rules, ", ") + ")"));
      }
      add("the timing's check of its results", [](const SizeResult& s) {
        return !s.wrong.empty() && s.wrong != protocol::kForged;
      });
      add("the timing's check of its times (forged)",
          [](const SizeResult& s) { return s.wrong == protocol::kForged; });
      add("counts that differ between its counted run and its verdict",
          [](const SizeResult& s) { return s.countsDiffer; });
      if (!failed.empty()) {
        text += "- " + result.program.label +
                " failed: " + tools::joined(failed, "; ") + "\n";
      }
    }
    if (!text.empty()) return text;
    // Interrupted before any counted run ended: nothing was checked.
    const bool unchecked =
        std::all_of(results_.begin(), results_.end(),
                    [](const ProgramResult& r) { return r.unchecked; });
    return !unchecked ? "- no program failed a check\n"
                      : "- no program was checked: no counted run and no "
                        "verdict ended\n";
  }

  std::string references() const {
    std::vector<std::string> names;
    std::vector<std::string> nonComparison;
    for (const ProgramResult& result : results_) {
      if (result.reference) names.push_back(result.program.label);
      if (result.nonComparison) nonComparison.push_back(result.program.label);
    }
    std::string text;
    if (!names.empty()) {
      text = "- " + tools::joined(names, ", ") +
             (names.size() == 1 ? " is a reference" : " are references") +
             " (moves not counted)\n";
    }
    if (!nonComparison.empty()) {
      text += "- " + tools::joined(nonComparison, ", ") +
              (nonComparison.size() == 1 ? " is a non-comparison sort"
                                         : " are non-comparison sorts") +
              " (comparisons not bounded)\n";
    }
    return text;
  }

  std::string notReached() const {
    std::string text;
    for (size_t p = 0; p < results_.size(); ++p) {
      std::vector<int> missing(sizes_.size(), -1);
      bool any = false;
      for (size_t k = 0; k < sizes_.size(); ++k) {
        // A size whose result was found wrong is left out here, because checks() already names it.
        if (!time(p, k) && results_[p].sizes[k].wrong.empty()) {
          missing[k] = 0;
          any = true;
        }
      }
      if (!any) continue;
      std::vector<std::string> gaps;
      for (const Stretch& s : stretches(missing)) {
        gaps.push_back(range(s.first, s.last));
      }
      text += "- " + label(p) + " has no time at " +
              tools::joined(gaps, " and ") + " (" + results_[p].notReached +
              ")\n";
    }
    return text;
  }

  // What kind of sort each program is, by its verdict's datasheet; nothing
  // when no verdict gave one.
  std::string datasheets() const {
    if (std::all_of(
            results_.begin(), results_.end(),
            [](const ProgramResult& r) { return r.datasheet.empty(); })) {
      return "";
    }
    std::string text;
    for (const ProgramResult& result : results_) {
      text +=
          "- " + result.program.label + ": " + datasheetSummary(result) + "\n";
    }
    return text;
  }

  const std::vector<ProgramResult>& results_;
  const std::vector<ProgramAnalysis>& analysis_;
  std::vector<int64_t> sizes_;
};

}  // namespace

std::string threeDigits(double value) {
  char text[32];
  std::snprintf(text, sizeof text, value >= 1000 ? "%.0f" : "%.3g", value);
  return text;
}

std::string sizesRange(const std::vector<int64_t>& sizes, size_t first,
                       size_t last) {
  const std::string from = std::to_string(sizes[first]);
  const std::string to = std::to_string(sizes[last]);
  // The order of the tests matters. For sizes 2, 4, 8, 16 the indexes 0..3 give "every N", 3..3 "N
  // = 16", 2..3 "every N from 8 up", 0..1 "every N up to 4" and 1..2 "N = 4 … 8". A list of one
  // size fails first < last and is written as "N = ".
  if (first == 0 && last + 1 == sizes.size() && first < last) return "every N";
  if (first == last) return "N = " + from;
  if (last + 1 == sizes.size()) return "every N from " + from + " up";
  if (first == 0) return "every N up to " + to;
  return "N = " + from + " … " + to;
}

std::string summaryLines(const std::vector<ProgramResult>& results,
                         const std::vector<ProgramAnalysis>& analysis) {
  // The constructor reads results[0], so an empty list must stop here.
  if (results.empty()) return "";
  return Summary(results, analysis).lines();
}

}  // namespace compare
