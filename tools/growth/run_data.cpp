#include "run_data.h"

#include <charconv>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <sstream>
#include <tuple>

#include "sweep_format.h"

namespace growth {

namespace {

using sweep::kPasses;
using sweep::sizeOfPass;

// The lines of a file, with their numbers, as a cursor. A byte-order mark
// at the start and a carriage return before a line feed are not part of a
// line, and trailing empty lines are not read at all. A last line without
// its line feed (the writer was cut off) is not read either: cutError()
// names it.
class Lines {
 public:
  Lines(std::string_view content, std::string name) : name_(std::move(name)) {
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
    size_t start = 0;
    while (start < content.size()) {
      const size_t end = content.find('\n', start);
      if (end == std::string_view::npos) {
        cut_ = static_cast<int>(lines_.size()) + 1;
        break;
      }
      std::string_view line = content.substr(start, end - start);
      if (line.ends_with('\r')) line.remove_suffix(1);
      lines_.push_back(line);
      start = end + 1;
    }
    if (cut_ == 0) {
      while (!lines_.empty() && lines_.back().empty()) lines_.pop_back();
    }
  }

  bool atEnd() const { return next_ == lines_.size(); }
  // The line at the cursor ("" at the end), and its number (1-based).
  std::string_view peek() const { return atEnd() ? "" : lines_[next_]; }
  int number() const { return static_cast<int>(next_) + 1; }
  std::string_view take() { return lines_[next_++]; }

  // "<name>:<line>: " for the line at the cursor, or for an earlier one.
  std::string where() const { return where(number()); }
  std::string where(int line) const {
    return name_ + ":" + std::to_string(line) + ": ";
  }
  // The error for a file cut off inside a line, unless the run was stopped
  // at an unknown moment, when that is expected.
  std::string cutError(bool stopped) const {
    if (cut_ == 0 || stopped) return "";
    return where(cut_) + "truncated: the line ends without its line feed";
  }

