// libFuzzer target for one of the run readers (SORTBENCH_FUZZ_CONSOLE_REPORT
// chooses the console report's, else data.csv's). Each input is read as a
// whole run and as a stopped one; a successful read then goes through
// everything the tools do with a run: the join, the notes, the fits, the
// chart's script and data. A failed read must say where, as
// "<file>:<line>: "; a successful one must give the fits a line per series
// and the chart a data row per size. Anything else is a finding (abort).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "growth_chart.h"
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

size_t lineCount(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

void useRun(const tools::Run& run) {
  if (run.passes.empty()) return;
  const std::string notes =
      tools::describeEnd(run) + tools::describeFailedChecks(run);
  const size_t series = run.withReport ? 4 : 3;
  if (lineCount(tools::fitLines(run)) != series) std::abort();
  // A comment line, then a row per size.
  if (lineCount(growth::chartData(run)) != 1 + run.passes.size()) {
    std::abort();
  }
  if (growth::chartScript(run, notes).find("set output ARG1") ==
      std::string::npos) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(bytes), size);
  for (const bool stopped : {false, true}) {
    tools::ReadOptions options;
    options.stopped = stopped;
    options.minPasses = stopped ? 0 : 3;
#ifdef SORTBENCH_FUZZ_CONSOLE_REPORT
    const std::string name = "console-report.txt";
    const auto report = tools::readConsoleReport(content, name, options);
    if (!report) {
      if (!namesItsLine(report.error().text(), name)) std::abort();
      continue;
    }
    // A data file that agrees with the report, as sortbench would write it:
    // its counts, on the same input and sizes.
    tools::DataFile data;
    data.input = report->input;
    data.sizes = report->sizes;
    for (const tools::ReportPass& pass : report->passes) {
      data.passes.push_back({pass.N, pass.compares, pass.swaps, 0, 0});
    }
    const auto run = tools::joinRun(data, "data.csv", &*report, name, stopped);
#else
    const std::string name = "data.csv";
    const auto data = tools::readDataFile(content, name, options);
    if (!data) {
      if (!namesItsLine(data.error().text(), name)) std::abort();
      continue;
    }
    const auto run = tools::joinRun(*data, name, nullptr, "", stopped);
#endif
    if (!run) std::abort();
    useRun(*run);
  }
  return 0;
}
