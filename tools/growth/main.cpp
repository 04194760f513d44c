// sortbench-growth: reads what a sortbench run wrote (data.csv, and the
// saved console report for the times), prints the growth class that fits
// each series best and draws a log-log chart of them.
//
//   sortbench-growth data.csv [console-report.txt] [-o growth.png]
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "files.h"
#include "gnuplot.h"
#include "growth_chart.h"
#include "growth_fit.h"
#include "report_page.h"
#include "run_data.h"
#include "tool.h"

namespace {

namespace fs = std::filesystem;

// Turns the files of one sortbench run into fit lines on standard output, an optional HTML page
// and a chart file. Control runs straight down run(): it parses the command line, rejects output
// paths that clash with an input or each other, reads the run, prints the fits, then writes the
// page and last the chart. A bad command line, path or input returns before anything is drawn, and
// the one parsed run feeds the fits and both drawings.
constexpr const char* kTool = "sortbench-growth";

const cli::Synopsis kSynopsis{kTool,
                              "data.csv [console-report.txt] [-o growth.png]"};
// The defaults named in these texts, growth.png and mySort, are set separately in run(), so change
// both together. A letter of 0 is why run() matches html and sort by name.
constexpr cli::Option kOptions[] = {
    {"output", 'o', "FILE",
     "where to write the chart, a .png or .svg file\n(default growth.png)"},
    {"html", 0, "FILE", "also write one HTML page: the fits and the chart"},
    {"sort", 0, "NAME",
     "the sort's name in the chart's title (default\nmySort), such as "
     "heap_sort"},
    cli::kHelp,
    cli::kVersion,
};
// The exit statuses are spelled out by hand here, while run() returns named constants; keep the
// two in step.
const tools::Help kHelp{
    kSynopsis,
    "Reads what a sortbench run wrote, prints the growth class that fits "
    "each\ncounted series (and the time, given the console report) best, and "
    "draws\na log-log chart of them.\n\n"
    "  data.csv             the data file of the run\n"
    "  console-report.txt   its saved standard output (gives the times)",
    kOptions,
    "Both files are read strictly, as sortbench writes them; a run stopped\n"
    "early is read when it holds at least three whole sizes.\n"
    "Drawing needs gnuplot with the pngcairo terminal (Debian: "
    "gnuplot-nox).\n"
    "Exit status: 0; 1 when the chart or standard output could not be "
    "written;\n2 for bad usage or bad input; 130 when interrupted.\n\n"
    "More: README.md in the source tree, installed in share/doc/sortbench.\n"};

int run(int argc, char** argv) {
  const auto parsed =
      tools::readCommandLine(argc, argv, kHelp, program::kVersion);
  if (!parsed) return parsed.error();
  std::string output = "growth.png";
  std::string html;
  std::string sort = "mySort";
  // An option that is absent keeps the default set above; if one occurs twice in the list, the
  // later value wins.
  for (const auto& [option, value] : parsed->options) {
    if (option->letter == 'o') output = value;
    if (option->name == "html") html = value;
    if (option->name == "sort") sort = value;
  }
  const std::vector<std::string>& inputs = parsed->operands;
  // From here on there are one or two operands, so inputs[0] exists and inputs[1] is read only
  // after a size check.
  if (inputs.empty()) return cli::usageError(kSynopsis, "no data file given");
  if (inputs.size() > 2) {
    return cli::usageError(kSynopsis, cli::unexpectedArgument(inputs[2]));
  }
  // The chart must never take the place of an input, by any path to it.
  for (const std::string& input : inputs) {
    if (tools::samePlace(output, input)) {
      std::cerr << kTool << ": the chart " << output
                << " would overwrite the input " << input << "\n";
      return tools::kBadUsage;
    }
  }
  if (const std::string problem = tools::targetProblem(output);
      !problem.empty()) {
    std::cerr << kTool << ": the chart " << output << " " << problem << "\n";
    return tools::kBadUsage;
  }
  if (const std::string problem = tools::chartNameProblem("-o", output);
      !problem.empty()) {
    return cli::usageError(kSynopsis, problem);
  }
  // Nor the HTML page, which is not the chart either.
  for (const std::string& input : inputs) {
    if (!html.empty() && tools::samePlace(html, input)) {
      std::cerr << kTool << ": the HTML page " << html
                << " would overwrite the input " << input << "\n";
      return tools::kBadUsage;
    }
  }
  // The page is written before the chart, so with one shared path the chart would replace the
  // page.
  if (!html.empty() && tools::samePlace(html, output)) {
    std::cerr << kTool << ": the HTML page " << html << " is the chart too\n";
    return tools::kBadUsage;
  }
  if (const std::string problem =
          html.empty() ? "" : tools::targetProblem(html);
      !problem.empty()) {
    std::cerr << kTool << ": the HTML page " << html << " " << problem << "\n";
    return tools::kBadUsage;
  }

  // An empty second name stands for a run without a console report.
  const tools::Expected<tools::Run, tools::ReadError> read =
      tools::readRunFiles(inputs[0], inputs.size() == 2 ? inputs[1] : "", {});
  if (!read) {
    std::cerr << kTool << ": " << read.error().text() << "\n";
    return tools::kBadUsage;
  }
  // This refers into read, which must stay alive until the last chart is drawn.
  const tools::Run& run = *read;

  // What the tool says about the run comes before the fits: its input,
  // when not the sweep's own, how it ended and what its checks found.
  std::string notes;
  const std::string input =
      run.input == tools::kSweepInput ? "" : "input: " + run.input;
  const std::string end = tools::describeEnd(run);
  const std::string failed = tools::describeFailedChecks(run);
  for (const std::string& note : {input, end, failed}) {
    if (!note.empty()) notes += note + "\n";
  }
  // The fits are printed and flushed before any drawing starts, so they reach the user even when
  // gnuplot fails.
  std::cout << notes << tools::fitLines(run);
  tools::flushStandardOutput();

  tools::catchInterrupts();
  // Joins only the parts that exist: "input: X" and "Y" give "input: X; Y", while either one alone
  // gets no semicolon. How the run ended is left out here and appears only in notes.
  const std::string title =
      input + (!input.empty() && !failed.empty() ? "; " : "") + failed;
  int status = 0;
  if (!html.empty()) {
    tools::PageCharts charts;
    const std::string data = growth::chartData(run);
    // One data string serves both shapes, since only the script depends on the shape. The phone
    // chart is tried only if the page chart succeeded; a problem with either is handed to
    // runPage() rather than ending the run.
    charts.problem = tools::drawSvg(
        growth::chartScript(run, title, sort, tools::ChartShape::kPage), data,
        charts.page);
    if (charts.problem.empty()) {
      charts.problem = tools::drawSvg(
          growth::chartScript(run, title, sort, tools::ChartShape::kPhone),
          data, charts.phone);
    }
    // Checked once after both drawings and before replaceFile(), so an interrupt during either
    // leaves the page unwritten.
    if (tools::interrupted()) {
      std::cerr << kTool << ": interrupted, no HTML page written\n";
      return tools::kStopped;
    }
    if (const std::string lost = tools::replaceFile(
            html, tools::runPage(kTool, notes, tools::fitLines(run), charts));
        !lost.empty()) {
      std::cerr << kTool << ": no HTML page written: " << lost << "\n";
      // A lost page does not stop the chart from being drawn; the failure is kept for the exit
      // status.
      status = tools::kFailed;
    } else {
      std::cout << "page: " << html << "\n";
    }
  }
  const int drawn =
      tools::drawChartFor(kTool, growth::chartScript(run, title, sort),
                          growth::chartData(run), output);
  // A chart failure or interrupt takes precedence over a page failure kept in status, which is
  // returned only when the chart was drawn.
  if (drawn != 0) return drawn;
  std::cout << "chart: " << output << "\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) { return tools::runTool(run, argc, argv); }