 private:
  std::string name_;
  std::vector<std::string_view> lines_;
  size_t next_ = 0;
  int cut_ = 0;
};

// text in double quotes, with control characters and other bytes outside
// printable ASCII escaped, and shortened when long.
std::string excerpt(std::string_view text) {
  constexpr size_t kLongest = 60;
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < kLongest; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > kLongest) out += "...";
  return out + "\"";
}

// A whole number of the form sortbench writes (no sign, no leading zeros):
// its value, or nothing with the problem in error.
std::optional<int64_t> wholeNumber(std::string_view text, std::string& error) {
  const bool digits = !text.empty() &&
                      text.find_first_not_of("0123456789") == text.npos &&
                      (text.size() == 1 || text[0] != '0');
  if (!digits) {
    error = excerpt(text) + " is not a whole number";
    return std::nullopt;
  }
  int64_t value = 0;
  const auto [ptr, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc()) {
    error = std::string(text.substr(0, 40)) + (text.size() > 40 ? "..." : "") +
            " is out of range (0 to " +
            std::to_string(std::numeric_limits<int64_t>::max()) + ")";
    return std::nullopt;
  }
  return value;
}

// Whether N is one of the sweep's sizes.
bool isSweepSize(int64_t N) {
  for (int k = 0; k < kPasses; ++k) {
    if (sizeOfPass(k) == N) return true;
  }
  return false;
}

std::string sizeName(int64_t N) { return "N = " + std::to_string(N); }

// A reference value written as the data file writes it.
template <typename Number>
std::string defaultText(Number value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// A reference value written as the console report writes it.
std::string fixedText(double value) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(sweep::kConsoleDecimals) << value;
  return text.str();
}

// The text that sortbench writes as the value of row r for size N.
std::string referenceText(int r, int64_t N) {
  switch (r) {
    case sweep::kLogRow:
      return defaultText(sweep::logReference(N));
    case sweep::kLinearithmicRow:
      return defaultText(sweep::nLogNReference(N));
    case sweep::kQuadraticRow:
      return defaultText(sweep::squareReference(N));
    default:
      return defaultText(sweep::cubeReference(N));
  }
}

// Says what is wrong with a data file line that is not the row r of size N.
std::string misplacedRow(std::string_view line, int r, int64_t N) {
  const std::string wanted =
      "the " + std::string(sweep::rowCategory(r)) + " row of " + sizeName(N);
  const size_t comma = line.find(", ");
  if (comma == line.npos) {
    return "expected " + wanted + ", found " + excerpt(line);
  }
  const std::string_view sizeText = line.substr(0, comma);
  std::string error;
  const std::optional<int64_t> size = wholeNumber(sizeText, error);
  if (!size) return "N " + error;
  if (!isSweepSize(*size)) {
    return sizeName(*size) + " is not a size of the sweep (2, 4, ..., " +
           std::to_string(sizeOfPass(kPasses - 1)) + ")";
  }
  const std::string_view rest = line.substr(comma);
  int found = -1;
  for (int j = 0; j < sweep::kRowsPerPass; ++j) {
    if (rest.starts_with(sweep::kRowLiterals[static_cast<size_t>(j)])) {
      found = j;
    }
  }
  if (found < 0) {
    const size_t end = rest.find(", ", 2);
    return "unknown category " +
           excerpt(rest.substr(2, end == rest.npos ? rest.npos : end - 2));
  }
  if (*size != N) {
    return "expected " + wanted + ", found a row of " + sizeName(*size) +
           (*size > N ? ": the sizes between are missing" : "");
  }
  return "expected " + wanted + ", found the " +
         std::string(sweep::rowCategory(found)) + " row";
}

// Why a run read so far cannot stand as a run that ended early.
std::string tooShort(int passes, int minPasses) {
  if (passes >= minPasses) return "";
  return "the run ended after " +
         (passes == 0 ? std::string("no size")
                      : sizeName(sizeOfPass(passes - 1))) +
         " (" + std::to_string(passes) + " of " + std::to_string(kPasses) +
         " sizes): at least " + std::to_string(minPasses) + " are needed";
}

// What is wrong with line as the values line of a listing of N values.
std::string valuesError(std::string_view line, int64_t N) {
  int64_t count = 0;
  for (std::string_view rest = line; !rest.empty(); ++count) {
    const size_t comma = rest.find(sweep::kValueSeparator);
    const std::string_view number = rest.substr(0, comma);
    int32_t value = 0;
    const auto [ptr, ec] =
        std::from_chars(number.data(), number.data() + number.size(), value);
    if (comma == rest.npos || ec != std::errc() ||
        ptr != number.data() + number.size()) {
      return "expected the " + std::to_string(N) +
             " values of the listing, each followed by \", \", found " +
             excerpt(line);
    }
    rest.remove_prefix(comma + sweep::kValueSeparator.size());
  }
  if (count != N) {
    return "the listing holds " + std::to_string(count) + " values, not " +
           std::to_string(N) +
           (isSweepSize(count) && count > N
                ? ": the pass of " + sizeName(N) + " is missing"
                : "");
  }
  return "";
}

// Reads data.csv: the header, then the seven rows of each size in order.
class DataFileReader {
 public:
  DataFileReader(Lines lines, const ReadOptions& options,
                 std::vector<DataPass>& passes)
      : lines_(std::move(lines)), options_(options), passes_(passes) {}

  std::string read() {
    if (lines_.atEnd()) {
      return options_.stopped && options_.minPasses == 0
                 ? ""
                 : lines_.where() + "empty file";
    }
    if (lines_.peek() != sweep::kDataHeader) {
      return lines_.where() + "expected the header \"" +
             std::string(sweep::kDataHeader) + "\", found " +
             excerpt(lines_.peek());
    }
    lines_.take();
    for (int k = 0; k < kPasses && !lines_.atEnd(); ++k) {
      DataPass pass{sizeOfPass(k), 0, 0, 0};
      for (int r = 0; r < sweep::kRowsPerPass; ++r) {
        if (lines_.atEnd()) {
          // A stopped run's last pass may be cut anywhere: it is dropped.
          if (options_.stopped) return shortRunError();
          return lines_.where() + "truncated: the pass of " + sizeName(pass.N) +
                 " ends before its " + std::string(sweep::rowCategory(r)) +
                 " row";
        }
        if (std::string error = readRow(r, pass); !error.empty()) {
          return lines_.where() + error;
        }
        lines_.take();
      }
      passes_.push_back(pass);
    }
    if (!lines_.atEnd()) {
      return lines_.where() + (lines_.peek().empty()
                                   ? "an empty line inside the file"
                                   : "unexpected line after the last size");
    }
    return shortRunError();
  }

