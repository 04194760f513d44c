#include "run_data.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace growth {

namespace {

constexpr std::string_view kHeader = "N, Category, Count";
constexpr int kRowsPerPass = 7;
constexpr std::array<std::string_view, kRowsPerPass> kCategories{
    "compares",
    "swaps",
    "copies",
    "(LOGARITHMIC)",
    "(LINEARITHMIC)",
    "(QUADRATIC)________________________",
    "(CUBIC)________________________"};

// The size of pass k (0-based): 2^(k+1).
int64_t sizeOfPass(int k) { return int64_t{1} << (k + 1); }

// Whether N is one of the sweep's sizes, and which pass it is.
std::optional<int> passOfSize(int64_t N) {
  for (int k = 0; k < kPasses; ++k) {
    if (sizeOfPass(k) == N) return k;
  }
  return std::nullopt;
}

template <typename Number>
std::optional<Number> parseNumber(std::string_view text) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

std::string where(const std::string& name, int line) {
  return name + ":" + std::to_string(line) + ": ";
}

// The field of run that row r of a pass fills.
PerPass& fieldOfRow(RunData& run, int r) {
  std::array<PerPass*, kRowsPerPass> fields{
      &run.compares, &run.swaps,    &run.copies, &run.logN,
      &run.nLogN,    &run.nSquared, &run.nCubed};
  return *fields[static_cast<size_t>(r)];
}

}  // namespace

PerPass copiesPerPass(const RunData& run) {
  PerPass perPass{};
  for (int k = 0; k < kPasses; ++k) {
    const auto i = static_cast<size_t>(k);
    perPass[i] = k == 0 ? run.copies[i] : run.copies[i] - run.copies[i - 1];
  }
  return perPass;
}

std::string readDataFile(std::istream& in, const std::string& name,
                         RunData& run) {
  std::string line;
  int lineNo = 1;
  if (!std::getline(in, line)) return where(name, 1) + "empty file";
  if (line != kHeader) {
    return where(name, 1) + "expected the header \"" + std::string(kHeader) +
           "\"";
  }
  for (int row = 0; row < kPasses * kRowsPerPass; ++row) {
    const int k = row / kRowsPerPass;
    const int r = row % kRowsPerPass;
    const std::string_view wanted = kCategories[static_cast<size_t>(r)];
    ++lineNo;
    const std::string expected = "the " + std::string(wanted) +
                                 " row of N = " + std::to_string(sizeOfPass(k));
    if (!std::getline(in, line)) {
      return where(name, lineNo) + "truncated: the file ends before " +
             expected;
    }
    const size_t first = line.find(", ");
    const size_t last = line.rfind(", ");
    if (first == std::string::npos || first == last) {
      return where(name, lineNo) + "expected \"N, Category, Count\" fields";
    }
    const std::string_view text(line);
    const std::string_view sizeText = text.substr(0, first);
    const std::string_view category = text.substr(first + 2, last - first - 2);
    const std::string_view valueText = text.substr(last + 2);

    const std::optional<int64_t> N = parseNumber<int64_t>(sizeText);
    if (!N) {
      return where(name, lineNo) + "N \"" + std::string(sizeText) +
             "\" is not a number";
    }
    if (!passOfSize(*N)) {
      return where(name, lineNo) + "N = " + std::to_string(*N) +
             " is not a size of the sweep (2, 4, ..., 1048576)";
    }
    bool known = false;
    for (const std::string_view c : kCategories) known = known || c == category;
    if (!known) {
      return where(name, lineNo) + "unknown category \"" +
             std::string(category) + "\"";
    }
    if (*N != sizeOfPass(k) || category != wanted) {
      return where(name, lineNo) + "expected " + expected;
    }
    const std::optional<double> value = parseNumber<double>(valueText);
    if (!value || !std::isfinite(*value) || *value < 0) {
      return where(name, lineNo) + "count \"" + std::string(valueText) +
             "\" is not a non-negative number";
    }
    run.N[static_cast<size_t>(k)] = static_cast<double>(*N);
    fieldOfRow(run, r)[static_cast<size_t>(k)] = *value;
  }
  if (std::getline(in, line)) {
    return where(name, lineNo + 1) + "unexpected line after the last size";
  }
  return "";
}

std::string readConsoleTimes(std::istream& in, const std::string& name,
                             RunData& run) {
  constexpr std::string_view kSize = "For value N = ";
  constexpr std::string_view kTime = "Time Duration ";
  constexpr std::string_view kSeconds = " seconds.";
  PerPass seconds{};
  std::array<bool, kPasses> seen{};
  std::optional<int> pass;  // the pass of the block being read
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const std::string_view text(line);
    if (text.starts_with(kSize)) {
      const std::optional<int64_t> N =
          parseNumber<int64_t>(text.substr(kSize.size()));
      pass = N ? passOfSize(*N) : std::nullopt;
      if (!pass) {
        return where(name, lineNo) + "\"" + line +
               "\" does not name a size of the sweep";
      }
      if (seen[static_cast<size_t>(*pass)]) {
        return where(name, lineNo) +
               "a second block for N = " + std::to_string(*N);
      }
    } else if (text.starts_with(kTime)) {
      if (!pass) {
        return where(name, lineNo) + "a time line outside a statistics block";
      }
      std::optional<double> value;
      if (text.ends_with(kSeconds)) {
        value = parseNumber<double>(text.substr(
            kTime.size(), text.size() - kTime.size() - kSeconds.size()));
      }
      if (!value || !std::isfinite(*value) || *value < 0) {
        return where(name, lineNo) +
               "expected \"Time Duration <seconds> seconds.\"";
      }
      seconds[static_cast<size_t>(*pass)] = *value;
      seen[static_cast<size_t>(*pass)] = true;
      pass.reset();
    }
  }
  for (int k = 0; k < kPasses; ++k) {
    if (!seen[static_cast<size_t>(k)]) {
      return where(name, lineNo + 1) +
             "truncated: no time for N = " + std::to_string(sizeOfPass(k));
    }
  }
  run.seconds = seconds;
  return "";
}

}  // namespace growth
