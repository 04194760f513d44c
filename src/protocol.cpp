/*
 * Builds and parses the text that sortbench programs exchange: the two-line version text and the
 * lines of a verdict. The writers join fixed phrases with numbers, and the readers match the same
 * constants, so a changed phrase changes both sides together. The exceptions are words spelled
 * inside a writer, such as " sizes", which no reader checks. The functions keep no state, and a
 * reader answers text it does not recognise with an empty optional.
 */
#include "protocol.h"

#include <charconv>
#include <cstdio>

namespace protocol {

namespace {

constexpr std::string_view kSizeStart = "N = ";
constexpr std::string_view kSizeEnd = ": ";
constexpr std::string_view kOkStart = "ok (";
constexpr std::string_view kPassedStart = "verdict: passed at all ";
constexpr std::string_view kFailedStart = "verdict: FAILED";
constexpr std::string_view kTimeLimitStart = "time limit of ";
constexpr std::string_view kTimeLimitSize = " s passed while sorting N = ";

// The whole number at the start of text, which it removes; none when text
// does not start with one.
std::optional<int64_t> takeNumber(std::string_view& text) {
  // from_chars skips no leading blanks and takes no plus sign, and a number too large for int64_t
  // is an error. On failure text stays as it was; on success it starts right after the last digit,
  // so "64: ok" leaves ": ok".
  int64_t value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || value < 0) return std::nullopt;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return value;
}

std::string secondsText(double value) {
  // %g keeps at most six significant digits and drops trailing zeros, so 10.0 becomes "10" and 0.5
  // stays "0.5"; 32 bytes hold any double in this form.
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

std::string versionText(std::string_view program, std::string_view version,
                        std::string_view body, bool timingTwin) {
  return std::string(program) + " " + std::string(version) + "\n" +
         std::string(kSortBodyLabel) + std::string(body) +
         (timingTwin ? std::string(kTwinNote) : "") + "\n";
}

std::optional<SortBody> readSortBody(std::string_view text) {
  const size_t firstEnd = text.find('\n');
  if (firstEnd == std::string_view::npos) return std::nullopt;
  std::string_view second = text.substr(firstEnd + 1);
  // Without a second line feed, find gives npos and substr keeps everything to the end, so a
  // missing final line feed does no harm.
  second = second.substr(0, second.find('\n'));
  if (!second.starts_with(kSortBodyLabel)) return std::nullopt;
  second.remove_prefix(kSortBodyLabel.size());
  SortBody body;
  // The note is a suffix of the body's line: "sort body: quick (uncounted timing twin)" gives the
  // body "quick" and timingTwin true. The note's own leading blank goes with it.
  body.timingTwin = second.ends_with(kTwinNote);
  if (body.timingTwin) second.remove_suffix(kTwinNote.size());
  if (second.empty()) return std::nullopt;
  body.body = second;
  return body;
}

const RuleText& ruleText(Rule rule) {
  for (const RuleText& r : kRules) {
    if (r.rule == rule) return r;
  }
  // Reached only for a value outside kRules; the returned reference is valid even then.
  return kRules[0];
}

std::string headerLine(std::string_view body) {
  return std::string(kVerdictHeader) + std::string(body);
}

std::string sizeLine(int64_t N, std::string_view text) {
  return std::string(kSizeStart) + std::to_string(N) + std::string(kSizeEnd) +
         std::string(text);
}

std::string okLine(int64_t N, int64_t compares, int64_t swaps, int64_t copies) {
  return sizeLine(N, std::string(kOkStart) + std::to_string(compares) +
                         " compares, " + std::to_string(swaps) + " swaps, " +
                         std::to_string(copies) + " copies)");
}

std::string problemText(Rule rule, std::string_view detail) {
  return std::string(ruleText(rule).start) + std::string(detail);
}

std::string timeLimitLine(double seconds, int64_t N) {
  return std::string(kTimeLimitStart) + secondsText(seconds) +
         std::string(kTimeLimitSize) + std::to_string(N);
}

std::string passedLine(int sizes) {
  return std::string(kPassedStart) + std::to_string(sizes) + " sizes";
}

std::string failedLine(std::string_view sizes) {
  return std::string(kFailedStart) + " at N = " + std::string(sizes);
}

std::optional<VerdictLine> readVerdictLine(std::string_view line) {
  VerdictLine read;
  if (line.starts_with(kVerdictHeader)) {
    read.kind = VerdictLine::Kind::kHeader;
    read.text = line.substr(kVerdictHeader.size());
    return read;
  }
  // kFailedStart also begins kUnfinishedLine, so an unfinished run reads as kFailed too.
  if (line.starts_with(kPassedStart) || line.starts_with(kFailedStart)) {
    read.kind = line.starts_with(kPassedStart) ? VerdictLine::Kind::kPassed
                                               : VerdictLine::Kind::kFailed;
    read.text = line;
    return read;
  }
  if (line.starts_with(kTimeLimitStart)) {
    const size_t at = line.find(kTimeLimitSize);
    if (at == std::string_view::npos) return std::nullopt;
    // The seconds are not parsed, only N, which must end the line.
    std::string_view rest = line.substr(at + kTimeLimitSize.size());
    const std::optional<int64_t> N = takeNumber(rest);
    if (!N || !rest.empty()) return std::nullopt;
    read.kind = VerdictLine::Kind::kTimeLimit;
    read.N = *N;
    read.text = line;
    return read;
  }
  if (!line.starts_with(kSizeStart)) return std::nullopt;
  std::string_view rest = line.substr(kSizeStart.size());
  const std::optional<int64_t> N = takeNumber(rest);
  if (!N || !rest.starts_with(kSizeEnd)) return std::nullopt;
  rest.remove_prefix(kSizeEnd.size());
  read.N = *N;
  // The text keeps the rule's words: "N = 64: out of order: x" gives N 64, kOrder and "out of
  // order: x".
  read.text = rest;
  if (rest.starts_with(kOkStart)) {
    read.kind = VerdictLine::Kind::kOk;
    return read;
  }
  for (const RuleText& r : kRules) {
    if (rest.starts_with(r.start)) {
      read.kind = VerdictLine::Kind::kProblem;
      read.rule = r.rule;
      return read;
    }
  }
  return std::nullopt;
}

}  // namespace protocol
