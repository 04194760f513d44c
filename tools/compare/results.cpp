/*
 * Fills a ProgramResult from three kinds of run and words it as report cells. resultAt lays out
 * one SizeResult per size; addCountedRun, addTimingRun and addVerdict then look up a size by its N
 * and write into it. What they read for a size outside the comparison is dropped, except rules the
 * verdict found broken, which are kept as brokenElsewhere. addVerdict holds its counts against
 * those already stored, so the counted run has to be added before it. The text functions only read
 * the result, and noDatasheetReason depends on how addVerdict words its note.
 */
#include "results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "text.h"
#include "twin_lines.h"
#include "verdict_lines.h"

namespace compare {

namespace {

// The checks of a pass as the console report gave them.
std::string checksOf(const tools::Pass& pass) {
  // Both flags are tested together first, as either single test would return early and hide the
  // other fault.
  if (pass.unsorted && pass.corrupted) return "unsorted+corrupted";
  if (pass.unsorted) return "unsorted";
  if (pass.corrupted) return "corrupted";
  return "ok";
}

}  // namespace

std::vector<std::vector<double>> SizeResult::measured() const {
  std::vector<std::vector<double>> groups;
  for (const auto& round : rounds) {
    // Rounds that did not reach the size are skipped, so a group's position here is not its round
    // number.
    if (round) groups.push_back(*round);
  }
  return groups;
}

bool SizeResult::reached() const {
  // A verdict alone does not make a size reached. Once a wrong result has cleared the rounds, only
  // the counts can.
  return counts.has_value() ||
         std::any_of(rounds.begin(), rounds.end(),
                     [](const auto& r) { return r.has_value(); });
}

bool ProgramResult::reachedAny() const {
  return std::any_of(sizes.begin(), sizes.end(),
                     [](const SizeResult& s) { return s.reached(); });
}

ProgramResult resultAt(const Program& program,
                       const std::vector<int64_t>& sizes) {
  ProgramResult result;
  result.program = program;
  for (const int64_t N : sizes) {
    SizeResult size;
    size.N = N;
    result.sizes.push_back(size);
  }
  return result;
}

bool sweepData(const std::vector<int64_t>& sizes) {
  for (size_t k = 0; k < sizes.size(); ++k) {
    // The bound is tested before sizeOfPass is asked, so it never gets a pass beyond the sweep.
    // The sizes must match from the first pass on: 2, 4, 8 does, 4, 8 does not. An empty list
    // returns true.
    if (k >= static_cast<size_t>(sweep::kPasses) ||
        sizes[k] != sweep::sizeOfPass(static_cast<int>(k))) {
      return false;
    }
  }
  return true;
}

namespace {

// The result at size N, or none when the comparison has no such size.
SizeResult* at(ProgramResult& result, int64_t N) {
  // The pointer leads into result.sizes and holds only while that vector is not resized.
  // addVerdict also relies on this to turn it back into an index.
  for (SizeResult& size : result.sizes) {
    if (size.N == N) return &size;
  }
  return nullptr;
}

// Where a verdict line's input belongs when it is not the compared one:
// the small arrays and the certification set by their family.
std::string placeOf(std::string_view input) {
  if (input.starts_with("values")) return "exhaustive arrays";
  if (input.starts_with("certification")) return "certification";
  // The sweep's lines may leave the input out, so an empty name is given the sweep's own.
  if (input.empty()) return std::string(tools::kSweepInput);
  return std::string(input);
}

// Adds a name to a list once: "order+values", "sorted, reversed".
void addOnce(std::vector<std::string>& list, std::string name) {
  // The list keeps the order in which names were first seen, which is the order the joined text
  // shows.
  if (std::find(list.begin(), list.end(), name) == list.end()) {
    list.push_back(std::move(name));
  }
}

}  // namespace

void addCountedRun(ProgramResult& result, const tools::Run& run) {
  // The run is counted even if none of its passes matches a size. Where several runs or passes
  // give the same size, the last one's counts and checks stand.
  ++result.countedRuns;
  for (const tools::Pass& pass : run.passes) {
    SizeResult* size = at(result, pass.N);
    if (size == nullptr) continue;
    size->counts = SizeResult::Counts{pass.compares, pass.swaps, pass.copies};
    size->checks = checksOf(pass);
  }
}

void addTimingRun(ProgramResult& result, int round,
                  const protocol::SizeTiming& timing) {
  SizeResult* size = at(result, timing.N);
  if (size == nullptr) return;
  // A wrong result is final for the size: the first message is kept, the rounds gathered so far
  // are dropped, and the test further down ignores the timings that come later.
  if (!timing.wrong.empty()) {
    // No time stands for this size once one result was wrong.
    if (size->wrong.empty()) size->wrong = timing.wrong;
    size->rounds.clear();
    return;
  }
  if (!size->wrong.empty()) return;
  // The list only grows, so rounds may arrive in any order. Round 2 on an empty list makes three
  // entries, of which 0 and 1 stay empty as rounds that did not reach this size. round must not be
  // negative.
  size->rounds.resize(
      std::max(size->rounds.size(), static_cast<size_t>(round) + 1));
  size->rounds[static_cast<size_t>(round)] = timing.seconds;
  size->batch = timing.batch;
}

void addVerdict(ProgramResult& result, const std::string& output,
                std::string_view input, bool sameData) {
  // The sweep's own input has no name in the verdict's lines at the
  // powers of two; its other sizes are named random.
  const bool own = input == tools::kSweepInput;
  const std::string_view named = own ? "" : input;
  using Kind = protocol::VerdictLine::Kind;
  // One entry per size, by index: none while the verdict has not reached it, "" when it passed,
  // else its broken rules. They are copied to the sizes only after the loop, so output that turns
  // out not to be a verdict's leaves the sizes' verdicts as they were.
  std::vector<std::optional<std::string>> verdicts(result.sizes.size());
  std::vector<std::string> elsewhereRules;
  std::vector<std::string> elsewhere;
  std::string last;
  bool passed = false;
  // A last line without its line feed was cut when the program was
  // stopped: it is not read.
  for (size_t start = 0, end = 0;
       (end = output.find('\n', start)) != std::string::npos;) {
    const std::string_view line(output.data() + start, end - start);
    // Moved on before any of the continues below, which would otherwise read the same line for
    // ever.
    start = end + 1;
    const std::optional<protocol::VerdictLine> read =
        protocol::readVerdictLine(line);
    if (!read) {
      result.verdictNote = "not used: " + result.program.verdict +
                           " wrote a line that is not a verdict's: \"" +
                           std::string(line.substr(0, 80)) + "\"";
      return;
    }
    // What the body wrote is not the verdict's.
    if (read->kind == Kind::kBody || read->kind == Kind::kDatasheet) continue;
    // Body and datasheet lines were skipped above, so the note at the end comes from the last line
    // of the verdict itself.
    last = line;
    if (read->kind == Kind::kPassed || read->kind == Kind::kPassedUpTo) {
      result.reference = read->reference;
      result.nonComparison = read->nonComparison;
    }
    // Set anew by each verdict line, so a pass counts only if no other verdict line follows it.
    passed = read->kind == Kind::kPassed || read->kind == Kind::kPassedUpTo;
    // The sweep's input is accepted under both spellings, no name and its own name; another input
    // only under its name.
    const bool ours = read->input == named || (own && read->input == input);
    SizeResult* size = ours ? at(result, read->N) : nullptr;
    // A broken rule with no size to hold it is still reported: under "N = ..." when the input is
    // the compared one but the size is not, else under the input's place.
    if (read->kind == Kind::kProblem && size == nullptr) {
      addOnce(elsewhereRules, std::string(protocol::ruleText(read->rule).name));
      addOnce(elsewhere,
              ours ? "N = " + std::to_string(read->N) : placeOf(read->input));
      continue;
    }
    if ((read->kind != Kind::kOk && read->kind != Kind::kProblem) ||
        size == nullptr) {
      continue;
    }
    // size points into result.sizes, so the difference is its index, which verdicts shares.
    const size_t k = static_cast<size_t>(size - result.sizes.data());
    std::optional<std::string>& verdict = verdicts[k];
    // Either an ok or a problem marks the size as reached. Rules are then appended to the empty
    // text: "order", then "order+values".
    if (!verdict) verdict = "";
    if (read->kind == Kind::kProblem) {
      if (!verdict->empty()) verdict->push_back('+');
      verdict->append(protocol::ruleText(read->rule).name);
    } else if (sameData && read->input.empty()) {
      // The verdict sorts the same data: the same body counts the same.
      const SizeResult::Counts counts{read->compares, read->swaps,
                                      read->copies};
      // Without a counted run at this size there is nothing to compare, and the flag stays as it
      // is.
      if (size->counts && *size->counts != counts) size->countsDiffer = true;
    }
  }
  for (size_t k = 0; k < verdicts.size(); ++k) {
    result.sizes[k].verdict = verdicts[k];
    result.sizes[k].verdictMissed = !verdicts[k];
    result.sizes[k].reference = result.reference;
    result.sizes[k].nonComparison = result.nonComparison;
  }
  if (!elsewhereRules.empty()) {
    constexpr size_t kNamed = 4;
    // At most four places are named and the rest counted: six places give four names and "2 more".
    // The min keeps the end iterator inside a shorter list.
    std::vector<std::string> places(
        elsewhere.begin(),
        elsewhere.begin() +
            static_cast<std::ptrdiff_t>(std::min(kNamed, elsewhere.size())));
    if (elsewhere.size() > kNamed) {
      places.push_back(std::to_string(elsewhere.size() - kNamed) + " more");
    }
    result.brokenElsewhere = tools::joined(elsewhereRules, "+") + " (" +
                             tools::joined(places, ", ") + ")";
  }
  // noDatasheetReason tells the cases apart by how this note begins, so a change of wording here
  // has to be made there too.
  result.verdictNote = last.starts_with(protocol::kVerdictStart)
                           ? last.substr(protocol::kVerdictStart.size())
                           : "the verdict program did not finish";
  // Only a verdict that passed says what kind of sort the body is.
  result.datasheet.clear();
  // The whole output is read again, since the loop passed over the datasheet lines.
  if (passed) result.datasheet = protocol::readDatasheet(output);
}

std::string datasheetValue(const ProgramResult& result,
                           std::string_view field) {
  for (const protocol::DatasheetField& known : result.datasheet) {
    if (known.field == field) return known.value;
  }
  return "";
}

std::string noDatasheetReason(const ProgramResult& result) {
  if (!result.datasheet.empty()) return "";
  if (result.program.verdict.empty()) return "no verdict program";
  // The tests go from no program, to no note, to the note's opening words. A note that matches
  // none of them counts as a verdict that did not finish.
  if (result.verdictNote.empty()) return "its verdict did not run";
  if (result.verdictNote.starts_with(protocol::kFailedWords)) {
    return "its verdict failed";
  }
  if (result.verdictNote.starts_with("not used")) {
    return "its verdict was not used";
  }
  if (result.verdictNote.starts_with("passed")) {
    return "its verdict gave none";
  }
  return "its verdict did not finish";
}

namespace {

// text up to the first of stops, or all of it; a value not known is only
// that, as its reason would be cut anywhere.
std::string before(const std::string& text,
                   std::initializer_list<std::string_view> stops) {
  if (text.starts_with("not known")) return "not known";
  size_t end = text.size();
  for (const std::string_view stop : stops) {
    // The earliest stop wins. A stop that is not found gives npos, the largest size_t, which min
    // ignores.
    end = std::min(end, text.find(stop));
  }
  return text.substr(0, end);
}

}  // namespace

std::string datasheetSummary(const ProgramResult& result) {
  if (result.datasheet.empty()) {
    return "datasheet not known (" + noDatasheetReason(result) + ")";
  }
  std::vector<std::string> parts;
  if (const std::string stable = datasheetValue(result, "stable");
      !stable.empty()) {
    parts.push_back("stable: " + before(stable, {" ("}));
  }
  if (const std::string inPlace = datasheetValue(result, "in place");
      !inPlace.empty()) {
    std::string part = "in place: " + before(inPlace, {" ("});
    // The heap's class on the input where it is largest.
    const std::string most = datasheetValue(result, "extra memory at most");
    // Added only when the field speaks of the heap, and cut at its first detail, as in "yes (heap
    // none)".
    if (most.starts_with("heap ")) {
      part += " (" + before(most, {" (", ";"}) + ")";
    }
    parts.push_back(part);
  }
  if (const std::string adaptive = datasheetValue(result, "adaptive");
      !adaptive.empty()) {
    parts.push_back("adaptive: " + before(adaptive, {",", " the ", ";"}));
  }
  if (const std::string worst = datasheetValue(result, "worst input found");
      !worst.empty()) {
    parts.push_back("worst input found: " + before(worst, {" ("}));
  }
  // Reached when there is a datasheet but none of the four fields above has a value.
  if (parts.empty()) return "datasheet not known (its verdict gave none)";
  return tools::joined(parts, ", ");
}

std::string checksText(const SizeResult& size) {
  if (size.checks.empty() && size.wrong.empty()) return "";
  // "-" holds the place of the checks when only the timing twin reported something, as in "-
  // timing:wrong".
  std::string text = size.checks.empty() ? "-" : size.checks;
  // A size with neither a verdict nor verdictMissed belongs to a verdict that did not run or was
  // not used, and gets no word about it.
  if (size.verdictMissed) {
    text += " verdict:not reached";
  } else if (size.verdict && !size.verdict->empty()) {
    text += " verdict:" + *size.verdict;
  }
  if (size.wrong == protocol::kForged) {
    text += " timing:forged";
  } else if (!size.wrong.empty()) {
    text += " timing:wrong";
  }
  if (size.reference) text += " reference";
  return size.nonComparison ? text + " non-comparison" : text;
}

std::string instructionsText(double perSort) {
  char text[64];
  // The sign is said in words and the amount printed positive: -12 gives "by 12". Printed whole, a
  // difference of 0.3 would read "by 0", hence the two digits below ten.
  if (perSort < 0) {
    // Whole numbers, but for a difference of less than ten.
    std::snprintf(text, sizeof text,
                  perSort > -10 ? "below the empty sort's cost (by %.2g per "
                                  "sort)"
                                : "below the empty sort's cost (by %.0f per "
                                  "sort)",
                  -perSort);
  } else {
    std::snprintf(text, sizeof text, "%.0f", perSort);
  }
  return text;
}

namespace {}  // namespace

std::string perElementText(double value) {
  char text[32];
  if (value != 0 && std::fabs(value) < 0.001) {
    // Rounding to two digits comes first because it can change the decimals needed: 0.000999
    // becomes 0.001. The rounded text is read back and printed in fixed notation. For 1.9e-06 the
    // floor of the logarithm is -6, so 1 + 6 = 7 decimals give 0.0000019.
    std::snprintf(text, sizeof text, "%.2g", value);
    // "1.9e-06" reads as 0.0000019, "1e-05" as 0.00001.
    const double shown = std::strtod(text, nullptr);
    std::snprintf(
        text, sizeof text, "%.*f",
        static_cast<int>(1 - std::floor(std::log10(std::fabs(shown)))), shown);
    // A single significant digit leaves a zero behind: 1e-05 prints as 0.000010 and is trimmed to
    // 0.00001. The trimming stops at that digit, as shown is not zero.
    std::string fixed = text;
    while (fixed.ends_with('0')) fixed.pop_back();
    return fixed;
  }
  // "%.3g" would turn 1234 into 1.23e+03, so values from 1000 on are printed whole.
  std::snprintf(text, sizeof text, std::fabs(value) >= 1000 ? "%.0f" : "%.3g",
                value);
  return text;
}

namespace {

// Pairs a figure's words with a pointer to its member, so that one loop can compare all of them. A
// new figure needs only a row in the table below.
struct Figure {
  const char* name;
  double protocol::Explained::*field;
};
constexpr Figure kFigures[] = {
    {"instructions", &protocol::Explained::instructions},
    {"branches", &protocol::Explained::branches},
    {"mispredicted branches", &protocol::Explained::mispredicted},
    {"first-level data misses", &protocol::Explained::firstLevel},
    {"last-level misses", &protocol::Explained::lastLevel},
};

}  // namespace

std::string whyFaster(double ratio, const protocol::Explained& program,
                      const protocol::Explained& other) {
  // Each figure's ratio, kept where it leans the way the time does.
  std::vector<std::pair<double, const Figure*>> leaning;
  for (const Figure& figure : kFigures) {
    const double mine = program.*figure.field;
    const double theirs = other.*figure.field;
    // The figures are differences and can be zero or negative, where a quotient would mean
    // nothing; the negated tests also turn away NaN. Equal times have no direction to explain. One
    // side at the floor or above is enough to keep a figure.
    if (!(mine > 0) || !(theirs > 0) || ratio == 1 ||
        std::max(mine, theirs) < kExplainingFloor) {
      continue;
    }
    // Turned so that a value above 1 agrees with the time. For a faster program with 0.5 misses
    // against 7.8, it is 7.8 / 0.5 = 15.6, well over the 1.25 needed; a figure leaning the other
    // way falls below 1 and is dropped.
    const double apart = ratio < 1 ? theirs / mine : mine / theirs;
    if (apart >= kExplainingRatio) leaning.emplace_back(apart, &figure);
  }
  // Largest difference first; the stable sort leaves equal ones in the order of kFigures, so the
  // text does not vary.
  std::stable_sort(
      leaning.begin(), leaning.end(),
      [](const auto& a, const auto& b) { return a.first > b.first; });
  if (leaning.size() > 2) leaning.resize(2);
  std::string text;
  for (const auto& [apart, figure] : leaning) {
    if (!text.empty()) text += ", ";
    text += perElementText(program.*figure->field) + " vs " +
            perElementText(other.*figure->field) + " " + figure->name;
  }
  return text.empty() ? text : text + " per element";
}

}  // namespace compare
