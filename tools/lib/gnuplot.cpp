/*
 * Draws charts by running gnuplot on a generated script and data, and accepts a chart only after
 * checking that it is complete. drawChart and drawSvg both go through drawIn, which writes the
 * inputs to a private folder, runs gnuplot, reads and checks the result, and hands the file to a
 * callback. drawChart's callback renames it onto the output, while drawSvg needs only the text.
 * The script relies on the argument order that runGnuplot passes and chartPreamble reads: chart
 * file, data file, and an optional terminal name.
 */
#include "gnuplot.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>

#include "files.h"
#include "process.h"
#include "tool.h"

namespace tools {

namespace {

// A chart larger than this is not one that gnuplot drew for us.
constexpr size_t kChartCap = size_t{64} << 20;

// The CRC-32 of PNG chunks (ISO 3309, polynomial 0xedb88320).
uint32_t crc32(std::string_view bytes) {
  // The table is built once, on the first call. Each entry is the effect of one byte value, worked
  // out bit by bit from the low end, so the loop below needs one lookup per byte.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320U ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // The register starts as all ones and is inverted at the end, as the standard asks; "123456789"
  // gives 0xcbf43926.
  uint32_t c = 0xffffffffU;
  for (const char byte : bytes) {
    c = table[(c ^ static_cast<unsigned char>(byte)) & 0xff] ^ (c >> 8);
  }
  return c ^ 0xffffffffU;
}

uint32_t bigEndian(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    // The cast matters where char is signed: a byte such as 0xff would otherwise extend to a
    // negative value and overwrite the higher bytes. The bytes 00 00 00 0d give 13. The caller
    // makes sure that four bytes exist at this position.
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// Runs gnuplot on script with its two arguments. Returns "" on success,
// otherwise the reason, with the last line gnuplot wrote on its standard
// error.
std::string runGnuplot(const std::string& script, const std::string& arg1,
                       const std::string& arg2, const std::string& arg3) {
  ProcessRequest request;
  request.program = findProgram("gnuplot");
  if (request.program.empty()) return std::string(kNoGnuplot);
  // With -c, gnuplot passes what follows the script as ARG1, ARG2 and so on. An empty arg3 is left
  // out, so ARGC stays at 2 and the preamble keeps the PNG terminal.
  request.args = {"-c", script, arg1, arg2};
  if (!arg3.empty()) request.args.push_back(arg3);
  request.captureOutput = false;
  const ProcessOutcome outcome = runProcess(request);
  switch (outcome.end) {
    case ProcessOutcome::End::kNotStarted:
      return "cannot run gnuplot: " + outcome.error;
    case ProcessOutcome::End::kInterrupted:
      return "interrupted";
    case ProcessOutcome::End::kExited:
      if (outcome.status == 0) return "";
      // A non-zero exit status leaves the switch, so that the message can be taken from what
      // gnuplot wrote.
      break;
    case ProcessOutcome::End::kSignal:
      return "gnuplot was ended by " + signalName(outcome.signal);
    default:
      break;
  }
  // Empty lines are skipped, so "a\nb\n\n" yields "b". A last line without a newline counts too.
  std::string last;
  for (size_t start = 0; start < outcome.errors.size();) {
    size_t end = outcome.errors.find('\n', start);
    if (end == std::string::npos) end = outcome.errors.size();
    if (end > start) last = outcome.errors.substr(start, end - start);
    start = end + 1;
  }
  return "gnuplot failed" + (last.empty() ? std::string() : ": " + last);
}

}  // namespace

// The house font's size, and a page's: gnuplot draws exponents at 0.8 of
// it, 10.4 pixels at 13.
constexpr int kFileFontSize = 11;
constexpr int kPageFontSize = 13;

int chartFontSize(ChartShape shape) {
  return shape == ChartShape::kFile ? kFileFontSize : kPageFontSize;
}

std::string chartPreamble(int width, int height, ChartShape shape) {
  // Both terminals share this text, so a chart has the same size and font in either format. For
  // 800 by 600 and kFile it is: size 800,600 enhanced font "sans,11".
  const std::string size = " size " + std::to_string(width) + "," +
                           std::to_string(height) + " enhanced font \"sans," +
                           std::to_string(chartFontSize(shape)) + "\"";
  // The PNG terminal is set first and replaced only if the third argument names the SVG one. This
  // has to come before "set output", since gnuplot wants the terminal chosen before the file is
  // opened.
  return "set terminal pngcairo" + size + "\n" + "if (ARGC >= 3 && ARG3 eq \"" +
         std::string(kSvgTerminal) + "\") set terminal svg" + size +
         " background rgb \"white\"\n" +
         "set output ARG1\n"
         "set datafile missing \"NaN\"\n";
}

std::string exactNumber(double value) {
  char text[32];
  // Without a precision, to_chars() writes the shortest text that reads back as the same double,
  // whatever the locale: 0.1 stays "0.1". That takes at most 24 characters, so the buffer is large
  // enough.
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : "NaN";
}

std::string chartLabel(std::string_view text) {
  std::string safe;
  for (const char c : text) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
        (c >= '0' && c <= '9') ||
        std::string_view(" -_.+()/:=#%,@").find(c) != std::string_view::npos;
    safe += plain ? c : '?';
  }
  return "'" + safe + "'";
}

std::string checkPng(std::string_view content) {
  constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  if (!content.starts_with(kSignature)) return "not a PNG file";
  size_t at = kSignature.size();
  bool first = true;
  for (;;) {
    // A chunk has 12 bytes besides its data: length, type and checksum, four each. Since at never
    // passes the end of content, the subtraction cannot wrap.
    if (content.size() - at < 12) {
      return "it ends inside a chunk, at byte " + std::to_string(at);
    }
    const uint32_t length = bigEndian(content, at);
    const std::string_view type = content.substr(at + 4, 4);
    // The limit on length keeps the 32-bit sums below from overflowing. The 12 bytes are known to
    // exist by now, so the second subtraction cannot wrap either.
    if (length > 0x7fffffffU || content.size() - at - 12 < length) {
      return "it ends inside a chunk, at byte " + std::to_string(at);
    }
    if (first && type != "IHDR") return "its first chunk is not IHDR";
    first = false;
    // The checksum covers the type and the data but not the length, and it is stored right after
    // the data.
    if (crc32(content.substr(at + 4, 4 + length)) !=
        bigEndian(content, at + 8 + length)) {
      return "the chunk at byte " + std::to_string(at) + " is damaged";
    }
    // An IHDR chunk at byte 8 with 13 bytes of data puts the next chunk at byte 33. Each round
    // moves at least 12 bytes on, so the loop ends.
    at += 12 + length;
    if (type == "IEND") {
      return at == content.size() ? "" : "bytes follow its IEND chunk";
    }
  }
}

namespace {

// Whether content is a whole SVG document: an XML declaration or an <svg>
// element first, "</svg>" last (but for white space). Returns "" or what is
// wrong.
std::string checkSvg(std::string_view content) {
  if (content.empty()) return "the document is empty";
  if (!content.starts_with("<?xml") && !content.starts_with("<svg")) {
    return "not an SVG document";
  }
  while (!content.empty() && std::string_view(" \t\r\n").find(content.back()) !=
                                 std::string_view::npos) {
    // Only this local view is shortened; the caller's text keeps its trailing white space.
    content.remove_suffix(1);
  }
  if (!content.ends_with("</svg>")) return "it does not end with </svg>";
  return "";
}

// Draws script on data in format, in a private folder in folder, and
// reads the checked chart into content; then calls keep with the chart's
// file while the folder still exists. Returns "" or the reason.
std::string drawIn(
    const std::filesystem::path& folder, const std::string& script,
    const std::string& data, ChartFormat format, std::string& content,
    const std::function<std::string(const std::filesystem::path&)>& keep) {
  // The folder and all files in it are removed on every return, so keep must move or use the chart
  // before drawIn ends.
  const TempFolder work(folder, ".sortbench-chart");
  if (!work.error().empty()) return work.error();
  const std::filesystem::path& workDir = work.path();
  const std::filesystem::path scriptFile = workDir / "chart.gp";
  const std::filesystem::path dataFile = workDir / "chart.dat";
  const bool svg = format == ChartFormat::kSvg;
  const std::filesystem::path chart =
      workDir / (svg ? "chart.svg" : "chart.png");
  std::string error;
  // Each step runs only if the one before it succeeded, and error keeps the first failure.
  if (std::string why = writeNewFile(scriptFile, script); !why.empty()) {
    error = "cannot write the chart's script: " + why;
  } else if (why = writeNewFile(dataFile, data); !why.empty()) {
    error = "cannot write the chart's data: " + why;
  } else if (error = runGnuplot(scriptFile.string(), chart.string(),
                                dataFile.string(),
                                svg ? std::string(kSvgTerminal) : "");
             error.empty()) {
    // The chart is read and checked before keep is called, so a damaged or partial chart never
    // reaches the output.
    if (why = readFile(chart, content, kChartCap); !why.empty()) {
      error = "gnuplot wrote no chart: " + why;
    } else if (why = svg ? checkSvg(content) : checkPng(content);
               !why.empty()) {
      error = "gnuplot did not write a whole chart: " + why;
    } else {
      error = keep(chart);
    }
  }
  // This also covers a failure in keep, so the caller gets either a checked chart or no content at
  // all.
  if (!error.empty()) content.clear();
  return error;
}

}  // namespace

std::optional<ChartFormat> chartFormatOf(const std::filesystem::path& output) {
  std::string extension = output.extension().string();
  // Only ASCII letters are lowered, so "plot.PNG" is accepted whatever the locale.
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (extension == ".png") return ChartFormat::kPng;
  if (extension == ".svg") return ChartFormat::kSvg;
  return std::nullopt;
}

std::string chartNameProblem(std::string_view option,
                             const std::filesystem::path& output) {
  if (chartFormatOf(output)) return "";
  return std::string(option) +
         " takes a chart file ending in .png or .svg, not '" + output.string() +
         "'";
}

std::string drawChart(const std::string& script, const std::string& data,
                      const std::filesystem::path& output) {
  // Checking the target first avoids running gnuplot for a chart that could not be put in place.
  if (std::string problem = targetProblem(output); !problem.empty()) {
    return output.string() + " " + problem;
  }
  // The private folder is made beside the output so that the rename below stays within one file
  // system. A bare file name has no parent, and then the current folder is used.
  const std::filesystem::path folder =
      output.has_parent_path() ? output.parent_path() : ".";
  // An output with some other extension is drawn as PNG; chartNameProblem is what turns such names
  // away.
  const ChartFormat format = chartFormatOf(output).value_or(ChartFormat::kPng);
  std::string content;
  return drawIn(folder, script, data, format, content,
                [&output](const std::filesystem::path& chart) -> std::string {
                  // The rename replaces an existing chart in one step; if it fails, the old one is
                  // left as it was.
                  if (std::rename(chart.c_str(), output.c_str()) != 0) {
                    return "cannot write " + output.string() + ": " +
                           std::strerror(errno);
                  }
                  return "";
                });
}

std::string drawSvg(const std::string& script, const std::string& data,
                    std::string& svg) {
  svg.clear();
  // Nothing has to be kept on disk, because drawIn has already read the document into svg.
  return drawIn(temporaryBase(), script, data, ChartFormat::kSvg, svg,
                [](const std::filesystem::path&) { return std::string(); });
}

int drawChartFor(std::string_view tool, const std::string& script,
                 const std::string& data, const std::filesystem::path& output) {
  const std::string why = drawChart(script, data, output);
  // The interrupt is asked about before why, because an interrupted gnuplot also gives a reason
  // and would otherwise be reported as kFailed.
  if (interrupted()) {
    std::cerr << tool << ": interrupted, no chart drawn\n";
    return kStopped;
  }
  if (why.empty()) return 0;
  std::cerr << tool << ": no chart drawn: " << why << "\n";
  return kFailed;
}

}  // namespace tools
