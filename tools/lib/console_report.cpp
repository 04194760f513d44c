#include <algorithm>
#include <charconv>
#include <iomanip>
#include <sstream>
#include <string>

#include "line_cursor.h"
#include "run_data.h"
#include "sweep_format.h"

namespace tools {

namespace {

using namespace reading;

// A reference value written as the console report writes it.
std::string fixedText(double value) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(sweep::kConsoleDecimals) << value;
  return text.str();
}

// Reads line as the values line of a listing of N values, in a run of
// sizes, into values; returns "" or what is wrong with it.
std::string readValues(std::string_view line, int64_t N,
                       const std::vector<int64_t>& sizes,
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
           (isSizeOf(sizes, count) && count > N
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
    if (std::optional<ReadError> error =
            readHead(lines_, report_.input, report_.sizes)) {
      return error;
    }
    const std::vector<int64_t>& sizes = report_.sizes;
    for (size_t k = 0; k < sizes.size() && !lines_.atEnd(); ++k) {
      if (lines_.peek() == sweep::kDone) break;
      ReportPass pass;
      pass.N = sizes[k];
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
    const auto all = static_cast<int>(sizes.size());
    if (lines_.atEnd() || cut_ || listedOnly_) {
      std::string error = tooShort(passes, options_.minPasses, sizes);
      if (error.empty()) return std::nullopt;
      return lines_.at(std::move(error));
    }
    if (lines_.peek() != sweep::kDone) {
      return lines_.at((passes == all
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
    if (passes < all) {
      return lines_.at("the report ends with \"DONE\" after " +
                       std::to_string(passes) + " of " + std::to_string(all) +
                       " sizes");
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
      if (other && isSizeOf(report_.sizes, *other) && *other > N) {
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
    if (std::string error = readValues(lines_.peek(), N, report_.sizes, into);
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

}  // namespace

Expected<ConsoleReport, ReadError> readConsoleReport(
    std::string_view content, const std::string& name,
    const ReadOptions& options) {
  const Lines lines(content, name);
  if (std::optional<ReadError> cut = lines.cutError(options.stopped)) {
    return Unexpected{*cut};
  }
  ConsoleReport report;
  if (std::optional<ReadError> error =
          ReportReader(lines, options, report).read()) {
    return Unexpected{*error};
  }
  return report;
}

}  // namespace tools
