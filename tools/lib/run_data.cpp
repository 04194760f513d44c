#include "run_data.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <sstream>
#include <tuple>

#include "files.h"
#include "inputs.h"
#include "sweep_format.h"

namespace tools {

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

  // The error what at the line at the cursor, or at an earlier one.
  ReadError at(std::string what) const { return at(number(), std::move(what)); }
  ReadError at(int line, std::string what) const {
    return ReadError{name_, line, std::move(what)};
  }
  // The error for a file cut off inside a line, unless the run was stopped
  // at an unknown moment, when that is expected.
  std::optional<ReadError> cutError(bool stopped) const {
    if (cut_ == 0 || stopped) return std::nullopt;
    return at(cut_, "truncated: the line ends without its line feed");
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

// Reads line as the values line of a listing of N values into values;
// returns "" or what is wrong with it.
std::string readValues(std::string_view line, int64_t N,
                       std::vector<int32_t>& values) {
  values.clear();
  for (std::string_view rest = line; !rest.empty();) {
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
    values.push_back(value);
    rest.remove_prefix(comma + sweep::kValueSeparator.size());
  }
  const auto count = static_cast<int64_t>(values.size());
  if (count != N) {
    return "the listing holds " + std::to_string(count) + " values, not " +
           std::to_string(N) +
           (isSweepSize(count) && count > N
                ? ": the pass of " + sizeName(N) + " is missing"
                : "");
  }
  return "";
}

// The sum of values modulo 2^32, as the checksum of a pass takes it.
uint32_t wrappedSum(const std::vector<int32_t>& values) {
  uint32_t sum = 0;
  for (const int32_t v : values) sum += static_cast<uint32_t>(v);
  return sum;
}

// The error for a file with no line: none for a run stopped before it
// wrote any, when that is accepted.
std::optional<ReadError> emptyFile(const Lines& lines,
                                   const ReadOptions& options) {
  if (options.stopped && options.minPasses == 0) return std::nullopt;
  return lines.at("empty file");
}

// Takes the line that names a run's input, when the line at the cursor is
// one, into input; a run on the sweep's own data has none.
std::optional<ReadError> readInputLine(Lines& lines, std::string& input) {
  input = kSweepInput;
  if (!lines.peek().starts_with(sweep::kInputLine)) return std::nullopt;
  const std::string_view name = lines.peek().substr(sweep::kInputLine.size());
  const inputs::Input* known = inputs::find(name);
  if (known == nullptr || known->pattern == inputs::Pattern::kRandom) {
    return lines.at("expected an input other than random after \"" +
                    std::string(sweep::kInputLine) + "\", found " +
                    excerpt(name));
  }
  input = name;
  lines.take();
  return std::nullopt;
}

// Reads data.csv: the header, then the seven rows of each size in order.
class DataFileReader {
 public:
  DataFileReader(Lines lines, const ReadOptions& options,
                 std::vector<DataPass>& passes, std::string& input)
      : lines_(std::move(lines)),
        options_(options),
        passes_(passes),
        input_(input) {}

  std::optional<ReadError> read() {
    if (lines_.atEnd()) return emptyFile(lines_, options_);
    if (lines_.peek() != sweep::kDataHeader) {
      return lines_.at("expected the header \"" +
                       std::string(sweep::kDataHeader) + "\", found " +
                       excerpt(lines_.peek()));
    }
    lines_.take();
    if (std::optional<ReadError> error = readInputLine(lines_, input_)) {
      return error;
    }
    for (int k = 0; k < kPasses && !lines_.atEnd(); ++k) {
      DataPass pass{sizeOfPass(k), 0, 0, 0, lines_.number()};
      for (int r = 0; r < sweep::kRowsPerPass; ++r) {
        if (lines_.atEnd()) {
          // A stopped run's last pass may be cut anywhere: it is dropped.
          if (options_.stopped) return shortRunError();
          return lines_.at("truncated: the pass of " + sizeName(pass.N) +
                           " ends before its " +
                           std::string(sweep::rowCategory(r)) + " row");
        }
        if (std::string error = readRow(r, pass); !error.empty()) {
          return lines_.at(error);
        }
        lines_.take();
      }
      passes_.push_back(pass);
    }
    if (!lines_.atEnd()) {
      return lines_.at(lines_.peek().empty()
                           ? "an empty line inside the file"
                           : "unexpected line after the last size");
    }
    return shortRunError();
  }

 private:
  // Checks the line at the cursor as row r of pass and keeps its count;
  // returns "" or what is wrong.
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

  std::optional<ReadError> shortRunError() const {
    std::string error =
        tooShort(static_cast<int>(passes_.size()), options_.minPasses);
    if (error.empty()) return std::nullopt;
    return lines_.at(std::move(error));
  }

  Lines lines_;
  const ReadOptions& options_;
  std::vector<DataPass>& passes_;
  std::string& input_;
};

// Reads a console report: the banner, then per size its listings (below
// the listing limit), its statistics block and its messages, then DONE.
// Each step of a pass takes its line when it is what the report holds
// there, and otherwise keeps the first error; once one is kept, the steps
// after it do nothing.
class ReportReader {
 public:
  ReportReader(Lines lines, const ReadOptions& options, ConsoleReport& report)
      : lines_(std::move(lines)), options_(options), report_(report) {}

  std::optional<ReadError> read() {
    if (lines_.atEnd()) return emptyFile(lines_, options_);
    if (lines_.peek() != sweep::kBanner) {
      return lines_.at("expected the banner \"" + std::string(sweep::kBanner) +
                       "\", found " + excerpt(lines_.peek()));
    }
    lines_.take();
    if (std::optional<ReadError> error = readInputLine(lines_, report_.input)) {
      return error;
    }
    for (int k = 0; k < kPasses && !lines_.atEnd(); ++k) {
      if (lines_.peek() == sweep::kDone) break;
      ReportPass pass;
      pass.N = sizeOfPass(k);
      cut_ = false;
      listedOnly_ = false;
      readPass(pass);
      if (error_) {
        // A run stopped while sorting has listed the initial values of the
        // size it was sorting; a run stopped from outside may be cut
        // anywhere. Either way the passes before are whole.
        if (!listedOnly_ && !(cut_ && options_.stopped)) return error_;
        break;
      }
      report_.passes.push_back(pass);
    }
    const auto passes = static_cast<int>(report_.passes.size());
    if (lines_.atEnd() || cut_ || listedOnly_) {
      std::string error = tooShort(passes, options_.minPasses);
      if (error.empty()) return std::nullopt;
      return lines_.at(std::move(error));
    }
    if (lines_.peek() != sweep::kDone) {
      return lines_.at((passes == kPasses
                            ? "expected \"DONE\", found "
                            : "unexpected line after the last size: ") +
                       excerpt(lines_.peek()));
    }
    lines_.take();
    report_.done = true;
    if (!lines_.atEnd()) {
      return lines_.at("unexpected line after \"DONE\": " +
                       excerpt(lines_.peek()));
    }
    if (passes < kPasses) {
      return lines_.at("the report ends with \"DONE\" after " +
                       std::to_string(passes) + " of " +
                       std::to_string(kPasses) + " sizes");
    }
    return std::nullopt;
  }

 private:
  // What the listings of a pass showed.
  struct Listings {
    std::vector<int32_t> initial;
    std::vector<int32_t> sorted;
    int sortedLine = 0;
  };

  // Reads one pass, from its listings through its messages.
  void readPass(ReportPass& pass) {
    using namespace sweep;
    const int64_t N = pass.N;
    const std::string size = sizeName(N);
    Listings listings;
    if (N < kListingLimit) {
      int initialLine = 0;
      expect(kInitialCaption, size);
      values(N, "initial", size, listings.initial, initialLine);
      if (error_) return;
      if (lines_.atEnd()) {
        listedOnly_ = true;
        fail(lines_.at("the pass of " + size +
                       " ends after its initial values"));
        return;
      }
      expect("", size);
      expect(kSortedCaption.substr(1), size);
      values(N, "sorted", size, listings.sorted, listings.sortedLine);
    }
    expect("", size);
    expect(kStatsTitle.substr(1), size);
    expect(kStatsRule, size);
    if (error_) return;
    const std::string sizeLine = std::string(kSizeLabel) + std::to_string(N);
    if (lines_.peek() != sizeLine && lines_.peek().starts_with(kSizeLabel)) {
      std::string ignored;
      const std::optional<int64_t> other =
          wholeNumber(lines_.peek().substr(kSizeLabel.size()), ignored);
      if (other && isSweepSize(*other) && *other > N) {
        fail(lines_.at("the block of " + size +
                       " is missing: found the block of " + sizeName(*other)));
        return;
      }
    }
    expect(sizeLine, size);
    pass.line = lines_.number();
    count(kSwapsLabel, pass.swaps, size);
    count(kComparesLabel, pass.compares, size);
    seconds(pass.seconds, size);
    reference(kLogLabel, fixedText(logReference(N)), size);
    reference(kNLogNLabel, fixedText(nLogNReference(N)), size);
    reference(kSquareLabel, std::to_string(squareReference(N)), size);
    if (error_) return;
    const std::string unsorted = std::string(kErrorPrefix) +
                                 std::string(kUnsortedStart) +
                                 std::to_string(N) + std::string(kUnsortedEnd);
    // Each message is followed by an empty line; after the last pass of a
    // report that ends early, that line is a trailing one.
    int unsortedLine = 0;
    int corruptedLine = 0;
    if (lines_.peek() == unsorted) {
      unsortedLine = lines_.number();
      lines_.take();
      pass.unsorted = true;
      if (!lines_.atEnd()) expect("", size);
    }
    if (!error_ &&
        lines_.peek() == std::string(kErrorPrefix) + std::string(kCorrupted)) {
      corruptedLine = lines_.number();
      lines_.take();
      pass.corrupted = true;
      if (!lines_.atEnd()) expect("", size);
    }
    if (!error_ && N < kListingLimit) {
      checkMessages(pass, listings, unsortedLine, corruptedLine);
    }
  }

  // A listed pass's messages must say what its listings show.
  void checkMessages(const ReportPass& pass, const Listings& listings,
                     int unsortedLine, int corruptedLine) {
    const std::string size = sizeName(pass.N);
    const bool outOfOrder =
        !std::is_sorted(listings.sorted.begin(), listings.sorted.end());
    const bool sumChanged =
        wrappedSum(listings.initial) != wrappedSum(listings.sorted);
    if (pass.unsorted && !outOfOrder) {
      fail(lines_.at(unsortedLine, "the order message of " + size +
                                       " contradicts its sorted values, "
                                       "which are in order"));
    } else if (pass.corrupted && !sumChanged) {
      fail(lines_.at(corruptedLine, "the corruption message of " + size +
                                        " contradicts its listings, whose "
                                        "sums agree"));
    } else if (outOfOrder != pass.unsorted || sumChanged != pass.corrupted) {
      const bool orderMissing = outOfOrder && !pass.unsorted;
      if (lines_.atEnd() && (orderMissing || !pass.corrupted)) {
        // The report ends where the missing message belongs: it was cut.
        cut_ = true;
        fail(lines_.at("truncated: the pass of " + size + " ends before its " +
                       (orderMissing ? "order" : "corruption") + " message"));
      } else {
        fail(lines_.at(
            listings.sortedLine,
            "the sorted values of " + size +
                (orderMissing ? " are out of order, but no order message"
                              : " differ in sum from its initial values, "
                                "but no corruption message") +
                " follows its block"));
      }
    }
  }

  void fail(ReadError error) {
    if (!error_) error_ = std::move(error);
  }

  // Keeps the error for a line that is not the wanted one: at the end of
  // the file, the pass of size is cut.
  void unexpected(const std::string& wanted, const std::string& size) {
    if (lines_.atEnd()) {
      cut_ = true;
      fail(lines_.at("truncated: the pass of " + size + " ends before " +
                     wanted));
      return;
    }
    fail(lines_.at("expected " + wanted + ", found " + excerpt(lines_.peek())));
  }

  // Takes the line if it is text.
  void expect(std::string_view text, const std::string& size) {
    if (error_) return;
    if (!lines_.atEnd() && lines_.peek() == text) {
      lines_.take();
      return;
    }
    unexpected(text.empty() ? "an empty line" : excerpt(text), size);
  }

  // Takes the values line of a listing of N values.
  void values(int64_t N, const char* which, const std::string& size,
              std::vector<int32_t>& into, int& line) {
    if (error_) return;
    if (lines_.atEnd()) {
      unexpected(std::string("the ") + which + " values", size);
      return;
    }
    line = lines_.number();
    if (std::string error = readValues(lines_.peek(), N, into);
        !error.empty()) {
      fail(lines_.at(std::move(error)));
      return;
    }
    lines_.take();
  }

  // Takes a line of label and a count.
  void count(std::string_view label, int64_t& into, const std::string& size) {
    if (error_) return;
    if (lines_.atEnd() || !lines_.peek().starts_with(label)) {
      unexpected(excerpt(label) + " and a count", size);
      return;
    }
    std::string error;
    const std::optional<int64_t> number =
        wholeNumber(lines_.peek().substr(label.size()), error);
    if (!number) {
      fail(lines_.at("the count " + error));
      return;
    }
    into = *number;
    lines_.take();
  }

  // Takes the time line: seconds in fixed notation with the console's
  // decimals.
  void seconds(double& into, const std::string& size) {
    using namespace sweep;
    if (error_) return;
    const std::string wanted =
        excerpt(std::string(kTimeLabel) + "<seconds>" + std::string(kTimeUnit));
    std::string_view line = lines_.peek();
    if (lines_.atEnd() || !line.starts_with(kTimeLabel)) {
      unexpected(wanted, size);
      return;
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
      fail(lines_.at("expected " + wanted + " with " +
                     std::to_string(kConsoleDecimals) + " decimals, found " +
                     excerpt(line)));
      return;
    }
    const auto [ptr, ec] =
        std::from_chars(number.data(), number.data() + number.size(), into,
                        std::chars_format::fixed);
    if (ec != std::errc()) {
      fail(lines_.at("the time " + excerpt(number) + " is out of range"));
      return;
    }
    lines_.take();
  }

  // Takes a reference line: label, the value's text, the note.
  void reference(std::string_view label, const std::string& value,
                 const std::string& size) {
    expect(std::string(label) + value + std::string(sweep::kReferenceNote),
           size);
  }

  Lines lines_;
  const ReadOptions& options_;
  ConsoleReport& report_;
  std::optional<ReadError> error_;  // the first of the pass being read
  bool cut_ = false;                // the pass being read ran into the end
  bool listedOnly_ = false;         // it ended after its initial values
};

std::string notOneRun(const std::string& other) {
  return "not of one run with " + other + ": ";
}

}  // namespace

std::string ReadError::text() const {
  if (line <= 0) return what;
  return file + ":" + std::to_string(line) + ": " + what;
}

std::optional<ReadError> readDataFile(std::string_view content,
                                      const std::string& name,
                                      const ReadOptions& options,
                                      std::vector<DataPass>& passes,
                                      std::string* input) {
  passes.clear();
  std::string readInput;
  const Lines lines(content, name);
  if (std::optional<ReadError> cut = lines.cutError(options.stopped)) {
    return cut;
  }
  std::optional<ReadError> error =
      DataFileReader(lines, options, passes, readInput).read();
  if (input != nullptr) *input = readInput;
  return error;
}

std::optional<ReadError> readConsoleReport(std::string_view content,
                                           const std::string& name,
                                           const ReadOptions& options,
                                           ConsoleReport& report) {
  report = ConsoleReport{};
  const Lines lines(content, name);
  if (std::optional<ReadError> cut = lines.cutError(options.stopped)) {
    return cut;
  }
  return ReportReader(lines, options, report).read();
}

std::optional<ReadError> joinRun(const std::vector<DataPass>& data,
                                 const std::string& dataName,
                                 const ConsoleReport* report,
                                 const std::string& reportName, bool stopped,
                                 Run& run, std::string_view dataInput) {
  run = Run{};
  run.withReport = report != nullptr;
  run.input = dataInput;
  size_t sizes = data.size();
  if (report != nullptr) {
    run.done = report->done;
    if (report->input != dataInput) {
      // The line that names an input follows the first line.
      return ReadError{reportName, 2,
                       notOneRun(dataName) + "its input is " + report->input +
                           ", " + dataName + "'s " + std::string(dataInput)};
    }
    const std::vector<ReportPass>& blocks = report->passes;
    if (stopped) sizes = std::min(sizes, blocks.size());
    for (size_t k = 0; k < sizes || k < blocks.size(); ++k) {
      if (stopped && k >= sizes) break;
      const std::string size = sizeName(sizeOfPass(static_cast<int>(k)));
      if (k >= data.size()) {
        return ReadError{reportName, blocks[k].line - 1,
                         notOneRun(dataName) + size + " is here, but " +
                             dataName + " ends before it"};
      }
      if (k >= blocks.size()) {
        return ReadError{dataName, data[k].line,
                         notOneRun(reportName) + size + " is here, but " +
                             reportName + " ends before it"};
      }
      for (const auto& [what, offset, inData, inReport] :
           {std::tuple{"compares", 0, data[k].compares, blocks[k].compares},
            std::tuple{"swaps", 1, data[k].swaps, blocks[k].swaps}}) {
        if (inData == inReport) continue;
        // The data file holds compares before swaps, the report swaps
        // before compares.
        const int reportLine = blocks[k].line + 1 - offset;
        return ReadError{dataName, data[k].line + offset,
                         notOneRun(reportName) + size + " has " +
                             std::to_string(inData) + " " + what +
                             " here and " + std::to_string(inReport) + " at " +
                             reportName + ":" + std::to_string(reportLine)};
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
  return std::nullopt;
}

Expected<Run, ReadError> readRun(const RunText& text,
                                 const ReadOptions& options) {
  std::vector<DataPass> data;
  std::string input;
  if (std::optional<ReadError> error =
          readDataFile(text.data, text.dataName, options, data, &input)) {
    return Unexpected{*error};
  }
  const bool withReport = !text.reportName.empty();
  ConsoleReport report;
  if (withReport) {
    if (std::optional<ReadError> error =
            readConsoleReport(text.report, text.reportName, options, report)) {
      return Unexpected{*error};
    }
  }
  Run run;
  if (std::optional<ReadError> error =
          joinRun(data, text.dataName, withReport ? &report : nullptr,
                  text.reportName, options.stopped, run, input)) {
    return Unexpected{*error};
  }
  return run;
}

Expected<Run, ReadError> readRunFiles(const std::filesystem::path& data,
                                      const std::filesystem::path& report,
                                      const ReadOptions& options) {
  std::string contents[2];
  const std::filesystem::path* paths[2] = {&data, &report};
  for (int i = 0; i < 2; ++i) {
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

}  // namespace tools
