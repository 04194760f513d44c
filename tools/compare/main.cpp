// sortbench-compare: runs several sortbench programs side by side, their
// uncounted timing twins RUNS times each and the counted programs for their
// counts, in interleaved rounds, and shows per size the counts, the checks,
// the times and whether the differences in time are real.
//
//   sortbench-compare PROGRAM... [-r RUNS] [--time-limit SECONDS]
//                     [--csv FILE] [--json FILE] [-o CHART.png|.svg]
#include <chrono>
#include <cstdio>
#include <iostream>

#include "compare_chart.h"
#include "csv.h"
#include "files.h"
#include "gnuplot.h"
#include "html.h"
#include "json.h"
#include "markdown.h"
#include "options.h"
#include "programs.h"
#include "rounds.h"
#include "tool.h"

namespace {

using compare::kTool;

// The HTML page of the report's blocks, with its chart and its players: 0
// when written whole, else the status, said.
int writeHtml(const compare::Options& options,
              const std::vector<compare::Program>& programs,
              const std::vector<compare::AnalysedInput>& inputs,
              const std::vector<compare::ReportBlock>& blocks,
              const std::string& footer, tools::TempFolder& work) {
  // The traces run programs again, after the rounds have ended, so they cannot disturb the times
  // measured there.
  const std::vector<compare::Trace> traces =
      compare::traceRuns(programs, options.inputs, options.timeLimit, work);
  tools::PageCharts chart;
  const std::string data = compare::chartData(inputs);
  // A chart that cannot be drawn does not stop the page: the reason travels in chart.problem. The
  // phone's shape is tried only when the page's was drawn, so the first reason is not overwritten.
  chart.problem = tools::drawSvg(
      compare::chartScript(inputs, tools::ChartShape::kPage), data, chart.page);
  if (chart.problem.empty()) {
    chart.problem =
        tools::drawSvg(compare::chartScript(inputs, tools::ChartShape::kPhone),
                       data, chart.phone);
  }
  // Asked after the traces and drawings and before the file is replaced, so that work cut short
  // does not end up in a page and an existing page is left as it was.
  if (tools::interrupted()) {
    std::cerr << kTool << ": interrupted, no HTML page written\n";
    return tools::kStopped;
  }
  std::vector<std::string> labels;
  // Relies on at least one input; the labels come from its results, in their order.
  for (const compare::ProgramResult& r : inputs[0].input->results) {
    labels.push_back(r.program.label);
  }
  // Passes the footer's first line without its line break; if there is none, find gives npos and
  // substr takes the whole text.
  const std::string page = compare::htmlReport(
      blocks, labels, chart, traces, footer.substr(0, footer.find('\n')));
  if (const std::string why = tools::replaceFile(options.html, page);
      !why.empty()) {
    std::cerr << kTool << ": no HTML page written: " << why << "\n";
    return tools::kFailed;
  }
  return 0;
}

int run(int argc, char** argv) {
  // Taken before the options are read, so the total in the summary also covers finding the
  // programs and analysing nothing of what follows the rounds.
  const auto started = std::chrono::steady_clock::now();
  compare::Options options;
  // A status here means that the run ends now with it; otherwise the options are filled in and the
  // work goes on.
  if (const std::optional<int> status =
          compare::parseOptions(argc, argv, options)) {
    return *status;
  }
  // The machine as the runs start, as Google Benchmark's context has it.
  const compare::JsonContext context =
      options.json.empty() ? compare::JsonContext{} : compare::machineContext();
  // Comes before the work folder and the runs, so an interrupt during them can be noticed by the
  // code and reported with its own status.
  tools::catchInterrupts();
  tools::TempFolder work(tools::temporaryBase(), kTool);
  if (!work.error().empty()) {
    return tools::report(kTool, {tools::kFailed, work.error()});
  }
  const auto programs = compare::findPrograms(options.programs, work);
  if (!programs) return tools::report(kTool, programs.error());
  // Checked before the rounds, so a clash is told before any time is spent on measuring.
  if (const auto clash = compare::checkOutputs(options, *programs)) {
    return tools::report(kTool, *clash);
  }
  const auto comparison = compare::runRounds(*programs, options, work);
  if (!comparison) return tools::report(kTool, comparison.error());
  const std::optional<compare::Comparison::Interruption>& stopped =
      comparison->interrupted;
  // Without one finished round there is nothing to show, so no report is printed; with at least
  // one, the code goes on to a marked report.
  if (stopped && stopped->finished == 0) {
    return tools::report(kTool, {tools::kStopped, "interrupted"});
  }
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
          .count();
  char summary[200];
  // The string built for the kept runs is a temporary that lives until this call ends, so its
  // c_str() may be used here but not stored.
  std::snprintf(summary, sizeof summary,
                "%d runs took %.2f s of the %.2f s this comparison took%s.\n",
                comparison->runs, comparison->runSeconds, took,
                comparison->kept == 0
                    ? ""
                    : ("; " + std::to_string(comparison->kept) +
                       " counted runs and verdicts were kept from an earlier "
                       "one")
                          .c_str());
  const std::vector<compare::AnalysedInput> inputs =
      compare::analyseInputs(comparison->inputs);
  const std::vector<compare::ReportBlock> blocks =
      compare::reportBlocks(inputs, options.samples);
  // Interrupted after some rounds: their report, marked, and nothing
  // else; what ran after the rounds had not ended.
  std::string mark;
  if (stopped) {
    mark = "interrupted after " + std::to_string(stopped->finished) + " of " +
           std::to_string(stopped->planned) + " rounds";
    // All rounds can be finished and the run still interrupted, in what follows them: 10 of 10
    // gets the extra words, 3 of 10 does not.
    if (stopped->finished == stopped->planned) {
      mark += ", before the counted runs and the verdicts ended";
    }
  }
  std::cout << "# sortbench-compare\n\n"
            << (stopped ? "**" + mark +
                              "**: the tables show those rounds alone; no "
                              "other output was written.\n\n"
                        : "")
            << compare::markdownOf(blocks) << summary;
  // Flushed before the files are written, so the report is out before the slower page and chart
  // begin.
  tools::flushStandardOutput();
  if (stopped) return tools::report(kTool, {tools::kStopped, mark});

  // A failed output sets the status and the next one is still tried, so one bad path does not cost
  // the others. An interrupt returns at once instead, and the outputs after it are not begun.
  int status = 0;
  if (!options.csv.empty()) {
    if (const std::string why =
            tools::replaceFile(options.csv, compare::csvReport(inputs));
        !why.empty()) {
      std::cerr << kTool << ": no CSV written: " << why << "\n";
      status = tools::kFailed;
    }
  }
  if (!options.json.empty()) {
    if (const std::string why = tools::replaceFile(
            options.json, compare::jsonReport(inputs, context));
        !why.empty()) {
      std::cerr << kTool << ": no JSON written: " << why << "\n";
      status = tools::kFailed;
    }
  }
  if (!options.html.empty()) {
    if (const int written =
            writeHtml(options, *programs, inputs, blocks, summary, work);
        written != 0) {
      if (written == tools::kStopped) return tools::kStopped;
      status = tools::kFailed;
    }
  }
  if (!options.chart.empty()) {
    const int drawn =
        tools::drawChartFor(kTool, compare::chartScript(inputs),
                            compare::chartData(inputs), options.chart);
    if (drawn == tools::kStopped) return tools::kStopped;
    if (drawn != 0) status = tools::kFailed;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) { return tools::runTool(run, argc, argv); }
