#include "csv.h"

#include "analysis.h"
#include "gnuplot.h"

namespace compare {

namespace {

using sweep::kPasses;
using sweep::sizeOfPass;

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  }
  return quoted + "\"";
}

std::string number(double value) { return tools::exactNumber(value); }

// The rows of every program on one input.
std::string rows(const InputResults& input) {
  const std::vector<ProgramResult>& results = input.results;
  const std::vector<ProgramAnalysis> analysis = analyse(results);
  std::string csv;
  for (size_t p = 0; p < results.size(); ++p) {
    for (size_t k = 0; k < static_cast<size_t>(kPasses); ++k) {
      const SizeResult& size = results[p].sizes[k];
      const std::optional<TimeSummary>& time = analysis[p][k].time;
      const std::optional<RatioSummary>& ratio = analysis[p][k].ratio;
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
      if (time) {
        fields.insert(fields.end(),
                      {std::to_string(time->rounds), number(time->median),
                       number(time->fastest), number(time->slowest)});
      } else {
        fields.insert(fields.end(), {"", "", "", ""});
      }
      // The counted program is no longer timed: the column stays, empty.
      fields.emplace_back();
      if (ratio) {
        fields.insert(fields.end(), {number(ratio->ratio), number(ratio->p),
                                     ratio->significant() ? "yes" : "no"});
      } else {
        fields.insert(fields.end(), {"", "", ""});
      }
      if (time) {
        fields.insert(fields.end(), {number(time->low), number(time->high)});
      } else {
        fields.insert(fields.end(), {"", ""});
      }
      if (ratio) {
        fields.insert(fields.end(), {number(ratio->low), number(ratio->high),
                                     number(ratio->adjusted)});
      } else {
        fields.insert(fields.end(), {"", "", ""});
      }
      if (time) {
        fields.insert(fields.end(), {time->unstable ? "yes" : "no",
                                     std::to_string(time->samples)});
      } else {
        fields.insert(fields.end(), {"", ""});
      }
      fields.push_back(size.instructions ? number(*size.instructions) : "");
      fields.push_back(csvField(input.input));
      for (size_t f = 0; f < fields.size(); ++f) {
        csv += (f == 0 ? "" : ",") + fields[f];
      }
      csv += "\n";
    }
  }
  return csv;
}

}  // namespace

std::string csvReport(const std::vector<InputResults>& inputs) {
  std::string csv =
      "program,N,compares,swaps,copies,checks,runs,time_median_s,time_min_s,"
      "time_max_s,counted_time_median_s,ratio_to_first,p_value,significant,"
      "time_low_s,time_high_s,ratio_low,ratio_high,p_adjusted,unstable,"
      "samples,instructions_per_sort,input\n";
  for (const InputResults& input : inputs) csv += rows(input);
  return csv;
}

}  // namespace compare
