/*
 * Turns the text of a benchmark data file into a DataFile, or into a ReadError for the first
 * problem met. readDataFile splits the text into Lines, rules out a cut file, and lets a
 * DataFileReader fill the DataFile through references. The reader moves one cursor forward through
 * the header, the head and then one pass per expected size, so a row is accepted only in its own
 * place. Counts are stored, while reference values are recomputed and compared as text.
 * misplacedRow runs only once a line has failed to match, to word the message.
 */
#include <sstream>
#include <string>

#include "line_cursor.h"
#include "run_data.h"
#include "sweep_format.h"

namespace tools {

namespace {

using namespace reading;

// A reference value written as the data file writes it.
template <typename Number>
std::string defaultText(Number value) {
  // Default stream formatting keeps six significant digits of a floating-point value, so a double
  // 1234567 becomes "1.23457e+06". readRow compares the result as text, so another precision here
  // would reject matching files.
  std::ostringstream text;
  text << value;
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
    // readRow asks only for rows after kCopiesRow. A row added there without a case of its own
    // would be given the cube value.
    default:
      return defaultText(sweep::cubeReference(N));
  }
}

// Says what is wrong with a data file line that is not the row r of size N
// of a run of sizes.
std::string misplacedRow(std::string_view line, int r, int64_t N,
                         const std::vector<int64_t>& sizes) {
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
  if (!isSizeOf(sizes, *size)) {
    return sizeName(*size) + " is not a size of this run (" + sizesText(sizes) +
           ")";
  }
  // The separator stays in rest because kRowLiterals are matched from it, just as readRow matches
  // them right after the size.
  const std::string_view rest = line.substr(comma);
  int found = -1;
  for (int j = 0; j < sweep::kRowsPerPass; ++j) {
    if (rest.starts_with(sweep::kRowLiterals[static_cast<size_t>(j)])) {
      found = j;
    }
  }
  if (found < 0) {
    // The search starts past the leading separator: for ", foo, 3" it finds 5, and the 3
    // characters from 2 give "foo". Without a second separator the whole remainder is quoted.
    const size_t end = rest.find(", ", 2);
    return "unknown category " +
           excerpt(rest.substr(2, end == rest.npos ? rest.npos : end - 2));
  }
  // The size is checked before the category, so a skipped size is reported as such and not as a
  // wrong row. Only a larger size suggests that rows were left out.
  if (*size != N) {
    return "expected " + wanted + ", found a row of " + sizeName(*size) +
           (*size > N ? ": the sizes between are missing" : "");
  }
  return "expected " + wanted + ", found the " +
         std::string(sweep::rowCategory(found)) + " row";
}

// Reads data.csv: the header, then the seven rows of each size in order.
class DataFileReader {
 public:
  DataFileReader(Lines lines, const ReadOptions& options, DataFile& file)
      : lines_(std::move(lines)),
        options_(options),
        passes_(file.passes),
        input_(file.input),
        sizes_(file.sizes) {}

  std::optional<ReadError> read() {
    if (lines_.atEnd()) return emptyFile(lines_, options_);
    if (lines_.peek() != sweep::kDataHeader) {
      return lines_.at("expected the header \"" +
                       std::string(sweep::kDataHeader) + "\", found " +
                       excerpt(lines_.peek()));
    }
    lines_.take();
    // This must come before the loop, which takes the expected sizes from sizes_.
    if (std::optional<ReadError> error = readHead(lines_, input_, sizes_)) {
      return error;
    }
    // Running out of lines between two passes ends the loop without an error here; shortRunError()
    // then decides whether enough passes were read.
    for (size_t k = 0; k < sizes_.size() && !lines_.atEnd(); ++k) {
      // The line number is taken before any row is consumed, so it is that of the pass's first
      // row.
      DataPass pass{sizes_[k], 0, 0, 0, lines_.number()};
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
      // A pass is added only once all its rows have matched, so passes_ holds whole passes and
      // passes_.back() in readRow is the previous size.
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
    // Size and category are matched in one comparison; what follows the prefix is the value, up to
    // the end of the line.
    const std::string prefix =
        std::to_string(pass.N) +
        std::string(sweep::kRowLiterals[static_cast<size_t>(r)]);
    if (!line.starts_with(prefix)) {
      return misplacedRow(line, r, pass.N, sizes_);
    }
    const std::string_view value = line.substr(prefix.size());
    const std::string category(sweep::rowCategory(r));
    // Rows after kCopiesRow follow from N alone, so they are checked and not stored. The match is
    // exact, down to the number's spelling.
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
    // Copies are counted over the whole run, unlike the other two counts, so they are compared
    // with the previous pass. An equal count is accepted, and the first pass has nothing to
    // compare with.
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
        tooShort(static_cast<int>(passes_.size()), options_.minPasses, sizes_);
    if (error.empty()) return std::nullopt;
    return lines_.at(std::move(error));
  }

  Lines lines_;
  // The reader only borrows the options and the DataFile's members, so both must outlive it.
  const ReadOptions& options_;
  std::vector<DataPass>& passes_;
  std::string& input_;
  std::vector<int64_t>& sizes_;
};

}  // namespace

Expected<DataFile, ReadError> readDataFile(std::string_view content,
                                           const std::string& name,
                                           const ReadOptions& options) {
  const Lines lines(content, name);
  // A cut is looked for before any row is parsed, so it is reported as a cut and not as a
  // malformed line.
  if (std::optional<ReadError> cut = lines.cutError(options.stopped)) {
    return Unexpected{*cut};
  }
  DataFile file;
  // The reader is a temporary that lives just for this condition. If it fails, the passes already
  // stored in file are discarded with it.
  if (std::optional<ReadError> error =
          DataFileReader(lines, options, file).read()) {
    return Unexpected{*error};
  }
  return file;
}

}  // namespace tools