 private:
  // Checks the line at the cursor as row r of pass and keeps its count.
  std::string readRow(int r, DataPass& pass) const {
    const std::string_view line = lines_.peek();
    if (line.empty()) {
      return "an empty line where the " + std::string(sweep::rowCategory(r)) +
             " row of " + sizeName(pass.N) + " belongs";
    }
    const std::string prefix =
        std::to_string(pass.N) +
        std::string(sweep::kRowLiterals[static_cast<size_t>(r)]);
    if (!line.starts_with(prefix)) return misplacedRow(line, r, pass.N);
    const std::string_view value = line.substr(prefix.size());
    const std::string category(sweep::rowCategory(r));
    if (r > sweep::kCopiesRow) {
      if (value == referenceText(r, pass.N)) return "";
      return "the " + category + " row of " + sizeName(pass.N) + " holds " +
             excerpt(value) + " where sortbench writes \"" +
             referenceText(r, pass.N) + "\"";
    }
    std::string error;
    const std::optional<int64_t> count = wholeNumber(value, error);
    if (!count) return "the " + category + " count " + error;
    if (r == sweep::kComparesRow) pass.compares = *count;
    if (r == sweep::kSwapsRow) pass.swaps = *count;
    if (r != sweep::kCopiesRow) return "";
    if (!passes_.empty() && *count < passes_.back().copies) {
      return "the run-wide copies count " + std::to_string(*count) +
             " is below the " + std::to_string(passes_.back().copies) + " of " +
             sizeName(passes_.back().N) + ": it never decreases";
    }
    pass.copies = *count;
    return "";
  }

  std::string shortRunError() const {
    const std::string error =
        tooShort(static_cast<int>(passes_.size()), options_.minPasses);
    return error.empty() ? "" : lines_.where() + error;
  }

  Lines lines_;
  const ReadOptions& options_;
  std::vector<DataPass>& passes_;
};

// Reads a console report: the banner, then per size its listings (below
// the listing limit), its statistics block and its messages, then DONE.
class ReportReader {
 public:
  ReportReader(Lines lines, const ReadOptions& options, ConsoleReport& report)
      : lines_(std::move(lines)), options_(options), report_(report) {}

  std::string read() {
    if (lines_.atEnd()) {
      return options_.stopped && options_.minPasses == 0
                 ? ""
                 : lines_.where() + "empty file";
    }
    if (lines_.peek() != sweep::kBanner) {
      return lines_.where() + "expected the banner \"" +
             std::string(sweep::kBanner) + "\", found " +
             excerpt(lines_.peek());
    }
    lines_.take();
    for (int k = 0; k < kPasses && !lines_.atEnd(); ++k) {
      if (lines_.peek() == sweep::kDone) break;
      ReportPass pass;
      pass.N = sizeOfPass(k);
      cut_ = false;
      listedOnly_ = false;
      if (std::string error = readPass(pass); !error.empty()) {
        // A run stopped while sorting has listed the initial values of the
        // size it was sorting; a run stopped from outside may be cut
        // anywhere. Either way the passes before are whole.
        if (!listedOnly_ && !(cut_ && options_.stopped)) return error;
        break;
      }
      report_.passes.push_back(pass);
    }
    const auto passes = static_cast<int>(report_.passes.size());
    if (lines_.atEnd() || cut_ || listedOnly_) {
      const std::string error = tooShort(passes, options_.minPasses);
      return error.empty() ? "" : lines_.where() + error;
    }
    if (lines_.peek() != sweep::kDone) {
      return lines_.where() +
             (passes == kPasses ? "expected \"DONE\", found "
                                : "unexpected line after the last size: ") +
             excerpt(lines_.peek());
    }
    lines_.take();
    report_.done = true;
    if (!lines_.atEnd()) {
      return lines_.where() +
             "unexpected line after \"DONE\": " + excerpt(lines_.peek());
    }
    if (passes < kPasses) {
      return lines_.where() + "the report ends with \"DONE\" after " +
             std::to_string(passes) + " of " + std::to_string(kPasses) +
             " sizes";
    }
    return "";
  }

