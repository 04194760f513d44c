#include "csv.h"

#include <algorithm>

#include "gnuplot.h"
#include "statistics.h"

namespace compare {

namespace {

using sweep::kPasses;
using sweep::sizeOfPass;
using tools::median;
// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text)
    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

std::string csvReport(const std::vector<ProgramResult>& results) {
  std::string csv =
      "program,N,compares,swaps,copies,checks,runs,time_median_s,time_min_s,"
      "time_max_s,counted_time_median_s,ratio_to_first,p_value,significant\n";
  for (size_t p = 0; p < results.size(); ++p) {
    for (size_t k = 0; k < static_cast<size_t>(kPasses); ++k) {
      const SizeResult& size = results[p].sizes[k];
      std::vector<std::string> fields{
          csvField(results[p].program.label),
          std::to_string(sizeOfPass(static_cast<int>(k)))};
      if (size.counts) {
        fields.insert(fields.end(), {std::to_string(size.counts->compares),
                                     std::to_string(size.counts->swaps),
                                     std::to_string(size.counts->copies)});
      } else {
        fields.insert(fields.end(), {"", "", ""});
      }
      fields.push_back(csvField(checksText(size)));
      if (size.times.empty()) {
        fields.insert(fields.end(), {"", "", "", ""});
      } else {
        const auto [low, high] =
            std::minmax_element(size.times.begin(), size.times.end());
        fields.insert(fields.end(),
                      {std::to_string(size.times.size()),
                       tools::exactNumber(median(size.times)),
                       tools::exactNumber(*low), tools::exactNumber(*high)});
      }
      fields.push_back(size.countedTimes.empty()
                           ? ""
                           : tools::exactNumber(median(size.countedTimes)));
      const std::optional<Ratio> ratio = ratioToFirst(results, p, k);
      if (ratio) {
        fields.insert(fields.end(), {tools::exactNumber(ratio->ratio),
                                     tools::exactNumber(ratio->p),
                                     ratio->significant() ? "yes" : "no"});
      } else {
        fields.insert(fields.end(), {"", "", ""});
      }
      for (size_t f = 0; f < fields.size(); ++f) {
        csv += (f == 0 ? "" : ",") + fields[f];
      }
      csv += "\n";
    }
  }
  return csv;
}

}  // namespace compare
