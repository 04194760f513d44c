/*
 * Reports on stderr how far the runs have come. On a terminal, running redraws one line in place
 * and finished erases it; elsewhere running prints nothing and finished writes a lasting line per
 * run. finished must be called once per run, as its count feeds the estimate.
 */
#include "progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "options.h"

namespace compare {

Progress::Progress(int totalRuns)
    : terminal_(isatty(STDERR_FILENO) == 1), total_(totalRuns) {}

void Progress::running(const std::string& what, double seconds,
                       const std::string& reached) {
  if (!terminal_) return;
  const double elapsed = now();
  // Returns to the first column and erases the old line, so a shorter text leaves no tail.
  std::string line = "\r\033[K" + what;
  if (!reached.empty()) line += ", " + reached;
  char times[96];
  if (done_ > 0) {
    // The mean of the finished runs, times the runs left, less what the current one has used: at
    // 50 s, 10 s into the fifth of 10 runs, (50 - 10) / 4 * 6 - 10 = 50 s. A run longer than the
    // mean can make this negative, hence the max below.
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

// The steady clock keeps a change of the system time out of the estimate.
double Progress::now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                       start_)
      .count();
}

}  // namespace compare
