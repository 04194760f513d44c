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

  // The run what is going on: seconds so far, and its console output so
  // far, whose last statistics block says the size it has reached.
  void running(const std::string& what, double seconds,
               std::string_view output);
  // The run what took seconds.
  void finished(const std::string& what, double seconds);
  void clear() const;

 private:
  double now() const;

  bool terminal_;
  int total_;
  int done_ = 0;
  std::chrono::steady_clock::time_point start_ =
      std::chrono::steady_clock::now();
};

}  // namespace compare
