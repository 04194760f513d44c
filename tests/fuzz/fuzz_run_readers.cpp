// libFuzzer target for one of the run readers (SORTBENCH_FUZZ_CONSOLE_REPORT
// chooses the console report's, else data.csv's). Each input is read as a
// whole run and as a stopped one; a successful read then goes through
// everything the tools do with a run: the join, the notes, the fits, the
// chart's script and data. A failed read must say where, as
// "<file>:<line>: "; anything else is a finding (abort).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "chart.h"
#include "growth_fit.h"
#include "run_data.h"

namespace {

// Whether error starts with "<name>:<line>: ".
bool namesItsLine(const std::string& error, const std::string& name) {
  if (!error.starts_with(name + ":")) return false;
  size_t at = name.size() + 1;
  const size_t digits = error.find_first_not_of("0123456789", at);
  return digits != std::string::npos && digits > at &&
         error.compare(digits, 2, ": ") == 0;
}

void useRun(const growth::Run& run) {
  if (run.passes.empty()) return;
  const std::string text =
      growth::describeEnd(run) + growth::describeFailedChecks(run) +
      growth::fitLines(run) + growth::chartScript(run, "note") +
      growth::chartData(run);
  if (text.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(bytes), size);
  for (const bool stopped : {false, true}) {
    growth::ReadOptions options;
    options.stopped = stopped;
    options.minPasses = stopped ? 0 : 3;
    growth::Run run;
#ifdef SORTBENCH_FUZZ_CONSOLE_REPORT
    const std::string name = "console-report.txt";
    growth::ConsoleReport report;
    const std::string error =
        growth::readConsoleReport(content, name, options, report);
    if (!error.empty()) {
      if (!namesItsLine(error, name)) std::abort();
      continue;
    }
    // A data file that agrees with the report, as sortbench would write it.
    std::vector<growth::DataPass> data;
    for (const growth::ReportPass& pass : report.passes) {
      data.push_back({pass.N, pass.compares, pass.swaps, 0});
    }
    if (!growth::joinRun(data, "data.csv", &report, name, stopped, run)
             .empty()) {
      std::abort();
    }
#else
    const std::string name = "data.csv";
    std::vector<growth::DataPass> data;
    const std::string error =
        growth::readDataFile(content, name, options, data);
    if (!error.empty()) {
      if (!namesItsLine(error, name)) std::abort();
      continue;
    }
    if (!growth::joinRun(data, name, nullptr, "", stopped, run).empty()) {
      std::abort();
    }
#endif
    useRun(run);
  }
  return 0;
}
