/*
 * Makes one sort's trace in a supervised child and prints it as a document. The same child first
 * builds the input when the adversary is asked for, then traces the sort and is told to finish. An
 * end of the child at any of these steps is reported and leaves standard output without a
 * document.
 */
#include "trace_mode.h"

#include <string>
#include <vector>

#include "program.h"
#include "supervisor.h"
#include "trace_writer.h"

namespace verdict {

namespace {

// Says that the body's process ended while it traced, and how.
int sayEnded(const ChildEnd& end, std::string_view input, int32_t N) {
  program::say(
      "the sort body ended its program while tracing N = " + std::to_string(N) +
      " (" + std::string(input) + "): " + end.text());
  return program::kFailed;
}

}  // namespace

int traceOne(const Settings& settings, inputs::Pattern pattern, int32_t N) {
  // The pattern's number is the index, so the table must keep the enum's order.
  const std::string_view input =
      inputs::kInputs[static_cast<size_t>(pattern)].name;
  Supervisor child(Launch{settings.timeLimit, settings.runner, settings.sandbox,
                          settings.limits});
  if (child.startEnd()) return sayEnded(*child.startEnd(), input, N);
  std::vector<int32_t> initial;
  if (pattern == inputs::Pattern::kAdversary) {
    std::vector<int32_t> identities(static_cast<size_t>(N));
    for (int32_t i = 0; i < N; ++i) identities[static_cast<size_t>(i)] = i;
    auto run = child.adversary(identities);
    if (!run) return sayEnded(run.error(), input, N);
    initial = std::move(run->input);
  } else {
    initial = sortbench_trace::inputOf(pattern, N);
  }
  auto operations = child.trace(initial);
  if (!operations) return sayEnded(operations.error(), input, N);
  // Finishing comes before the output, so a body that fails only as its program ends still yields
  // no document.
  if (const std::optional<ChildEnd> end = child.finish()) {
    return sayEnded(*end, input, N);
  }
  program::put(stdout, sortbench_trace::document(program::name(), input,
                                                 initial, *operations));
  return program::standardOutputWhole() ? 0 : program::kFailed;
}

}  // namespace verdict
