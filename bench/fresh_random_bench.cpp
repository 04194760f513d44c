// The fresh-random reference of a timing twin at small sizes: the same
// compiled sort (linked from the twin's kernel), timed by Google Benchmark
// on consecutive stretches of N values of a pool of 2^22 values drawn
// uniformly from 1..N (the twin's distribution), so that no input comes
// back before 2^22 / N sorts and no cycle is short enough for a branch
// predictor to learn. The copies are refilled with the timing paused.
// Prints "N = <N>: <nanoseconds per sort>", the median over the
// repetitions (--benchmark_repetitions), for each size asked for (default
// 2, 4 and 8).
//
//   fresh_random_<example> [N...] [--benchmark_repetitions=R]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "sort_kernel.h"
#include "splitmix.h"

namespace {

// The pool that the inputs are cut from, in values.
constexpr int64_t kPoolValues = int64_t{1} << 22;
// Copies made ahead, about this many values: refilling them is the only
// work outside the sorts, and it happens with the timing paused.
constexpr int64_t kCopiedValues = int64_t{1} << 16;

void BM_Sort(benchmark::State& state) {
  const int64_t N = state.range(0);
  splitmix::Generator random(static_cast<uint64_t>(N));
  std::vector<int32_t> pool(static_cast<size_t>(kPoolValues));
  for (int32_t& v : pool) {
    v = static_cast<int32_t>(random.next() % static_cast<uint64_t>(N)) + 1;
  }
  const int64_t copies = std::max<int64_t>(1, kCopiedValues / N);
  std::vector<int32_t> work(static_cast<size_t>(copies * N));
  int64_t used = copies;
  int64_t from = 0;
  for (auto _ : state) {
    if (used == copies) {
      state.PauseTiming();
      for (int64_t i = 0; i < copies; ++i) {
        if (from + N > kPoolValues) from = 0;
        std::copy_n(pool.begin() + from, N, work.begin() + i * N);
        from += N;
      }
      used = 0;
      state.ResumeTiming();
    }
    sortBody(work.data() + used * N, static_cast<int32_t>(N));
    ++used;
    benchmark::ClobberMemory();
  }
}

// Keeps the time per iteration of each repetition of each size, and says
// their median: a repetition that another process cut into is left out,
// as a twin's median of samples leaves it.
class Reporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.run_name.str();
      const long N =
          std::strtol(name.c_str() + name.find('/') + 1, nullptr, 10);
      nanoseconds_[N].push_back(
          run.GetAdjustedRealTime() *
          (1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit)));
    }
  }
  void Finalize() override {
    for (auto& [N, ns] : nanoseconds_) {
      std::sort(ns.begin(), ns.end());
      const size_t k = ns.size() / 2;
      const double median =
          ns.size() % 2 == 1 ? ns[k] : (ns[k - 1] + ns[k]) / 2;
      std::printf("N = %ld: %.17g\n", N, median);
    }
  }

 private:
  std::map<long, std::vector<double>> nanoseconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i)
    sizes.push_back(std::strtol(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {2, 4, 8};
  auto* registered = benchmark::RegisterBenchmark("sort", BM_Sort);
  for (const long N : sizes) registered->Arg(N);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
