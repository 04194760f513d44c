#include "results.h"

#include <algorithm>

#include "protocol.h"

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

std::vector<std::vector<double>> SizeResult::measured() const {
  std::vector<std::vector<double>> groups;
  for (const auto& round : rounds) {
    if (round) groups.push_back(*round);
  }
  return groups;
}

bool SizeResult::reached() const {
  return counts.has_value() ||
         std::any_of(rounds.begin(), rounds.end(),
                     [](const auto& r) { return r.has_value(); });
}

bool ProgramResult::reachedAny() const {
  return std::any_of(sizes.begin(), sizes.end(),
                     [](const SizeResult& s) { return s.reached(); });
}

void addCountedRun(ProgramResult& result, const tools::Run& run) {
  ++result.countedRuns;
  for (size_t k = 0; k < run.passes.size(); ++k) {
    const tools::Pass& pass = run.passes[k];
    SizeResult& size = result.sizes[k];
    size.counts = SizeResult::Counts{pass.compares, pass.swaps, pass.copies};
    size.checks = checksOf(pass);
  }
}

void addTimingRun(ProgramResult& result, int round,
                  const protocol::SizeTiming& timing) {
  for (int k = 0; k < sweep::kPasses; ++k) {
    if (sweep::sizeOfPass(k) != timing.N) continue;
    SizeResult& size = result.sizes[static_cast<size_t>(k)];
    size.rounds.resize(
        std::max(size.rounds.size(), static_cast<size_t>(round) + 1));
    size.rounds[static_cast<size_t>(round)] = timing.seconds;
    size.batch = timing.batch;
  }
}

void addVerdict(ProgramResult& result, const std::string& output,
                std::string_view input) {
  // The sweep's own input has no name in the verdict's lines.
  const std::string_view named = input == tools::kSweepInput ? "" : input;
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
    // What the body wrote is not the verdict's.
    if (read->kind == Kind::kBody) continue;
    last = line;
    if (read->kind == Kind::kPassed || read->kind == Kind::kPassedUpTo) {
      result.reference = read->reference;
    }
    if ((read->kind != Kind::kOk && read->kind != Kind::kProblem) ||
        read->input != named) {
      continue;
    }
    for (int k = 0; k < sweep::kPasses; ++k) {
      if (sweep::sizeOfPass(k) != read->N) continue;
      std::optional<std::string>& verdict = verdicts[static_cast<size_t>(k)];
      if (!verdict) verdict = "";
      if (read->kind == Kind::kProblem) {
        if (!verdict->empty()) verdict->push_back('+');
        verdict->append(protocol::ruleText(read->rule).name);
      } else {
        // The verdict sorts the same data: the same body counts the same.
        SizeResult& size = result.sizes[static_cast<size_t>(k)];
        const SizeResult::Counts counts{read->compares, read->swaps,
                                        read->copies};
        if (size.counts && *size.counts != counts) size.countsDiffer = true;
      }
    }
  }
  for (size_t k = 0; k < verdicts.size(); ++k) {
    result.sizes[k].verdict = verdicts[k];
    result.sizes[k].verdictMissed = !verdicts[k];
    result.sizes[k].reference = result.reference;
  }
  result.verdictNote = last.starts_with(protocol::kVerdictStart)
                           ? last.substr(protocol::kVerdictStart.size())
                           : "the verdict program did not finish";
}

std::string checksText(const SizeResult& size) {
  if (size.checks.empty()) return "";
  std::string text = size.checks;
  if (size.verdictMissed) {
    text += " verdict:not reached";
  } else if (size.verdict && !size.verdict->empty()) {
    text += " verdict:" + *size.verdict;
  }
  return size.reference ? text + " reference" : text;
}

}  // namespace compare
