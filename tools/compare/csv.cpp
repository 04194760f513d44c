#include "csv.h"

#include "analysis.h"
#include "gnuplot.h"

namespace compare {

namespace {

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text) {
  // Plain text goes out unquoted, and so does an empty field, which appears as nothing between two
  // commas.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    // A quote inside a quoted field is written twice, so a"b becomes "a""b".
    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  }
  return quoted + "\"";
}

std::string number(double value) { return tools::exactNumber(value); }

// What a cell is made from: the program's results at one size, and their
// analysis.
struct Cell {
  // These are references, so a Cell must not outlive the results and the analysis it was built
  // from.
  const InputResults& input;
  const ProgramResult& result;
  const SizeResult& size;
  const std::optional<TimeSummary>& time;
  const std::optional<RatioSummary>& ratio;
  int64_t N;
};

// A column: its name in the header, and its cell.
struct Column {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing; one with
  // a capture would not convert to it.
  std::string (*cell)(const Cell&);
};

// The member pointer picks which count to print. A size without counts gives an empty field, which
// keeps it apart from a real count of 0.
std::string counted(const Cell& c, int64_t SizeResult::Counts::*field) {
  return c.size.counts ? std::to_string((*c.size.counts).*field) : "";
}

std::string timed(const Cell& c, double TimeSummary::*field) {
  return c.time ? number((*c.time).*field) : "";
}

std::string rated(const Cell& c, double RatioSummary::*field) {
  return c.ratio ? number((*c.ratio).*field) : "";
}

using protocol::Explained;

std::string explained(const Cell& c, double Explained::*field) {
  return c.size.explained ? number((*c.size.explained).*field) : "";
}

// A field of the program's datasheet, the same on each of its rows; empty
// where its verdict gave none.
std::string sheet(const Cell& c, std::string_view field) {
  return csvField(datasheetValue(c.result, field));
}

// The columns, in order. runs: the processes that measured the size;
// time_min_s and time_max_s: the fastest and slowest of their medians;
// counted_time_median_s: empty, as the counted program is not timed (the
// column stays for the readers of earlier files); the five *_per_element,
// what one element costs under cachegrind's simulation (--explain); the
// last six, the program's datasheet from its verdict.
constexpr Column kColumns[] = {
    {"program", [](const Cell& c) { return csvField(c.result.program.label); }},
    {"N", [](const Cell& c) { return std::to_string(c.N); }},
    {"compares",
     [](const Cell& c) { return counted(c, &SizeResult::Counts::compares); }},
    {"swaps",
     [](const Cell& c) { return counted(c, &SizeResult::Counts::swaps); }},
    {"copies",
     [](const Cell& c) { return counted(c, &SizeResult::Counts::copies); }},
    {"checks", [](const Cell& c) { return csvField(checksText(c.size)); }},
    {"runs",
     [](const Cell& c) {
       return c.time ? std::to_string(c.time->rounds) : std::string();
     }},
    {"time_median_s",
     [](const Cell& c) { return timed(c, &TimeSummary::median); }},
    {"time_min_s",
     [](const Cell& c) { return timed(c, &TimeSummary::fastest); }},
    {"time_max_s",
     [](const Cell& c) { return timed(c, &TimeSummary::slowest); }},
    {"counted_time_median_s", [](const Cell&) { return std::string(); }},
    {"ratio_to_first",
     [](const Cell& c) { return rated(c, &RatioSummary::ratio); }},
    {"p_value", [](const Cell& c) { return rated(c, &RatioSummary::p); }},
    {"significant",
     [](const Cell& c) {
       return c.ratio ? std::string(c.ratio->significant() ? "yes" : "no")
                      : std::string();
     }},
    {"time_low_s", [](const Cell& c) { return timed(c, &TimeSummary::low); }},
    {"time_high_s", [](const Cell& c) { return timed(c, &TimeSummary::high); }},
    {"ratio_low", [](const Cell& c) { return rated(c, &RatioSummary::low); }},
    {"ratio_high", [](const Cell& c) { return rated(c, &RatioSummary::high); }},
    {"p_adjusted",
     [](const Cell& c) { return rated(c, &RatioSummary::adjusted); }},
    {"unstable",
     [](const Cell& c) {
       return c.time ? std::string(c.time->unstable ? "yes" : "no")
                     : std::string();
     }},
    {"samples",
     [](const Cell& c) {
       return c.time ? std::to_string(c.time->samples) : std::string();
     }},
    {"instructions_per_sort",
     [](const Cell& c) {
       return c.size.instructions ? number(*c.size.instructions)
                                  : std::string();
     }},
    {"input", [](const Cell& c) { return csvField(c.input.input); }},
    {"two_states",
     [](const Cell& c) {
       return c.time ? std::string(c.time->states ? "yes" : "no")
                     : std::string();
     }},
    {"timing_wrong", [](const Cell& c) { return csvField(c.size.wrong); }},
    {"instructions_per_element",
     [](const Cell& c) { return explained(c, &Explained::instructions); }},
    {"branches_per_element",
     [](const Cell& c) { return explained(c, &Explained::branches); }},
    {"mispredicted_per_element",
     [](const Cell& c) { return explained(c, &Explained::mispredicted); }},
    {"d1_misses_per_element",
     [](const Cell& c) { return explained(c, &Explained::firstLevel); }},
    {"ll_misses_per_element",
     [](const Cell& c) { return explained(c, &Explained::lastLevel); }},
    {"stable", [](const Cell& c) { return sheet(c, "stable"); }},
    {"extra_memory", [](const Cell& c) { return sheet(c, "extra memory"); }},
    {"extra_memory_at_most",
     [](const Cell& c) { return sheet(c, "extra memory at most"); }},
    {"in_place", [](const Cell& c) { return sheet(c, "in place"); }},
    {"adaptive", [](const Cell& c) { return sheet(c, "adaptive"); }},
    {"worst_input_found",
     [](const Cell& c) { return sheet(c, "worst input found"); }},
};

// The rows of every program on one input.
std::string rows(const AnalysedInput& analysed) {
  const InputResults& input = *analysed.input;
  const std::vector<ProgramResult>& results = input.results;
  const std::vector<ProgramAnalysis>& analysis = analysed.analysis;
  std::string csv;
  for (size_t p = 0; p < results.size(); ++p) {
    for (size_t k = 0; k < results[p].sizes.size(); ++k) {
      const Cell cell{input,
                      results[p],
                      results[p].sizes[k],
                      analysis[p][k].time,
                      analysis[p][k].ratio,
                      results[p].sizes[k].N};
      for (const Column& column : kColumns) {
        if (&column != kColumns) csv += ',';
        csv += column.cell(cell);
      }
      csv += "\n";
    }
  }
  return csv;
}

}  // namespace

std::string csvReport(const std::vector<AnalysedInput>& inputs) {
  std::string csv;
  for (const Column& column : kColumns) {
    if (&column != kColumns) csv += ',';
    csv += column.name;
  }
  csv += "\n";
  for (const AnalysedInput& input : inputs) csv += rows(input);
  return csv;
}

}  // namespace compare
