// The processor time to free an owner of few and of eight times as many
// components, the best of five repetitions each. Freeing each one finds it
// from the end of its owner's list, where the owner frees from, so eight times
// as many take about eight times as long (twelve where the larger list no
// longer fits the caches, up to about twenty on a machine busy with other work
// that evicts them), not sixty-four as a search from the front would. The
// ratio of the two cancels the machine's speed out; the program fails when it
// reaches 36, halfway between twenty and sixty-four on a log scale.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Component.h"

namespace {

constexpr int kFew = 4000, kMany = 8 * kFew;
constexpr double kRatioBound = 36;

void FreeOwner(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto* owner = new TComponent;
    for (int i = 0; i < count; ++i) new TComponent(owner);
    state.ResumeTiming();
    delete owner;
  }
}

double Best(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

BENCHMARK(FreeOwner)
    ->Arg(kFew)
    ->Arg(kMany)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.1)
    ->Repetitions(5)
    ->ComputeStatistics("best", Best)
    ->ReportAggregatesOnly(true);

// Prints what the console reporter prints, without colours, and keeps the best processor time
// of each count, in the order run.
class BestTimes : public benchmark::ConsoleReporter {
public:
  BestTimes() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "best") Times.push_back(run.GetAdjustedCPUTime());
    ConsoleReporter::ReportRuns(runs);
  }
  std::vector<double> Times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (reporter.Times.size() != 2) {
    std::fprintf(stderr, "free_components: %zu counts measured, not the two compared\n", reporter.Times.size());
    return 1;
  }
  const double ratio = reporter.Times[1] / reporter.Times[0];
  std::printf("freeing %d components took %.1f us, %d took %.1f us: %.1f times as long, the bound %.0f\n", kFew,
              reporter.Times[0], kMany, reporter.Times[1], ratio, kRatioBound);
  return ratio < kRatioBound ? 0 : 1;
}
