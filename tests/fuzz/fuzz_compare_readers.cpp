// libFuzzer target for one of compare's readers of another program's lines
// (SORTBENCH_FUZZ_VERDICT chooses the verdict's, else the timing twin's).
// A line the reader takes must come back the same when written again and
// read again, and must go into a comparison's results as the tables use
// them; a verdict's output of any lines must leave a note and a cell per
// size. Anything else is a finding (abort).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "results.h"
#include "text.h"
#include "twin_lines.h"
#include "verdict_lines.h"

namespace {

// Sizes where a line of a small N, a power of two or another size lands.
const std::vector<int64_t> kSizes = {0, 1, 2, 3, 8, 100, 1024};

compare::ProgramResult freshResult() {
  compare::Program program;
  program.label = "heap_sort";
  program.verdict = "sortbench-verdict-heap_sort";
  return compare::resultAt(program, kSizes);
}

#ifndef SORTBENCH_FUZZ_VERDICT
void checkTimingLine(std::string_view line, compare::ProgramResult& result) {
  if (const auto resolution = protocol::readTimingHeader(line)) {
    const auto again =
        protocol::readTimingHeader(protocol::timingHeader(*resolution));
    if (!again || *again != *resolution) std::abort();
  }
  if (const auto seed = protocol::readTwinSeedLine(line)) {
    if (protocol::readTwinSeedLine(protocol::twinSeedLine(*seed)) != seed)
      std::abort();
  }
  if (const auto explained = protocol::readExplainLine(line)) {
    // Written to four digits, a line read back writes itself again.
    const std::string written = protocol::explainLine(*explained);
    const auto again = protocol::readExplainLine(written);
    if (!again || again->N != explained->N ||
        protocol::explainLine(*again) != written) {
      std::abort();
    }
  }
  if (const auto caches = protocol::readCachesLine(line)) {
    if (protocol::readCachesLine(protocol::cachesLine(*caches)) != caches)
      std::abort();
  }
  const auto timing = protocol::readTimingLine(line);
  if (!timing) return;
  const auto again = protocol::readTimingLine(protocol::timingLine(*timing));
  if (!again || again->N != timing->N || again->wrong != timing->wrong ||
      again->batch != timing->batch || again->inputs != timing->inputs ||
      again->seconds != timing->seconds) {
    std::abort();
  }
  if (timing->wrong.empty() &&
      (timing->seconds.empty() || timing->batch < 1 || timing->inputs < 1)) {
    std::abort();
  }
  compare::addTimingRun(result, result.timingRuns++, *timing);
  for (const compare::SizeResult& size : result.sizes) {
    // A size with a wrong result keeps no time.
    if (!size.wrong.empty() && !size.measured().empty()) std::abort();
    for (const auto& samples : size.measured()) {
      for (const double s : samples) {
        if (!(s >= 0)) std::abort();
      }
    }
  }
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(bytes), size);
  compare::ProgramResult result = freshResult();
#ifdef SORTBENCH_FUZZ_VERDICT
  for (const std::string_view input :
       {std::string_view("random"), std::string_view("sorted")}) {
    for (const bool sameData : {false, true}) {
      compare::ProgramResult read = freshResult();
      compare::addVerdict(read, std::string(content), input, sameData);
      if (read.verdictNote.empty()) std::abort();
      const bool used = !read.verdictNote.starts_with("not used: ");
      for (const compare::SizeResult& at : read.sizes) {
        // A verdict that was not used says nothing of any size.
        if (!used && at.verdict) std::abort();
        if (used && at.verdict.has_value() == at.verdictMissed) std::abort();
        compare::checksText(at);
      }
    }
  }
  for (const std::string_view line : tools::wholeLines(content)) {
    const auto read = protocol::readVerdictLine(line);
    if (read && read->kind == protocol::VerdictLine::Kind::kProblem &&
        protocol::ruleText(read->rule).name.empty()) {
      std::abort();
    }
  }
#else
  for (const std::string_view line : tools::wholeLines(content)) {
    checkTimingLine(line, result);
  }
#endif
  return 0;
}
