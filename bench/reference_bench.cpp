// The reference micro-benchmark of a timing twin: the same compiled sort
// (linked from the twin's kernel), timed by Google Benchmark on the same
// sequence of inputs as the twin's from one seed (each one not sorted
// before, as far as N allows, then drawn among those), warm, with the inputs
// made outside the timing. Prints "N = <N>: <nanoseconds per sort>" for each
// size asked for (default 2, 8 and 64).
//
//   reference_<example> [N...]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "measure.h"
#include "sort_kernel.h"

namespace {

// Copies made ahead, about this many values: refilling them is the only
// work outside the sorts, and it happens with the timing paused.
constexpr int64_t kCopiedValues = int64_t{1} << 16;
// The seed of the inputs, one for every run, as a comparison gives its
// twins one.
constexpr uint64_t kSeed = 1;

void BM_Sort(benchmark::State& state) {
  const int64_t N = state.range(0);
  timing::Inputs inputs(inputs::Pattern::kRandom, N, kSeed);
  const int64_t copies = std::max<int64_t>(1, kCopiedValues / N);
  std::vector<int32_t> work(static_cast<size_t>(copies * N));
  int64_t used = copies;
  for (auto _ : state) {
    if (used == copies) {
      state.PauseTiming();
      for (int64_t i = 0; i < copies; ++i) inputs.next(work.data() + i * N);
      used = 0;
      state.ResumeTiming();
    }
    sortBody(work.data() + used * N, static_cast<int32_t>(N));
    ++used;
    benchmark::ClobberMemory();
  }
}

// Keeps the time per iteration of each size.
class Reporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.run_name.str();
      const long N =
          std::strtol(name.c_str() + name.find('/') + 1, nullptr, 10);
      nanoseconds_[N] = run.GetAdjustedRealTime() *
                        (1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit));
    }
  }
  void Finalize() override {
    for (const auto& [N, ns] : nanoseconds_) {
      std::printf("N = %ld: %.17g\n", N, ns);
    }
  }

 private:
  std::map<long, double> nanoseconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i)
    sizes.push_back(std::strtol(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {2, 8, 64};
  auto* registered = benchmark::RegisterBenchmark("sort", BM_Sort);
  for (const long N : sizes) registered->Arg(N);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
