/*
 * Joins what the readers return for one run's data file and optional console report into a single
 * Run, or the first ReadError met. Control goes from readRunFiles, which loads the texts, through
 * readRun, which parses them, to joinRun, which compares the two files before it builds the
 * passes. Errors are handed up unchanged, and nothing is kept between calls.
 */
#include <algorithm>
#include <string>
#include <tuple>

#include "files.h"
#include "line_cursor.h"
#include "run_data.h"
#include "sweep_format.h"

namespace tools {

namespace {

using reading::sizeName;
using reading::sizesText;

std::string notOneRun(const std::string& other) {
  return "not of one run with " + other + ": ";
}

}  // namespace

// Without a line the file name is left out too, so such an error has to name its file within what.
std::string ReadError::text() const {
  if (line <= 0) return what;
  return file + ":" + std::to_string(line) + ": " + what;
}

// Inputs are compared first, then the lists of sizes, then the counts pass by pass, so a run of
// other data is reported as such and not as a wrong count.
Expected<Run, ReadError> joinRun(const DataFile& dataFile,
                                 const std::string& dataName,
                                 const ConsoleReport* report,
                                 const std::string& reportName, bool stopped) {
  const std::vector<DataPass>& data = dataFile.passes;
  const std::string& dataInput = dataFile.input;
  Run run;
  run.withReport = report != nullptr;
  run.input = dataInput;
  run.sizes = dataFile.sizes;
  size_t sizes = data.size();
  if (report != nullptr) {
    run.done = report->done;
    if (report->input != dataInput) {
      // The line that names an input follows the first line.
      return Unexpected{ReadError{reportName, 2,
                                  notOneRun(dataName) + "its input is " +
                                      report->input + " and " + dataName +
                                      "'s is " + dataInput}};
    }
    if (report->sizes != dataFile.sizes) {
      return Unexpected{ReadError{
          reportName, 2,
          notOneRun(dataName) + "its sizes are " + sizesText(report->sizes) +
              " and " + dataName + "'s are " + sizesText(dataFile.sizes)}};
    }
    const std::vector<ReportPass>& blocks = report->passes;
    // With 7 passes in one file and 5 in the other, a stopped run keeps 5.
    if (stopped) sizes = std::min(sizes, blocks.size());
    // Goes on to the longer of the two, so that a pass only one file holds is reported unless the
    // run was stopped.
    for (size_t k = 0; k < sizes || k < blocks.size(); ++k) {
      if (stopped && k >= sizes) break;
      // Needs passes that follow the run's sizes in order, and no more of them than there are
      // sizes.
      const std::string size = sizeName(run.sizes[k]);
      if (k >= data.size()) {
        return Unexpected{ReadError{reportName, blocks[k].line - 1,
                                    notOneRun(dataName) + size +
                                        " is here, but " + dataName +
                                        " ends before it"}};
      }
      if (k >= blocks.size()) {
        return Unexpected{ReadError{dataName, data[k].line,
                                    notOneRun(reportName) + size +
                                        " is here, but " + reportName +
                                        " ends before it"}};
      }
      for (const auto& [what, offset, inData, inReport] :
           {std::tuple{"compares", 0, data[k].compares, blocks[k].compares},
            std::tuple{"swaps", 1, data[k].swaps, blocks[k].swaps}}) {
        if (inData == inReport) continue;
        // The data file holds compares before swaps, the report swaps
        // before compares.
        const int reportLine = blocks[k].line + 1 - offset;
        return Unexpected{ReadError{
            dataName, data[k].line + offset,
            notOneRun(reportName) + size + " has " + std::to_string(inData) +
                " " + what + " here and " + std::to_string(inReport) + " at " +
                reportName + ":" + std::to_string(reportLine)}};
      }
    }
  }
  // With a report, both files hold at least this many passes by now, so indexing either by k stays
  // in range.
  for (size_t k = 0; k < sizes; ++k) {
    Pass pass;
    pass.N = data[k].N;
    pass.compares = data[k].compares;
    pass.swaps = data[k].swaps;
    // The file's copies run on from pass to pass: 100, 250, 450 become 100, 150, 200.
    pass.copies = data[k].copies - (k == 0 ? 0 : data[k - 1].copies);
    if (report != nullptr) {
      const ReportPass& block = report->passes[k];
      pass.seconds = block.seconds;
      pass.unsorted = block.unsorted;
      pass.corrupted = block.corrupted;
    }
    run.passes.push_back(pass);
  }
  return run;
}

Expected<Run, ReadError> readRun(const RunText& text,
                                 const ReadOptions& options) {
  const auto data = readDataFile(text.data, text.dataName, options);
  if (!data) return Unexpected{data.error()};
  // The name decides, not the text: a named report that is empty still goes to its reader.
  if (text.reportName.empty()) {
    return joinRun(*data, text.dataName, nullptr, "", options.stopped);
  }
  const auto report = readConsoleReport(text.report, text.reportName, options);
  if (!report) return Unexpected{report.error()};
  return joinRun(*data, text.dataName, &*report, text.reportName,
                 options.stopped);
}

Expected<Run, ReadError> readRunFiles(const std::filesystem::path& data,
                                      const std::filesystem::path& report,
                                      const ReadOptions& options) {
  // The views in text point into these strings, which must stay alive and unchanged until readRun
  // returns.
  std::string contents[2];
  const std::filesystem::path* paths[2] = {&data, &report};
  for (int i = 0; i < 2; ++i) {
    // An empty report path leaves its name empty as well, which makes readRun join the data alone.
    if (paths[i]->empty()) continue;
    if (std::string why = readFile(*paths[i], contents[i]); !why.empty()) {
      return Unexpected{
          ReadError{paths[i]->string(), 0,
                    "cannot read " + paths[i]->string() + ": " + why}};
    }
  }
  RunText text;
  text.data = contents[0];
  text.dataName = data.string();
  text.report = contents[1];
  text.reportName = report.string();
  return readRun(text, options);
}

}  // namespace tools
