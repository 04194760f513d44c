// The one part of the verdict that talks to the body's child process: it
// sends the jobs in requests of a bounded size, gives each sort its time
// (the real clock's or the work clock's), and says how far the time limit
// is.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "adversary.h"
#include "expected.h"
#include "plan.h"
#include "run.h"
#include "supervisor.h"
#include "watched.h"

namespace verdict {

// A request to the child holds about this many values at the most.
inline constexpr size_t kRequestValues = size_t{1} << 20;

// How the child ended, and at which of the jobs it was sent.
struct Stopped {
  ChildEnd end;
  size_t job = 0;
};

class Executor {
 public:
  // Starts the child under the settings' time limit and clock.
  explicit Executor(const Settings& settings);

  // Sorts the jobs in the child, as many at once as a request holds; with
  // draw, the child says what rand() drew after each sort. The outcomes,
  // or how and at which job the child ended.
  tools::Expected<std::vector<Sorted>, Stopped> sort(
      const std::vector<Job>& jobs, bool draw = false);

  // Runs the body against the adversary on start, its values distinct.
  tools::Expected<AdversaryRun, ChildEnd> adversary(
      std::span<const int32_t> start);

  // Tells the child to end; how it ended when not with status 0.
  std::optional<ChildEnd> finish();

  // Whether the body declares itself a reference.
  bool reference() const { return child_.reference(); }
  bool nonComparison() const { return child_.nonComparison(); }

  // How the body's program ended before its first sort, if it did.
  const std::optional<ChildEnd>& startEnd() const { return child_.startEnd(); }

  // The seconds since the start, by the settings' clock.
  double elapsed() const;

  // Whether the time limit has passed: nothing more is sent to the body.
  bool timeUp() const;

 private:
  double timeLimit_;
  double workClock_;
  double start_;  // the monotonic clock as the verdict started, in seconds
  Supervisor child_;
  double worked_ = 0;  // the seconds of the sorts by the work clock
};

}  // namespace verdict
