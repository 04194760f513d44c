// Progress of a comparison on standard error: on a terminal one line
// rewritten in place, otherwise a line per finished run.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace compare {

class Progress {
 public:
  explicit Progress(int totalRuns);

  // The run what is going on: seconds so far, and the size it has
  // reached ("N = 64", or "").
  void running(const std::string& what, double seconds,
               const std::string& reached);
  // The run what took seconds.
  void finished(const std::string& what, double seconds);
  void clear() const;
  // The runs in all, when they are known better than at the start.
  void setTotal(int totalRuns) { total_ = totalRuns; }
  int total() const { return total_; }

 private:
  double now() const;

  bool terminal_;
  int total_;
  int done_ = 0;
  std::chrono::steady_clock::time_point start_ =
      std::chrono::steady_clock::now();
};

}  // namespace compare