 private:
  // Reads one pass, from its listings through its messages.
  std::string readPass(ReportPass& pass) {
    using namespace sweep;
    const int64_t N = pass.N;
    std::string error;
    const std::string size = sizeName(N);
    if (N < kListingLimit) {
      if (!(error = expect(kInitialCaption, size)).empty() ||
          !(error = values(N, "initial", size)).empty()) {
        return error;
      }
      if (lines_.atEnd()) {
        listedOnly_ = true;
        return lines_.where() + "the pass of " + size +
               " ends after its initial values";
      }
      if (!(error = expect("", size)).empty() ||
          !(error = expect(kSortedCaption.substr(1), size)).empty() ||
          !(error = values(N, "sorted", size)).empty()) {
        return error;
      }
    }
    if (!(error = expect("", size)).empty() ||
        !(error = expect(kStatsTitle.substr(1), size)).empty() ||
        !(error = expect(kStatsRule, size)).empty()) {
      return error;
    }
    const std::string sizeLine = std::string(kSizeLabel) + std::to_string(N);
    if (lines_.peek() != sizeLine && lines_.peek().starts_with(kSizeLabel)) {
      std::string ignored;
      const std::optional<int64_t> other =
          wholeNumber(lines_.peek().substr(kSizeLabel.size()), ignored);
      if (other && isSweepSize(*other) && *other > N) {
        return lines_.where() + "the block of " + size +
               " is missing: found the block of " + sizeName(*other);
      }
    }
    if (!(error = expect(sizeLine, size)).empty() ||
        !(error = count(kSwapsLabel, pass.swaps, size)).empty() ||
        !(error = count(kComparesLabel, pass.compares, size)).empty() ||
        !(error = seconds(pass.seconds, size)).empty() ||
        !(error = reference(kLogLabel, fixedText(logReference(N)), size))
             .empty() ||
        !(error = reference(kNLogNLabel, fixedText(nLogNReference(N)), size))
             .empty() ||
        !(error =
              reference(kSquareLabel, std::to_string(squareReference(N)), size))
             .empty()) {
      return error;
    }
    const std::string unsorted = std::string(kErrorPrefix) +
                                 std::string(kUnsortedStart) +
                                 std::to_string(N) + std::string(kUnsortedEnd);
    // Each message is followed by an empty line; after the last pass of a
    // report that ends early, that line is a trailing one.
    if (lines_.peek() == unsorted) {
      lines_.take();
      pass.unsorted = true;
      if (!lines_.atEnd() && !(error = expect("", size)).empty()) return error;
    }
    if (lines_.peek() == std::string(kErrorPrefix) + std::string(kCorrupted)) {
      lines_.take();
      pass.corrupted = true;
      if (!lines_.atEnd() && !(error = expect("", size)).empty()) return error;
    }
    return "";
  }

  // The error for a line that is not the wanted one: at the end of the
  // file, the pass of size is cut.
  std::string unexpected(const std::string& wanted, const std::string& size) {
    if (lines_.atEnd()) {
      cut_ = true;
      return lines_.where() + "truncated: the pass of " + size +
             " ends before " + wanted;
    }
    return lines_.where() + "expected " + wanted + ", found " +
           excerpt(lines_.peek());
  }

  // Takes the line if it is text.
  std::string expect(std::string_view text, const std::string& size) {
    if (!lines_.atEnd() && lines_.peek() == text) {
      lines_.take();
      return "";
    }
    return unexpected(text.empty() ? "an empty line" : excerpt(text), size);
  }

  // Takes the values line of a listing of N values.
  std::string values(int64_t N, const char* which, const std::string& size) {
    if (lines_.atEnd()) {
      return unexpected(std::string("the ") + which + " values", size);
    }
    const std::string error = valuesError(lines_.peek(), N);
    if (!error.empty()) return lines_.where() + error;
    lines_.take();
    return "";
  }

  // Takes a line of label and a count.
  std::string count(std::string_view label, int64_t& into,
                    const std::string& size) {
    if (lines_.atEnd() || !lines_.peek().starts_with(label)) {
      return unexpected(excerpt(label) + " and a count", size);
    }
    std::string error;
    const std::optional<int64_t> number =
        wholeNumber(lines_.peek().substr(label.size()), error);
    if (!number) return lines_.where() + "the count " + error;
    into = *number;
    lines_.take();
    return "";
  }

  // Takes the time line: seconds in fixed notation with the console's
  // decimals.
  std::string seconds(double& into, const std::string& size) {
    using namespace sweep;
    const std::string wanted =
        excerpt(std::string(kTimeLabel) + "<seconds>" + std::string(kTimeUnit));
    std::string_view line = lines_.peek();
    if (lines_.atEnd() || !line.starts_with(kTimeLabel)) {
      return unexpected(wanted, size);
    }
    std::string_view number = line.substr(kTimeLabel.size());
    const bool unit = number.ends_with(kTimeUnit);
    if (unit) number.remove_suffix(kTimeUnit.size());
    const size_t point = number.find('.');
    const bool fixed =
        unit && point != number.npos && point > 0 &&
        number.size() == point + 1 + kConsoleDecimals &&
        number.find_first_not_of("0123456789", point + 1) == number.npos &&
        number.substr(0, point).find_first_not_of("0123456789") == number.npos;
    if (!fixed) {
      return lines_.where() + "expected " + wanted + " with " +
             std::to_string(kConsoleDecimals) + " decimals, found " +
             excerpt(line);
    }
    const auto [ptr, ec] =
        std::from_chars(number.data(), number.data() + number.size(), into,
                        std::chars_format::fixed);
    if (ec != std::errc()) {
      return lines_.where() + "the time " + excerpt(number) +
             " is out of range";
    }
    lines_.take();
    return "";
  }

