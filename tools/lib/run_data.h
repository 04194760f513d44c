// What one sortbench run wrote, read back: data.csv and, optionally, its
// saved console report; every reader returns the value read or the error. The
// readers accept exactly what sortbench writes, also after an editor has been
// through it (CRLF line endings, a UTF-8 byte-order mark, trailing empty
// lines), and name anything else as
// "<file>:<line>: <what>".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expected.h"
#include "sweep_format.h"

namespace tools {

// What is wrong with a file, and where: "<file>:<line>: <what>", or
// "<what>" alone when no line is to blame (line 0).
struct ReadError {
  std::string file;
  int line = 0;
  std::string what;

  std::string text() const;
};

struct ReadOptions {
  // A run that ended early (stopped with Ctrl-C, or out of memory) ends
  // after a whole pass; it is accepted when it holds this many passes.
  int minPasses = 3;
  // The run was stopped from outside at an unknown moment (a time limit, a
  // crash): a cut last line and a cut last pass are dropped, not reported.
  bool stopped = false;
};

// One pass of data.csv.
struct DataPass {
  int64_t N = 0;
  int64_t compares = 0;  // of this pass
  int64_t swaps = 0;     // of this pass
  int64_t copies = 0;    // since the start of the run, as the file holds it
  int line = 0;          // the line of its compares row; swaps is the next
};

// One pass of the console report.
struct ReportPass {
  int64_t N = 0;
  int64_t swaps = 0;
  int64_t compares = 0;
  double seconds = 0;
  bool unsorted = false;   // the order message followed its block
  bool corrupted = false;  // the corruption message followed its block
  int line = 0;            // the line of its swaps; compares is the next
};

// The name of the input of a run on the sweep's own data.
inline constexpr std::string_view kSweepInput = "random";

struct ConsoleReport {
  std::vector<ReportPass> passes;
  bool done = false;               // the report ends with DONE
  std::string input{kSweepInput};  // the input its run sorted
  std::vector<int64_t> sizes = sweep::sweepSizes();  // its run was to sort
};

// A pass as the tools use it: the counts of the pass alone, and the time
// and the checks when the console report was read.
struct Pass {
  int64_t N = 0;
  int64_t compares = 0;
  int64_t swaps = 0;
  int64_t copies = 0;  // the increase of the run-wide count in this pass
  std::optional<double> seconds;
  bool unsorted = false;
  bool corrupted = false;
};

struct Run {
  std::vector<Pass> passes;        // in increasing N
  bool withReport = false;         // seconds and the checks are known
  bool done = false;               // the console report ends with DONE
  std::string input{kSweepInput};  // the input the run sorted
  std::vector<int64_t> sizes = sweep::sweepSizes();  // it was to sort
};

// What data.csv holds: its passes, the input its run sorted, and the sizes
// it was to sort.
struct DataFile {
  std::vector<DataPass> passes;
  std::string input{kSweepInput};
  std::vector<int64_t> sizes = sweep::sweepSizes();
};

// Reads data.csv (header, then the seven rows of each size in order; a run
// of other sizes than the sweep's names them after the header) from
// content (data_file.cpp).
Expected<DataFile, ReadError> readDataFile(std::string_view content,
                                           const std::string& name,
                                           const ReadOptions& options);

// Reads a saved console report from content (console_report.cpp). The
// report must agree with itself: a listed size's sorted values are out of
// order exactly when its order message follows, and differ in sum from
// its initial values exactly when its corruption message does.
Expected<ConsoleReport, ReadError> readConsoleReport(
    std::string_view content, const std::string& name,
    const ReadOptions& options);

// Joins the two files of one run (run_join.cpp); report may be null. When
// they cannot be of one run (other inputs, other counts), the error names
// the first place where they differ. A stopped run keeps the sizes that
// both files hold.
Expected<Run, ReadError> joinRun(const DataFile& data,
                                 const std::string& dataName,
                                 const ConsoleReport* report,
                                 const std::string& reportName, bool stopped);

// What a run wrote, as text: data.csv and, when reportName is not empty,
// the console report.
struct RunText {
  std::string_view data;
  std::string dataName = "data.csv";
  std::string_view report;
  std::string reportName;  // "" when there is no console report
};

// Reads and joins the files of one run.
Expected<Run, ReadError> readRun(const RunText& text,
                                 const ReadOptions& options);

// Reads the files of one run from disk: the data file and, when not empty,
// the console report, each named in errors as given.
Expected<Run, ReadError> readRunFiles(const std::filesystem::path& data,
                                      const std::filesystem::path& report,
                                      const ReadOptions& options);

// "run ended after N = 32768 (15 of 20 sizes)", or "" for a whole run
// (run_summary.cpp, as the next).
std::string describeEnd(const Run& run);

// "the sort failed its checks: out of order at N = 16, 32; values changed
// at N = 64", or "" when no check failed (or none is known).
std::string describeFailedChecks(const Run& run);

}  // namespace tools
