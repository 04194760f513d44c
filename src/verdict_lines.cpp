/*
 * Builds the lines in which a verdict reports on a sort, and classifies a line of such output back
 * into a VerdictLine. Writers and readers share their prefixes, so the text itself is the format
 * and a change of wording reaches both. readVerdictLine is the centre: it tries fixed beginnings
 * first, then searches inside the line, and last reads the lines of a single size. readStopped
 * relies on its classification to find which limit ended a run, while readDatasheet collects the
 * fields of the datasheet. Everything works on the text passed in, without state of its own.
 */
#include "verdict_lines.h"

#include <charconv>
#include <cstdio>

namespace protocol {

namespace {

constexpr std::string_view kOkStart = "ok (";
constexpr std::string_view kOkCompares = " compares, ";
constexpr std::string_view kOkSwaps = " swaps, ";
constexpr std::string_view kOkEnd = " copies)";
constexpr std::string_view kPassedStart = "verdict: passed ";
constexpr std::string_view kPassedUpToStart = "verdict: passed up to ";
constexpr std::string_view kFailedStart = "verdict: FAILED: ";
constexpr std::string_view kNothingStart = "verdict: nothing checked";
constexpr std::string_view kNothingEnd = ": the time limit of ";
// The reference note without its closing blank.
constexpr std::string_view kReferenceNoteWords =
    kReferenceNote.substr(0, kReferenceNote.size() - 1);
// Without the blank the words can be followed directly by kNothingEnd, which starts with a colon;
// nothingCheckedLine puts a blank in front of them instead.
constexpr std::string_view kNonComparisonNoteWords =
    kNonComparisonNote.substr(0, kNonComparisonNote.size() - 1);
constexpr std::string_view kSkippedStart = "skipped: ";
constexpr std::string_view kWarningStart = "warning: ";
constexpr std::string_view kCertificationStart = "certification: ";
constexpr std::string_view kExhaustiveStart = "exhaustive: ";
constexpr std::string_view kOkMoreStart = "ok at ";
constexpr std::string_view kRepeatedSizes = " sizes, N = ";
constexpr std::string_view kTimeLimitStart = "time limit of ";
constexpr std::string_view kTimeLimitSize = " s passed while sorting N = ";

std::string secondsText(double value) {
  char text[32];
  // %g drops needless zeros, so 10 gives "10" and 0.5 gives "0.5", where std::to_string would give
  // "10.000000".
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

const RuleText& ruleText(Rule rule) {
  for (const RuleText& r : kRules) {
    if (r.rule == rule) return r;
  }
  // A rule that has no entry gets the first entry's text, so a new Rule needs its own line in
  // kRules to be reported and read as itself.
  return kRules[0];
}

std::string headerLine(std::string_view body) {
  return std::string(kVerdictHeader) + std::string(body);
}

std::string seedLine(uint64_t seed) {
  const std::string number = std::to_string(seed);
  // The number stands here twice, and readVerdictLine accepts a seed line only if it equals the
  // one built here, so any change of this text changes what is read.
  return std::string(kSeedStart) + number + " (--seed " + number +
         " sorts the same arrays again)";
}

std::string okLine(int64_t N, int64_t compares, int64_t swaps, int64_t copies,
                   std::string_view input) {
  return sizeLine(N,
                  std::string(kOkStart) + std::to_string(compares) +
                      std::string(kOkCompares) + std::to_string(swaps) +
                      std::string(kOkSwaps) + std::to_string(copies) +
                      std::string(kOkEnd),
                  input);
}

std::string problemText(Rule rule, std::string_view detail) {
  return std::string(ruleText(rule).start) + std::string(detail);
}

std::string sweepCountsText(const std::array<int64_t, 3>& runner,
                            const std::optional<std::array<int64_t, 3>>& sweep,
                            std::string_view ended, std::string_view others) {
  // Both arrays hold compares, swaps and copies in this order.
  const auto counts = [](const std::array<int64_t, 3>& c) {
    return std::to_string(c[0]) + " compares, " + std::to_string(c[1]) +
           " swaps, " + std::to_string(c[2]) + " copies";
  };
  std::string text = "the verdict's runner counted " + counts(runner) +
                     ", the counted program's sweep ";
  // Without counts from the sweep, ended has to say why there are none; with counts it goes
  // unused.
  text += sweep ? counts(*sweep)
                : "counted nothing there (" + std::string(ended) + ")";
  if (!others.empty()) text += ", and differs at N = " + std::string(others);
  return text + "; " + std::string(kSweepCountsCause);
}

std::string skippedText(std::string_view why) {
  return std::string(kSkippedStart) + std::string(why);
}

// readVerdictLine splits this at the first kInputEnd and refuses an empty name, so input must be
// non-empty and must not contain that separator.
std::string warningLine(std::string_view input, std::string_view text) {
  return std::string(kWarningStart) + std::string(input) +
         std::string(kInputEnd) + std::string(text);
}

std::string certificationLine(int failed, int run, int cases,
                              std::string_view stopper) {
  const std::string start(kCertificationStart);
  const std::string ofCases =
      std::to_string(cases) + (cases == 1 ? " case" : " cases");
  const std::string stopped = " (" + std::string(stopper) + " stopped there)";
  // Four outcomes, chosen by whether something failed and whether the run was cut short. With 10
  // cases, failed 0 and run 3 gives "ok in 3 of 10 cases" and the stopper; failed 1 and run 3
  // gives "FAILED at case 3 of 10" and the stopper; with all 10 run it is "ok (10 cases)" or, for
  // failed 2, "FAILED in 2 of 10 cases".
  if (failed == 0 && run < cases) {
    return start + "ok in " + std::to_string(run) + " of " + ofCases + stopped;
  }
  if (failed == 0) return start + "ok (" + ofCases + ")";
  if (run < cases) {
    return start + "FAILED at case " + std::to_string(run) + " of " +
           std::to_string(cases) + stopped;
  }
  return start + "FAILED in " + std::to_string(failed) + " of " + ofCases;
}

std::string exhaustiveLine(int failed, int run, int arrays,
                           std::string_view what, std::string_view stopper) {
  const std::string start(kExhaustiveStart);
  const std::string stopped = " (" + std::string(stopper) + " stopped there)";
  // The same four outcomes as in certificationLine, but a complete pass prints what in place of a
  // number. After an early stop with a failure, the line gives the last array run and leaves out
  // the number of failures.
  if (failed == 0 && run < arrays) {
    return start + "ok in " + std::to_string(run) + " of " +
           std::to_string(arrays) + " arrays" + stopped;
  }
  if (failed == 0) return start + "ok (" + std::string(what) + ")";
  if (run < arrays) {
    return start + "FAILED at array " + std::to_string(run) + " of " +
           std::to_string(arrays) + stopped;
  }
  return start + "FAILED in " + std::to_string(failed) + " of " +
         std::to_string(arrays) + " arrays";
}

// The input's name, kInputEnd and "ok at " are what readVerdictLine looks for; the count and the
// sizes stay in its text unparsed.
std::string okMoreLine(std::string_view input, int count,
                       std::string_view which) {
  return std::string(input) + std::string(kInputEnd) +
         std::string(kOkMoreStart) + std::to_string(count) + " more sizes (" +
         std::string(which) + ")";
}

std::string_view limitWords(Limit limit) {
  // Each limit has its own words here, and readStopped finds the limit again by comparing with
  // them, so no two may be equal.
  switch (limit) {
    case Limit::kMemory:
      return "memory limit";
    case Limit::kProcesses:
      return "process limit";
    case Limit::kProcessorTime:
      return "processor time limit";
    case Limit::kFileSize:
      return "file size limit";
  }
  return "limit";
}

std::string stoppedText(Limit limit, std::string_view amount) {
  std::string text =
      std::string(kStoppedStart) + std::string(limitWords(limit));
  // readStopped ends the amount at the first closing parenthesis, so an amount that holds one
  // would be read back cut short.
  if (!amount.empty()) text += " (" + std::string(amount) + ")";
  return text;
}

// Goes through output line by line and returns the first limit it finds, with the matched words
// and amount as text. The last line may lack its newline.
std::optional<StoppedBy> readStopped(std::string_view output) {
  constexpr Limit kLimits[] = {Limit::kMemory, Limit::kProcesses,
                               Limit::kProcessorTime, Limit::kFileSize};
  while (!output.empty()) {
    const size_t end = output.find('\n');
    const std::string_view line = output.substr(0, end);
    output = end == std::string_view::npos ? std::string_view{}
                                           : output.substr(end + 1);
    const std::optional<VerdictLine> read = readVerdictLine(line);
    // Only a failed verdict or a problem of the rule kEnded may name the limit. A line quoted from
    // the body is classified as kBody and passed over, even if it holds the same words.
    if (!read || !((read->kind == VerdictLine::Kind::kProblem &&
                    read->rule == Rule::kEnded) ||
                   read->kind == VerdictLine::Kind::kFailed)) {
      continue;
    }
    // One line may hold kStoppedStart several times, so a place where no limit's words follow only
    // moves the search one character on.
    for (size_t at = line.find(kStoppedStart); at != std::string_view::npos;
         at = line.find(kStoppedStart, at + 1)) {
      const std::string_view rest = line.substr(at + kStoppedStart.size());
      for (const Limit limit : kLimits) {
        const std::string_view words = limitWords(limit);
        if (!rest.starts_with(words)) continue;
        // Not "processor time limit" read as the start of another's words.
        const std::string_view after = rest.substr(words.size());
        // The length spans the start, the limit's words and, if present, the amount. For " (2
        // GiB)" the closing parenthesis is at index 7 of after, so 8 characters are added.
        size_t length = kStoppedStart.size() + words.size();
        if (after.starts_with(" (")) {
          const size_t close = after.find(')');
          if (close == std::string_view::npos) continue;
          length += close + 1;
        } else if (!after.empty() && after[0] != ';' && after[0] != ',') {
          continue;
        }
        return StoppedBy{limit, std::string(line.substr(at, length))};
      }
    }
  }
  return std::nullopt;
}

// Gives a rule's start without its closing ": ", for sentences that go on with " at". repeatedLine
// writes these words and readVerdictLine searches for them.
std::string_view ruleWords(Rule rule) {
  std::string_view words = ruleText(rule).start;
  if (words.ends_with(": ")) words.remove_suffix(2);
  return words;
}

std::string repeatedLine(std::string_view input, Rule rule, int count,
                         int64_t first, int64_t last) {
  std::string line;
  if (!input.empty()) line.append(input).append(kInputEnd);
  // With count 5, first 4 and last 64 this ends in " at 5 sizes, N = 4 … 64". The ellipsis is a
  // single non-ASCII character, and the reader compares its bytes with the same literal.
  return line.append(ruleWords(rule))
      .append(" at ")
      .append(std::to_string(count))
      .append(kRepeatedSizes)
      .append(std::to_string(first))
      .append(" … ")
      .append(std::to_string(last));
}

std::string bodyLine(std::string_view line) {
  return std::string(kBodyOutput) + std::string(line);
}

std::string sanitizerLine(std::string_view line) {
  return std::string(kSanitizerOutput) + std::string(line);
}

std::string timeLimitLine(double seconds, int64_t N, std::string_view input) {
  // The limit goes through %g and is not read back; readVerdictLine takes only N and the input in
  // parentheses.
  return std::string(kTimeLimitStart) + secondsText(seconds) +
         std::string(kTimeLimitSize) + std::to_string(N) +
         (input.empty() ? "" : " (" + std::string(input) + ")");
}

std::string passedLine(std::string_view what) {
  return std::string(kPassedStart) + std::string(what);
}

std::string nothingCheckedLine(double seconds, bool reference,
                               bool nonComparison) {
  char limit[80];
  std::snprintf(limit, sizeof limit, "%g s passed before the first size",
                seconds);
  // For 10 seconds and no notes the result is "verdict: nothing checked: the time limit of 10 s
  // passed before the first size". The reference note must come before the other, as the reader
  // takes them in that order.
  std::string line(kNothingStart);
  if (reference) line.append(" ").append(kReferenceNoteWords);
  if (nonComparison) line.append(" ").append(kNonComparisonNoteWords);
  return line.append(kNothingEnd).append(limit);
}

std::string passedUpToLine(std::string_view what) {
  return std::string(kPassedUpToStart) + std::string(what);
}

std::string failedLine(std::string_view what) {
  return std::string(kFailedStart) + std::string(what);
}

// Tries the forms in a fixed order and returns at the first that fits. Several forms, once their
// beginning is recognised, give none for a malformed rest instead of trying the later ones.
std::optional<VerdictLine> readVerdictLine(std::string_view line) {
  using Kind = VerdictLine::Kind;
  VerdictLine read;
  read.text = line;
  // text starts as the whole line; the branches below narrow it for some kinds only.
  if (line == kDatasheetStart || readDatasheetLine(line)) {
    read.kind = Kind::kDatasheet;
    return read;
  }
  if (std::string_view rest = line; take(rest, kNothingStart)) {
    // "verdict: nothing checked[ as a reference (moves not counted)]: ".
    read.kind = Kind::kPassedUpTo;
    // The blank is taken even when no reference note follows it, which is why the other branch
    // looks for its words without one. With no note at all the rest starts with a colon, so both
    // flags stay false.
    read.reference = take(rest, " ") && take(rest, kReferenceNoteWords);
    if (read.reference) {
      read.nonComparison =
          take(rest, " ") && take(rest, kNonComparisonNoteWords);
    } else {
      read.nonComparison = take(rest, kNonComparisonNoteWords);
    }
    if (take(rest, kNothingEnd)) return read;
    return std::nullopt;
  }
  if (std::string_view rest = line; take(rest, kSeedStart)) {
    uint64_t seed = 0;
    const auto [end, error] =
        std::from_chars(rest.data(), rest.data() + rest.size(), seed);
    // Rebuilding the line checks everything after the number too, and refuses other spellings of
    // it: "007" reads as 7, whose line differs. A number beyond 64 bits is an error already.
    if (error != std::errc() || seedLine(seed) != line) {
      return std::nullopt;
    }
    read.kind = Kind::kSeed;
    read.seed = seed;
    return read;
  }
  if (line == kNoSandboxLine) {
    read.kind = Kind::kNoSandbox;
    return read;
  }
  // The order counts: "verdict: passed up to " also begins with "verdict: passed ", so the longer
  // start has to be tried first. The body's output is settled here as well, before the searches
  // further down could find a verdict's words inside it.
  for (const auto& [start, kind] :
       {std::pair{kVerdictHeader, Kind::kHeader},
        std::pair{kBodyOutput, Kind::kBody},
        std::pair{kPassedUpToStart, Kind::kPassedUpTo},
        std::pair{kPassedStart, Kind::kPassed},
        std::pair{kFailedStart, Kind::kFailed},
        std::pair{kCertificationStart, Kind::kCertification},
        std::pair{kExhaustiveStart, Kind::kExhaustive}}) {
    if (line.starts_with(start)) {
      read.kind = kind;
      if (kind == Kind::kHeader || kind == Kind::kBody) {
        read.text = line.substr(start.size());
      }
      // A reference's passing line: "verdict: passed as a reference
      // (moves not counted) [up to ]...".
      std::string_view rest = line.substr(start.size());
      if (kind == Kind::kPassed) {
        read.reference = take(rest, kReferenceNote);
        read.nonComparison = take(rest, kNonComparisonNote);
        // After a note, "up to " no longer follows "verdict: passed " directly, so the table has
        // matched the plain passing start and the kind is corrected here.
        if ((read.reference || read.nonComparison) &&
            rest.starts_with("up to ")) {
          read.kind = Kind::kPassedUpTo;
        }
      }

      return read;
    }
  }
  if (take(line, kWarningStart)) {
    const size_t end = line.find(kInputEnd);
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    read.kind = Kind::kWarning;
    read.input = line.substr(0, end);
    read.text = line.substr(end + kInputEnd.size());
    return read;
  }
  if (line.starts_with(kTimeLimitStart)) {
    const size_t at = line.find(kTimeLimitSize);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(at + kTimeLimitSize.size());
    const std::optional<int64_t> N = takeNumber(rest);
    if (!N) return std::nullopt;
    if (take(rest, " (")) {
      // The opening parenthesis is gone by now, so at least one character and the closing one must
      // remain: "(random)" gives random, "()" is refused.
      if (!rest.ends_with(")") || rest.size() < 2) return std::nullopt;
      read.input = rest.substr(0, rest.size() - 1);
    } else if (!rest.empty()) {
      return std::nullopt;
    }
    read.kind = Kind::kTimeLimit;
    read.N = *N;
    return read;
  }
  // The other sizes of an input, and a rule broken at several of its sizes.
  if (const size_t at =
          line.find(std::string(kInputEnd) + std::string(kOkMoreStart));
      at != std::string_view::npos && at > 0 &&
      line.substr(0, at).find(kInputEnd) == std::string_view::npos) {
    read.kind = Kind::kOkMore;
    read.input = line.substr(0, at);
    read.text = line.substr(at + kInputEnd.size());
    return read;
  }
  // Lines of a single size are kept out, as their detail could hold the same words; they are read
  // at the end.
  if (line.find(kRepeatedSizes) != std::string_view::npos &&
      line.find(std::string(kInputEnd) + std::string(kSizeStart)) ==
          std::string_view::npos &&
      !line.starts_with(kSizeStart)) {
    for (const RuleText& r : kRules) {
      const std::string words(ruleWords(r.rule));
      const size_t at = line.find(words + " at ");
      if (at == std::string_view::npos) continue;
      // The rule's words must open the line or follow a separator directly; elsewhere they are
      // part of other text, and the next rule is tried.
      if (at != 0 &&
          (at < kInputEnd.size() ||
           line.substr(at - kInputEnd.size(), kInputEnd.size()) != kInputEnd)) {
        continue;
      }
      // The 4 is the length of " at ". From "5 sizes, N = 4 … 64" the loop keeps 4 as N, while 5
      // and 64 are only checked to be numbers.
      std::string_view counted = line.substr(at + words.size() + 4);
      const std::optional<int64_t> count = takeNumber(counted);
      if (!count || !take(counted, kRepeatedSizes)) continue;
      const std::optional<int64_t> first = takeNumber(counted);
      if (!first || !take(counted, " … ") || !takeNumber(counted) ||
          !counted.empty()) {
        continue;
      }
      read.kind = Kind::kRepeated;
      read.rule = r.rule;
      read.input = at == 0 ? "" : line.substr(0, at - kInputEnd.size());
      read.N = *first;
      return read;
    }
  }
  // A size's line of an input other than the sweep's own starts with the
  // input's name.
  std::string_view rest = line;
  if (!rest.starts_with(kSizeStart)) {
    const size_t at =
        rest.find(std::string(kInputEnd) + std::string(kSizeStart));
    if (at == std::string_view::npos || at == 0) return std::nullopt;
    read.input = rest.substr(0, at);
    rest.remove_prefix(at + kInputEnd.size());
  }
  // Both ways here leave rest at kSizeStart, so the result needs no test.
  take(rest, kSizeStart);
  const std::optional<int64_t> N = takeNumber(rest);
  if (!N || !take(rest, kSizeEnd)) return std::nullopt;
  read.N = *N;
  // Set before the branches below take anything off, so text still begins with "ok (", "skipped: "
  // or the rule's start.
  read.text = rest;
  if (take(rest, kOkStart)) {
    std::optional<int64_t> compares;
    std::optional<int64_t> swaps;
    std::optional<int64_t> copies;
    // In "ok (17 compares, 5 swaps, 0 copies)" the three numbers are read in the order okLine
    // writes them, and nothing may follow the parenthesis.
    if (!(compares = takeNumber(rest)) || !take(rest, kOkCompares) ||
        !(swaps = takeNumber(rest)) || !take(rest, kOkSwaps) ||
        !(copies = takeNumber(rest)) || rest != kOkEnd) {
      return std::nullopt;
    }
    read.kind = Kind::kOk;
    read.compares = *compares;
    read.swaps = *swaps;
    read.copies = *copies;
    return read;
  }
  if (rest.starts_with(kSkippedStart)) {
    read.kind = Kind::kSkipped;
    return read;
  }
  // The first matching start wins, so if one rule's start begins another's, the longer has to come
  // earlier in kRules.
  for (const RuleText& r : kRules) {
    if (rest.starts_with(r.start)) {
      read.kind = Kind::kProblem;
      read.rule = r.rule;
      return read;
    }
  }
  return std::nullopt;
}

std::string datasheetLine(const DatasheetField& field) {
  return std::string(kDatasheetIndent) + field.field + ": " + field.value;
}

std::optional<DatasheetField> readDatasheetLine(std::string_view line) {
  if (!line.starts_with(kDatasheetIndent)) return std::nullopt;
  line.remove_prefix(kDatasheetIndent.size());
  for (const std::string_view field : kDatasheetFields) {
    // The ": " must come right after the name, so a field whose name begins a longer one does not
    // match it. The 2 skips that separator, and the value may be empty.
    if (line.starts_with(field) &&
        line.substr(field.size()).starts_with(": ")) {
      return DatasheetField{std::string(field),
                            std::string(line.substr(field.size() + 2))};
    }
  }
  return std::nullopt;
}

std::vector<DatasheetField> readDatasheet(std::string_view output) {
  std::vector<DatasheetField> fields;
  bool inside = false;
  while (!output.empty()) {
    const size_t end = output.find('\n');
    const std::string_view line = output.substr(0, end);
    output.remove_prefix(end == std::string_view::npos ? output.size()
                                                       : end + 1);
    // A new start discards the fields gathered so far, so the last datasheet in output counts.
    // Nothing ends one: other lines are skipped, and later fields are still added.
    if (line == kDatasheetStart) {
      inside = true;
      fields.clear();
    } else if (inside) {
      if (auto field = readDatasheetLine(line)) fields.push_back(*field);
    }
  }
  return fields;
}

}  // namespace protocol
