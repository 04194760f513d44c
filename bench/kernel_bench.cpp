// Micro-benchmarks of the sort kernel and the sweep's checksum, and the
// timed region of mySort() against two back-to-back clock readings. Prints
// rows of the benchmark table (medians of repeated runs).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "goal.h"
#include "sort_kernel.h"
#include "sweep_data.h"
#include "sweep_format.h"

namespace {

// The row labels below spell this size as 2^20 in fixed text, so they do not follow a change of
// kPasses.
constexpr auto kLargest =
    static_cast<int32_t>(sweep::sizeOfPass(sweep::kPasses - 1));
// Finalize() pairs the repetitions of the two clock benchmarks by index, so both have to use the
// same count.
constexpr int kRepetitions = 10;

// What the harness reports for the empty body: time_span of mySort().
void BM_EmptyBodyTimeSpan(benchmark::State& state) {
  // The values are all ones, so the array is in ascending order whatever the sort body does or
  // leaves undone.
  std::vector<int32_t> a(1024, 1);
  double seconds = 0;
  for (auto _ : state) {
    mySort(a.data(), static_cast<int32_t>(a.size()));
    seconds += time_span;
  }
  // The library divides the sum by the iteration count: 1000 calls that add up to 40 µs give 40
  // ns. The benchmark's own time per iteration would also cover what mySort() does outside its
  // timed region, so the table uses this counter instead.
  state.counters["measured_ns"] =
      benchmark::Counter(seconds * 1e9, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EmptyBodyTimeSpan)->Repetitions(kRepetitions);

// The least any timed region can show: two readings with nothing between.
void BM_BackToBackClock(benchmark::State& state) {
  int64_t nanoseconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto end = std::chrono::steady_clock::now();
    nanoseconds += std::chrono::nanoseconds(end - start).count();
  }
  state.counters["measured_ns"] = benchmark::Counter(
      static_cast<double>(nanoseconds), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BackToBackClock)->Repetitions(kRepetitions);

// The primitives are called out of line here, from another translation
// unit; compiled beside a sort body they inline.
void BM_MyCompare(benchmark::State& state) {
  int32_t x = 1;
  int32_t y = 2;
  for (auto _ : state) {
    // Passing x and y through DoNotOptimize makes the compiler assume that they may have changed,
    // so the comparison cannot be worked out once and reused.
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    benchmark::DoNotOptimize(myCompare(x, y));
  }
}
// With aggregates only, the reporter gets no single repetitions, just the summary runs, of which
// it keeps the median. The two clock benchmarks above leave this off because their repetitions are
// needed one by one.
BENCHMARK(BM_MyCompare)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

void BM_ArrSwap(benchmark::State& state) {
  int32_t arr[2] = {1, 2};
  for (auto _ : state) {
    arrSwap(arr, 0, 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ArrSwap)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

void BM_MyCopy(benchmark::State& state) {
  int32_t arr[2] = {1, 2};
  for (auto _ : state) {
    myCopy(arr, 0, 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MyCopy)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

// The order check over a sorted array walks it whole.
void BM_IsSortedAscending(benchmark::State& state) {
  std::vector<int32_t> a(kLargest);
  for (int32_t i = 0; i < kLargest; ++i) a[static_cast<size_t>(i)] = i + 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(isSortedAscending(a.data(), kLargest));
  }
  // This makes the library derive the items_per_second counter, which Finalize() looks up by name
  // and divides by 1e9 to get elements per nanosecond.
  state.SetItemsProcessed(state.iterations() * kLargest);
}
BENCHMARK(BM_IsSortedAscending)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

void BM_ChecksumLoop(benchmark::State& state) {
  std::vector<int32_t> a(kLargest);
  generateValues(a.data(), kLargest);
  for (auto _ : state) {
    // Letting the pointer escape keeps the compiler from summing the unchanged array once and
    // reusing the result for later iterations.
    benchmark::DoNotOptimize(a.data());
    benchmark::DoNotOptimize(wrappedSum(a.data(), kLargest));
  }
  state.SetItemsProcessed(state.iterations() * kLargest);
}
BENCHMARK(BM_ChecksumLoop)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// Keeps the median of every benchmark and prints the table rows at the end.
class TableReporter : public benchmark::BenchmarkReporter {
 public:
  // Returning true lets the benchmarks go ahead. Nothing is printed here, so the output holds
  // table rows only.
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        // The key is the bare function name, without suffixes such as the repetition count, so
        // that it matches the names Finalize() asks for.
        medians_[run.run_name.function_name] = run;
      }
      const auto measured = run.counters.find("measured_ns");
      if (run.run_type == Run::RT_Iteration && measured != run.counters.end()) {
        repetitions_[run.run_name.function_name].push_back(
            measured->second.value);
      }
    }
  }
  // Prints a row for each measure whose benchmarks ran (a filter may have
  // left some out).
  void Finalize() override {
    // For a benchmark that was filtered out, operator[] adds an empty vector, which the test below
    // skips. Adding the second entry leaves the first reference valid, as std::map does not move
    // its elements.
    const std::vector<double>& empty = repetitions_["BM_EmptyBodyTimeSpan"];
    const std::vector<double>& clock = repetitions_["BM_BackToBackClock"];
    if (!empty.empty() && empty.size() == clock.size()) {
      std::vector<double> ratios;
      for (size_t i = 0; i < empty.size(); ++i) {
        ratios.push_back(empty[i] / clock[i]);
      }
      const bench::Spread ratio = bench::spreadOf(ratios);
      std::printf(
          "| timed region: time_span of mySort() with the empty body (%zu "
          "repetitions) | %.1f ns | %.1f ns (two back-to-back clock "
          "readings) | %s× | ≤ 1.1× | %s |\n",
          empty.size(), tools::median(empty), tools::median(clock),
          bench::spreadText(ratio, "%.3f").c_str(),
          bench::verdict(ratio, 1.1).c_str());
    }
    for (const auto& [name, label] :
         std::vector<std::pair<std::string, std::string>>{
             {"BM_MyCompare", "myCompare, per call"},
             {"BM_ArrSwap", "arrSwap, per call"},
             {"BM_MyCopy", "myCopy, per call"}}) {
      if (const auto ns = nanoseconds(name)) {
        std::printf("| %s | %.2f ns | | | | |\n", label.c_str(), *ns);
      }
    }
    if (const auto rate = counter("BM_IsSortedAscending", "items_per_second")) {
      std::printf(
          "| isSortedAscending, sorted 2^20 array | %.2f elements/ns | "
          "| | | |\n",
          *rate / 1e9);
    }
    if (const auto rate = counter("BM_ChecksumLoop", "items_per_second")) {
      std::printf("| checksum loop, 2^20 values | %.2f elements/ns | | | | |\n",
                  *rate / 1e9);
    }
  }

 private:
  // Gives nothing both when the benchmark did not run and when it has no counter of that name; the
  // caller then leaves its row out.
  std::optional<double> counter(const std::string& name,
                                const std::string& key) const {
    const auto run = medians_.find(name);
    if (run == medians_.end()) return std::nullopt;
    const auto value = run->second.counters.find(key);
    if (value == run->second.counters.end()) return std::nullopt;
    return value->second.value;
  }
  std::optional<double> nanoseconds(const std::string& name) const {
    const auto run = medians_.find(name);
    if (run == medians_.end()) return std::nullopt;
    // The adjusted time is per iteration in the run's own unit, and the multiplier is that unit's
    // count per second: 2.5 µs becomes 2.5 * (1e9 / 1e6) = 2500 ns.
    return run->second.GetAdjustedRealTime() *
           (1e9 / benchmark::GetTimeUnitMultiplier(run->second.time_unit));
  }
  std::map<std::string, Run> medians_;
  std::map<std::string, std::vector<double>> repetitions_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TableReporter table;
  // Passing the reporter replaces the library's console output; the library calls its Finalize()
  // after the last benchmark.
  benchmark::RunSpecifiedBenchmarks(&table);
  benchmark::Shutdown();
  return 0;
}
