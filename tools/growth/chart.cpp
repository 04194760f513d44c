/*
 * Draws the growth chart of a run by handing gnuplot a script and a data file. drawChart() writes
 * the texts of chartScript() and chartData() into a temporary folder, lets runGnuplot() draw into
 * a partial file beside the output, and renames that on success. The script refers to the data by
 * column number, so the order of the columns in chartData() and the numbers in chartScript() and
 * appendPlot() must change together. Failures travel as text, with an empty string for success.
 */
#include "chart.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

// Handed to posix_spawnp() so that gnuplot runs with this process's environment.
extern char** environ;

namespace growth {

namespace {

// One curve of the plot. column counts from 1, as gnuplot does, and names the place of the values
// in chartData(); values is only borrowed, so its PerPass must live until the script is written.
struct Series {
  int column;
  const char* title;
  const PerPass* values;
  const char* colour;
};

constexpr int kLastPass = kPasses - 1;

// A number written so that gnuplot reads it back exactly.
std::string number(double value) {
  char text[32];
  // 17 significant digits bring any double back unchanged, and the longest such text, with sign
  // and exponent, takes 24 characters and fits.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The smallest positive and the largest value of the series, over all
// passes; {0, 0} when none is positive.
std::pair<double, double> positiveRange(
    const std::vector<const PerPass*>& series) {
  double low = 0;
  double high = 0;
  for (const PerPass* values : series) {
    for (const double v : *values) {
      if (v <= 0) continue;
      // 0 stands for "none yet", which no accepted value can be. The values 0, 3, 2 leave low at 3
      // and then 2, and high at 3.
      low = low == 0 ? v : std::min(low, v);
      high = std::max(high, v);
    }
  }
  return {low, high};
}

bool allZero(const PerPass& values) {
  return std::all_of(values.begin(), values.end(),
                     [](double v) { return v == 0; });
}

// Appends to script a plot of the series with the four references, each
// multiplied by scale / (its value at the largest N), inside yrange.
void appendPlot(std::ostringstream& script, const std::vector<Series>& data,
                const RunData& run, double scale,
                std::pair<double, double> yrange) {
  // The numbers 6 to 9 are the places of these four in the rows of chartData().
  const std::array<Series, 4> references{{{6, "log N", &run.logN, "#56b4e9"},
                                          {7, "N log N", &run.nLogN, "#e69f00"},
                                          {8, "N^2", &run.nSquared, "#d55e00"},
                                          {9, "N^3", &run.nCubed, "#0072b2"}}};
  script << "set yrange [" << number(yrange.first) << ":"
         << number(yrange.second) << "]\n";
  script << "plot";
  // The first curve follows "plot" after a space and each later one after a comma and a continued
  // line. Sharing the separator between both loops keeps the command valid when data is empty.
  const char* separator = " ";
  for (const Series& s : data) {
    script << separator << "ARG2 using 1:" << s.column
           << " with linespoints lw 2 pt 7 ps 0.8 lc rgb \"" << s.colour
           << "\" title \"" << s.title << "\"";
    separator = ", \\\n     ";
  }
  for (const Series& r : references) {
    // Makes the reference end at scale: with a last value of 400 and a scale of 100 the factor is
    // 0.25. The last value must not be 0.
    const double factor = scale / (*r.values)[static_cast<size_t>(kLastPass)];
    script << separator << "ARG2 using 1:($" << r.column << "*"
           << number(factor) << ") with lines lw 1 dt 2 lc rgb \"" << r.colour
           << "\" title \"" << r.title << " (reference)\"";
    separator = ", \\\n     ";
  }
  script << "\n";
}

// Runs gnuplot on the script with the two arguments, its output and errors
// going to errors. Returns "" on success, otherwise the reason.
std::string runGnuplot(const std::string& script, const std::string& arg1,
                       const std::string& arg2, const std::string& errors) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With /dev/null as its input, gnuplot cannot sit waiting for someone to type.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
                                   O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // After -c and the script's name, gnuplot passes the rest to the script as ARG1, the chart to
  // write, and ARG2, the data to read.
  std::vector<std::string> args{"gnuplot", "-c", script, arg1, arg2};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawnError =
      posix_spawnp(&pid, "gnuplot", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp() returns the error number itself, so errno is not consulted.
  if (spawnError == ENOENT) {
    return "gnuplot not found on PATH (Debian package gnuplot-nox)";
  }
  if (spawnError != 0) {
    return std::string("cannot run gnuplot: ") + std::strerror(spawnError);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return "lost the gnuplot process";
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  std::ifstream in(errors);
  std::string line;
  std::string last;
  while (std::getline(in, line)) {
    // The last line that is not empty is kept as the reason to show.
    if (!line.empty()) last = line;
  }
  return "gnuplot failed" + (last.empty() ? std::string() : ": " + last);
}

}  // namespace

std::string chartData(const RunData& run) {
  const PerPass copies = copiesPerPass(run);
  // Entry c becomes gnuplot's column c + 1. The nullptr holds the place of the seconds, which a
  // run may lack; the columns after it keep their numbers either way.
  const std::array<const PerPass*, 9> columns{
      &run.N,    &run.compares, &run.swaps,    &copies,    nullptr,
      &run.logN, &run.nLogN,    &run.nSquared, &run.nCubed};
  std::ostringstream data;
  data << "# N compares swaps copies_per_pass seconds logN NlogN N^2 N^3\n";
  for (size_t k = 0; k < kPasses; ++k) {
    for (size_t c = 0; c < columns.size(); ++c) {
      const PerPass* column = columns[c];
      const double v = column != nullptr ? (*column)[k]
                       : run.seconds     ? (*run.seconds)[k]
                                         : 0.0;
      // A logarithmic axis has no place for 0, so such values are written as NaN, which the script
      // declares to be missing data.
      data << (c == 0 ? "" : " ") << (v > 0 ? number(v) : "NaN");
    }
    data << "\n";
  }
  return data.str();
}

std::string chartScript(const RunData& run) {
  // counts and countValues point into this copy, so it has to stay alive until the plots are
  // appended.
  const PerPass copies = copiesPerPass(run);
  std::vector<Series> counts;
  // A count that is 0 in all passes would have no point on the logarithmic axis, so it gets no
  // curve and no entry in the key.
  if (!allZero(run.compares))
    counts.push_back({2, "compares", &run.compares, "#9400d3"});
  if (!allZero(run.swaps))
    counts.push_back({3, "swaps", &run.swaps, "#009e73"});
  if (!allZero(copies)) {
    counts.push_back({4, "copies (per pass: increase of the run-wide count)",
                      &copies, "#cc79a7"});
  }
  std::vector<const PerPass*> countValues;
  for (const Series& s : counts) countValues.push_back(s.values);
  const bool withTime = run.seconds && !allZero(*run.seconds);

  std::ostringstream script;
  // The x range runs a little past 2 and 1048576 = 2^20 on either side, so the outermost points do
  // not sit on the frame. In the tick formats %L is the power of the axis's base.
  script << "set terminal pngcairo size " << kChartWidth << "," << kChartHeight
         << " enhanced font \"sans,11\"\n"
         << "set output ARG1\n"
         << "set datafile missing \"NaN\"\n"
         << "set logscale x 2\n"
         << "set logscale y 10\n"
         << "set xrange [1.6:1300000]\n"
         << "set xtics 2, 2, 1048576\n"
         << "set format x \"2^{%L}\"\n"
         << "set format y \"10^{%L}\"\n"
         << "set grid\n"
         << "set key top left box opaque\n"
         << "set xlabel \"N (array size)\"\n";
  if (withTime) {
    script << "set multiplot layout 2,1 title \"sortbench: growth with N "
              "(log-log)\"\n";
  }

  // Counts panel. The references meet the largest count at N = 2^20; with
  // no count at all they are drawn relative to 1 there.
  const auto [low, high] = positiveRange(countValues);
  double countScale = 1;
  // The references are scaled to the largest count of the last pass, but never to less than 1.
  for (const PerPass* values : countValues) {
    countScale = std::max(countScale, (*values)[kLastPass]);
  }
  // Leaves a factor of ten free below and above: counts from 2 to 5000 give 0.2 to 50000. With no
  // positive count the range is 1e-7 to 10.
  const std::pair<double, double> countRange =
      high > 0 ? std::pair{low / 10, high * 10}
               : std::pair{countScale * 1e-7, countScale * 10};
  script << "set title \"" << (withTime ? "" : "sortbench: ")
         << (counts.empty() ? "no counted operations: references only, "
                              "relative to 1 at N = 2^{20}"
                            : "counted operations per pass; dashed: "
                              "references scaled to meet the largest count "
                              "at N = 2^{20}")
         << "\"\n"
         << "set ylabel \"" << (counts.empty() ? "relative growth" : "count")
         << "\"\n";
  appendPlot(script, counts, run, countScale, countRange);

  if (withTime) {
    const std::vector<Series> time{
        {5, "mySort time", &*run.seconds, "#000000"}};
    const auto [tLow, tHigh] = positiveRange({&*run.seconds});
    const double lastTime = (*run.seconds)[kLastPass];
    script << "set title \"measured time of mySort; dashed: references "
              "scaled to meet it at N = 2^{20}\"\n"
           << "set ylabel \"seconds\"\n";
    // When the last pass has no time, the references are scaled to the largest time instead, as a
    // scale of 0 would flatten them all to 0.
    appendPlot(script, time, run, lastTime > 0 ? lastTime : tHigh,
               {tLow / 10, tHigh * 10});
    script << "unset multiplot\n";
  }
  return script.str();
}

std::string drawChart(const RunData& run, const std::filesystem::path& output) {
  // Work files live in a private folder; the chart is written next to its
  // final name and renamed, so a reader never sees half a chart.
  std::string work =
      (std::filesystem::temp_directory_path() / "sortbench-growth-XXXXXX")
          .string();
  // mkdtemp() replaces the X's in work itself, so the paths are built from it only afterwards.
  if (mkdtemp(work.data()) == nullptr) {
    return std::string("cannot create a temporary folder: ") +
           std::strerror(errno);
  }
  const std::filesystem::path workDir = work;
  const std::filesystem::path script = workDir / "chart.gp";
  const std::filesystem::path data = workDir / "chart.dat";
  // Each stream is a temporary that closes at the end of its statement, so both files are complete
  // before gnuplot starts.
  std::ofstream(script) << chartScript(run);
  std::ofstream(data) << chartData(run);

  // Lying in the same folder as output, the partial file can be renamed without crossing to
  // another file system.
  std::string partial = output.string() + ".partial-XXXXXX";
  const int fd = mkstemp(partial.data());
  std::string error;
  if (fd < 0) {
    error = "cannot write " + output.string() + ": " + std::strerror(errno);
  } else {
    // mkstemp() makes the file private; give the chart the usual mode.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives the
    // chart mode 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    error = runGnuplot(script.string(), partial, data.string(),
                       (workDir / "gnuplot.err").string());
    std::error_code ec;
    // The output is replaced only when gnuplot succeeded; otherwise ec stays clear and an earlier
    // chart is left as it was.
    if (error.empty()) std::filesystem::rename(partial, output, ec);
    if (ec) error = "cannot write " + output.string() + ": " + ec.message();
    // The message is already made, so ec can be used again. Whatever failed, no partial file is
    // meant to stay behind.
    if (!error.empty()) std::filesystem::remove(partial, ec);
  }
  std::error_code ignored;
  // Runs after success and failure alike; trouble in removing the folder does not change the
  // result.
  std::filesystem::remove_all(workDir, ignored);
  return error;
}

}  // namespace growth
