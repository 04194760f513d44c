#include "results.h"

#include <algorithm>

#include "mann_whitney.h"
#include "protocol.h"
#include "statistics.h"

namespace compare {

namespace {

// The checks of a pass as the console report gave them.
std::string checksOf(const tools::Pass& pass) {
  if (pass.unsorted && pass.corrupted) return "unsorted+corrupted";
  if (pass.unsorted) return "unsorted";
  if (pass.corrupted) return "corrupted";
  return "ok";
}

}  // namespace

bool ProgramResult::reachedAny() const {
  return std::any_of(sizes.begin(), sizes.end(),
                     [](const SizeResult& s) { return s.reached(); });
}

void addCountedRun(ProgramResult& result, const tools::Run& run) {
  ++result.countedRuns;
  for (size_t k = 0; k < run.passes.size(); ++k) {
    const tools::Pass& pass = run.passes[k];
    SizeResult& size = result.sizes[k];
    const SizeResult::Counts counts{pass.compares, pass.swaps, pass.copies};
    const std::string checks = checksOf(pass);
    if (size.counts && (*size.counts != counts || size.checks != checks)) {
      size.countsDiffer = true;
    }
    size.counts = counts;
    size.checks = checks;
    if (pass.seconds) size.countedTimes.push_back(*pass.seconds);
  }
}

void addTimingRun(ProgramResult& result, const tools::Run& run) {
  ++result.timingRuns;
  for (size_t k = 0; k < run.passes.size(); ++k) {
    if (run.passes[k].seconds) {
      result.sizes[k].times.push_back(*run.passes[k].seconds);
    }
  }
}

void addVerdict(ProgramResult& result, const std::string& output) {
  using Kind = protocol::VerdictLine::Kind;
  std::array<std::optional<std::string>, sweep::kPasses> verdicts;
  std::string last;
  // A last line without its line feed was cut when the program was
  // stopped: it is not read.
  for (size_t start = 0, end = 0;
       (end = output.find('\n', start)) != std::string::npos;) {
    const std::string_view line(output.data() + start, end - start);
    start = end + 1;
    const std::optional<protocol::VerdictLine> read =
        protocol::readVerdictLine(line);
    if (!read) {
      result.verdictNote = "not used: " + result.program.verdict +
                           " wrote a line that is not a verdict's: \"" +
                           std::string(line.substr(0, 80)) + "\"";
      return;
    }
    last = line;
    if (read->kind != Kind::kOk && read->kind != Kind::kProblem) continue;
    for (int k = 0; k < sweep::kPasses; ++k) {
      if (sweep::sizeOfPass(k) != read->N) continue;
      std::optional<std::string>& verdict = verdicts[static_cast<size_t>(k)];
      if (!verdict) verdict = "";
      if (read->kind == Kind::kProblem) {
        *verdict += (verdict->empty() ? "" : "+") +
                    std::string(protocol::ruleText(read->rule).name);
      }
    }
  }
  for (size_t k = 0; k < verdicts.size(); ++k) {
    result.sizes[k].verdict = verdicts[k];
  }
  constexpr std::string_view kVerdictStart = "verdict: ";
  result.verdictNote = last.starts_with(kVerdictStart)
                           ? last.substr(kVerdictStart.size())
                           : "the verdict program did not finish";
}

std::string checksText(const SizeResult& size) {
  if (size.checks.empty()) return "";
  if (!size.verdict || size.verdict->empty()) return size.checks;
  return size.checks + " verdict:" + *size.verdict;
}

std::optional<Ratio> ratioToFirst(const std::vector<ProgramResult>& results,
                                  size_t program, size_t size) {
  const std::vector<double>& times = results[program].sizes[size].times;
  const std::vector<double>& first = results[0].sizes[size].times;
  if (times.empty() || first.empty() || tools::median(first) <= 0) {
    return std::nullopt;
  }
  return Ratio{tools::median(times) / tools::median(first),
               tools::mannWhitney(times, first).p};
}

}  // namespace compare
