#include "progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "options.h"
#include "sweep_format.h"

namespace compare {

namespace {

// The size that a console report so far has reached: its last block's N.
std::string sizeReached(std::string_view output) {
  const size_t at = output.rfind(sweep::kSizeLabel);
  if (at == std::string_view::npos) return "";
  const size_t start = at + sweep::kSizeLabel.size() - 4;  // from "N = "
  const size_t end = output.find('\n', at);
  return std::string(
      output.substr(start, end == std::string_view::npos ? end : end - start));
}

}  // namespace

Progress::Progress(int totalRuns)
    : terminal_(isatty(STDERR_FILENO) == 1), total_(totalRuns) {}

void Progress::running(const std::string& what, double seconds,
                       std::string_view output) {
  if (!terminal_) return;
  const double elapsed = now();
  std::string line = "\r\033[K" + what;
  const std::string size = sizeReached(output);
  if (!size.empty()) line += ", " + size;
  char times[96];
  if (done_ > 0) {
    const double left =
        (elapsed - seconds) / done_ * (total_ - done_) - seconds;
    std::snprintf(times, sizeof times, ", %.0f s elapsed, about %.0f s left",
                  elapsed, std::max(0.0, left));
  } else {
    std::snprintf(times, sizeof times, ", %.0f s elapsed", elapsed);
  }
  std::cerr << line << times << std::flush;
}

void Progress::finished(const std::string& what, double seconds) {
  ++done_;
  if (terminal_) {
    std::cerr << "\r\033[K" << std::flush;
    return;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  std::cerr << kTool << ": " << what << ": " << text << "\n";
}

void Progress::clear() const {
  if (terminal_) std::cerr << "\r\033[K" << std::flush;
}

double Progress::now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                       start_)
      .count();
}

}  // namespace compare
