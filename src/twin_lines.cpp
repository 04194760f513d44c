/*
 * Turns the figures of a timing run into single lines of text and parses such lines back. Each
 * writer joins the same constants that its reader takes off the front one by one, so a changed
 * wording or order has to suit both sides. Lines about one size are built through sizeLine and
 * opened again by taking kSizeStart, a number and kSizeEnd. A reader gives none for a line that
 * strays from its form, and no state is kept between calls.
 */
#include "twin_lines.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "size_line.h"

namespace protocol {

namespace {

constexpr std::string_view kTimingUnit = " s";
constexpr std::string_view kBatch = "batch ";
constexpr std::string_view kInputs = ", inputs ";
constexpr std::string_view kPerSort = ", seconds per sort";
constexpr std::string_view kInstructionsStart = "instructions of ";
constexpr std::string_view kInstructionsEnd = " sorts";
constexpr std::string_view kPerElement = "per element ";
// The figures of an explain line, in their order, each after its number.
constexpr std::string_view kExplainNames[] = {
    " instructions", " branches", " mispredicted", " D1 misses", " LL misses"};
constexpr std::string_view kWrongStart = "wrong result (";
constexpr std::string_view kWrongEnd = ")";

// The shortest text that reads back as the same double.
std::string exact(double value) {
  // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308, so
  // 32 hold it.
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : "nan";
}

// The double at the start of text, which it removes; none when there is
// none, or it is not finite.
std::optional<double> takeDouble(std::string_view& text) {
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also accepts "inf" and "nan", hence the test for a finite value; on refusal text is
  // left as it was.
  if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return value;
}

}  // namespace

std::string timingHeader(double resolutionSeconds) {
  return std::string(kTimingStart) + exact(resolutionSeconds) +
         std::string(kTimingUnit);
}

std::string timingLine(const SizeTiming& timing) {
  // This test comes first because kForged is not empty either: one line later it would be wrapped
  // as a wrong result, with a reason that readTimingLine refuses.
  if (timing.wrong == kForged) return sizeLine(timing.N, kForged);
  if (!timing.wrong.empty()) return wrongResultLine(timing.N, timing.wrong);
  std::string text = std::string(kBatch) + std::to_string(timing.batch) +
                     std::string(kInputs) + std::to_string(timing.inputs) +
                     std::string(kPerSort);
  // The blank goes before each sample, which is how readTimingLine finds the next one, and exact()
  // lets every sample read back as the same double.
  for (const double s : timing.seconds) text.append(" ").append(exact(s));
  return sizeLine(timing.N, text);
}

std::string wrongResultLine(int64_t N, std::string_view what) {
  return sizeLine(
      N, std::string(kWrongStart) + std::string(what) + std::string(kWrongEnd));
}

std::string instructionsLine(int64_t N, int64_t sorts) {
  return sizeLine(N, std::string(kInstructionsStart) + std::to_string(sorts) +
                         std::string(kInstructionsEnd));
}

std::string twinSeedLine(uint64_t seed) {
  return std::string(kTwinSeedStart) + std::to_string(seed);
}

std::string explainLine(const Explained& explained) {
  // The order must be that of kExplainNames and of the pointers in readExplainLine, since only the
  // index ties a figure to its name.
  const double figures[] = {explained.instructions, explained.branches,
                            explained.mispredicted, explained.firstLevel,
                            explained.lastLevel};
  std::string text(kPerElement);
  for (size_t i = 0; i < std::size(figures); ++i) {
    if (i > 0) text += ", ";
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.4g", figures[i]);
    // Rounded past the largest double, a figure is written whole, so that
    // the line reads back.
    std::string_view rounded(figure);
    // The largest double, about 1.79769e+308, becomes "1.798e+308" at four digits, which
    // from_chars reports as out of range; exact() is used then. takeDouble shortens only the view,
    // so figure stays whole.
    const bool reads = takeDouble(rounded).has_value();
    text += (reads ? std::string(figure) : exact(figures[i])) +
            std::string(kExplainNames[i]);
  }
  return sizeLine(explained.N, text);
}

std::string cachesLine(std::string_view caches) {
  return std::string(kCachesStart) + std::string(caches);
}

std::optional<Explained> readExplainLine(std::string_view line) {
  Explained explained;
  std::optional<int64_t> N;
  // The chain runs left to right and each step takes its part off line, so the order of the tests
  // is the order of the text.
  if (!take(line, kSizeStart) || !(N = takeNumber(line)) ||
      !take(line, kSizeEnd) || !take(line, kPerElement)) {
    return std::nullopt;
  }
  double* figures[] = {&explained.instructions, &explained.branches,
                       &explained.mispredicted, &explained.firstLevel,
                       &explained.lastLevel};
  for (size_t i = 0; i < std::size(figures); ++i) {
    if (i > 0 && !take(line, ", ")) return std::nullopt;
    const std::optional<double> figure = takeDouble(line);
    if (!figure || !take(line, kExplainNames[i])) return std::nullopt;
    *figures[i] = *figure;
  }
  // Text after the last name makes the line invalid. Figures below zero pass, as the empty run may
  // have counted more.
  if (!line.empty()) return std::nullopt;
  explained.N = *N;
  return explained;
}

std::optional<std::string> readCachesLine(std::string_view line) {
  if (!take(line, kCachesStart) || line.empty()) return std::nullopt;
  return std::string(line);
}

std::optional<double> readTimingHeader(std::string_view line) {
  if (!take(line, kTimingStart)) return std::nullopt;
  const std::optional<double> resolution = takeDouble(line);
  // The unit has to be all that is left, and a resolution of zero or less is refused.
  if (!resolution || *resolution <= 0 || line != kTimingUnit) {
    return std::nullopt;
  }
  return resolution;
}

std::optional<uint64_t> readTwinSeedLine(std::string_view line) {
  if (!take(line, kTwinSeedStart)) return std::nullopt;
  return readSeed(line);
}

std::optional<SizeTiming> readTimingLine(std::string_view line) {
  SizeTiming timing;
  std::optional<int64_t> N;
  std::optional<int64_t> batch;
  std::optional<int64_t> inputs;
  if (!take(line, kSizeStart) || !(N = takeNumber(line)) ||
      !take(line, kSizeEnd)) {
    return std::nullopt;
  }
  // A size that ended without a time keeps batch and inputs at 0 and seconds empty, so callers
  // must look at wrong first.
  if (line == kForged) {
    timing.N = *N;
    timing.wrong = kForged;
    return timing;
  }
  if (take(line, kWrongStart)) {
    if (!line.ends_with(kWrongEnd) || line.size() == kWrongEnd.size()) {
      return std::nullopt;
    }
    line.remove_suffix(kWrongEnd.size());
    // Only these two reasons are read, although wrongResultLine writes whatever it is given; a new
    // reason has to be added here as well.
    if (line != "not in order" && line != "values changed") return std::nullopt;
    timing.N = *N;
    timing.wrong = line;
    return timing;
  }
  if (!take(line, kBatch) || !(batch = takeNumber(line)) ||
      !take(line, kInputs) || !(inputs = takeNumber(line)) ||
      !take(line, kPerSort)) {
    return std::nullopt;
  }
  // For " 1.2e-07 1.21e-07" the loop runs twice and leaves line empty. A sample of 0 is accepted,
  // a negative one is not.
  while (take(line, " ")) {
    const std::optional<double> seconds = takeDouble(line);
    if (!seconds || *seconds < 0) return std::nullopt;
    timing.seconds.push_back(*seconds);
  }
  // A timing needs at least one sample, and its batch and inputs must be 1 or more.
  if (!line.empty() || timing.seconds.empty() || *batch < 1 || *inputs < 1) {
    return std::nullopt;
  }
  timing.N = *N;
  timing.batch = *batch;
  timing.inputs = *inputs;
  return timing;
}

std::optional<std::pair<int64_t, int64_t>> readInstructionsLine(
    std::string_view line) {
  std::optional<int64_t> N;
  std::optional<int64_t> sorts;
  // Comparing the rest with kInstructionsEnd also rules out trailing text, and at least one sort
  // is required, so the count can serve as a divisor.
  if (!take(line, kSizeStart) || !(N = takeNumber(line)) ||
      !take(line, kSizeEnd) || !take(line, kInstructionsStart) ||
      !(sorts = takeNumber(line)) || line != kInstructionsEnd || *sorts < 1) {
    return std::nullopt;
  }
  return std::pair{*N, *sorts};
}

}  // namespace protocol