  // Takes a reference line: label, the value's text, the note.
  std::string reference(std::string_view label, const std::string& value,
                        const std::string& size) {
    return expect(
        std::string(label) + value + std::string(sweep::kReferenceNote), size);
  }

  Lines lines_;
  const ReadOptions& options_;
  ConsoleReport& report_;
  bool cut_ = false;         // the pass being read ran into the end
  bool listedOnly_ = false;  // it ended after its initial values
};

}  // namespace

std::string readDataFile(std::string_view content, const std::string& name,
                         const ReadOptions& options,
                         std::vector<DataPass>& passes) {
  passes.clear();
  const Lines lines(content, name);
  if (std::string error = lines.cutError(options.stopped); !error.empty()) {
    return error;
  }
  return DataFileReader(lines, options, passes).read();
}

std::string readConsoleReport(std::string_view content, const std::string& name,
                              const ReadOptions& options,
                              ConsoleReport& report) {
  report = ConsoleReport{};
  const Lines lines(content, name);
  if (std::string error = lines.cutError(options.stopped); !error.empty()) {
    return error;
  }
  return ReportReader(lines, options, report).read();
}

std::string joinRun(const std::vector<DataPass>& data,
                    const std::string& dataName, const ConsoleReport* report,
                    const std::string& reportName, bool stopped, Run& run) {
  run = Run{};
  run.withReport = report != nullptr;
  size_t sizes = data.size();
  if (report != nullptr) {
    const std::vector<ReportPass>& blocks = report->passes;
    if (stopped) sizes = std::min(sizes, blocks.size());
    const std::string notOneRun =
        dataName + " and " + reportName + " are not of one run: ";
    for (size_t k = 0; k < sizes || k < blocks.size(); ++k) {
      if (stopped && k >= sizes) break;
      const std::string size = sizeName(sizeOfPass(static_cast<int>(k)));
      if (k >= data.size()) {
        return notOneRun + reportName + " holds " + size + ", " + dataName +
               " ends before it";
      }
      if (k >= blocks.size()) {
        return notOneRun + dataName + " holds " + size + ", " + reportName +
               " ends before it";
      }
      for (const auto& [what, inData, inReport] :
           {std::tuple{"compares", data[k].compares, blocks[k].compares},
            std::tuple{"swaps", data[k].swaps, blocks[k].swaps}}) {
        if (inData != inReport) {
          return notOneRun + "at " + size + ", " + dataName + " has " +
                 std::to_string(inData) + " " + what + " and " + reportName +
                 " " + std::to_string(inReport);
        }
      }
    }
  }
  for (size_t k = 0; k < sizes; ++k) {
    Pass pass;
    pass.N = data[k].N;
    pass.compares = data[k].compares;
    pass.swaps = data[k].swaps;
    pass.copies = data[k].copies - (k == 0 ? 0 : data[k - 1].copies);
    if (report != nullptr) {
      const ReportPass& block = report->passes[k];
      pass.seconds = block.seconds;
      pass.unsorted = block.unsorted;
      pass.corrupted = block.corrupted;
    }
    run.passes.push_back(pass);
  }
  return "";
}

std::string describeEnd(const Run& run) {
  const auto passes = static_cast<int>(run.passes.size());
  if (passes == kPasses || passes == 0) return "";
  return "run ended after " + sizeName(run.passes.back().N) + " (" +
         std::to_string(passes) + " of " + std::to_string(kPasses) + " sizes)";
}

std::string describeFailedChecks(const Run& run) {
  std::string unsorted;
  std::string corrupted;
  for (const Pass& pass : run.passes) {
    if (pass.unsorted) {
      unsorted += (unsorted.empty() ? "" : ", ") + std::to_string(pass.N);
    }
    if (pass.corrupted) {
      corrupted += (corrupted.empty() ? "" : ", ") + std::to_string(pass.N);
    }
  }
  if (unsorted.empty() && corrupted.empty()) return "";
  std::string text = "the sort failed its checks: ";
  if (!unsorted.empty()) text += "out of order at N = " + unsorted;
  if (!unsorted.empty() && !corrupted.empty()) text += "; ";
  if (!corrupted.empty()) text += "values changed at N = " + corrupted;
  return text;
}

}  // namespace growth
