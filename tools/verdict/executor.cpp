/*
 * Sends jobs to the child in bounded requests, joins the outcomes in job order and keeps the time.
 * Under the work clock, time is the counted work of the sorts, summed in worked_, which elapsed
 * and timeUp then read. sort does not look at the limit between requests; that is left to its
 * caller.
 */
#include "executor.h"

#include <algorithm>
#include <span>

#include "monotonic_clock.h"

namespace verdict {

// Under the work clock the sizes skipped follow from the counts alone; the
// child's time limit, which reads the real clock, would not.
Executor::Executor(const Settings& settings)
    : timeLimit_(settings.timeLimit),
      workClock_(settings.workClock),
      start_(monotonic_clock::seconds()),
      child_(Launch{settings.workClock > 0 ? 0 : settings.timeLimit,
                    settings.runner, settings.sandbox, settings.limits}) {}

tools::Expected<std::vector<Sorted>, Stopped> Executor::sort(
    const std::vector<Job>& jobs, bool draw) {
  std::vector<Sorted> all;
  for (size_t first = 0; first < jobs.size();) {
    std::vector<std::span<const int32_t>> batch;
    size_t values = 0;
    size_t next = first;
    // The first job is taken whatever its size, or one above kRequestValues would never be sent
    // and the loop would not advance.
    while (next < jobs.size() &&
           (batch.empty() ||
            values + jobs[next].values.size() <= kRequestValues)) {
      batch.emplace_back(jobs[next].values);
      values += jobs[next].values.size();
      ++next;
    }
    auto sorted = child_.sort(batch, draw);
    if (!sorted) {
      return tools::Unexpected{
          Stopped{sorted.error(),
                  first + std::min(sorted.error().index, batch.size() - 1)}};
    }
    for (Sorted& s : *sorted) {
      if (workClock_ > 0) {
        s.seconds = workClock_ *
                    static_cast<double>(s.tallies.compares + s.tallies.swaps +
                                        s.tallies.copies);
        worked_ += s.seconds;
      }
      all.push_back(std::move(s));
    }
    first = next;
  }
  return all;
}

tools::Expected<AdversaryRun, ChildEnd> Executor::adversary(
    std::span<const int32_t> start) {
  return child_.adversary(start);
}

std::optional<ChildEnd> Executor::finish() { return child_.finish(); }

double Executor::elapsed() const {
  if (workClock_ > 0) return worked_;
  return monotonic_clock::seconds() - start_;
}

bool Executor::timeUp() const {
  // A limit of 0 or less never runs out.
  return timeLimit_ > 0 && elapsed() >= timeLimit_;
}

}  // namespace verdict
