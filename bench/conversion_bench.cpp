// A day's conversion through the program: a source of two sensors of 32 steps with a record
// every ten seconds (8640 records in two files), two items with the quality column, converted
// from 00:00 to 24:00. Reports the wall time of the run and the program's peak resident memory
// (the child's ru_maxrss); items_per_second counts table rows.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

#include "tests/engine_e2e/sources.h"

namespace {

using namespace e2e;

void BM_DayConversion(benchmark::State &state) {
  Installation installation;
  SourceOptions options;
  options.steps = 32;
  installation.Write(RegularSource(options, 8640, 0, 10000, 2));
  const zolk::fixtures::JobFileDesc job =
      Job("ABC", "2004005 00 00 00", 0, "2004005 23 59 59", 86399,
          {zolk::fixtures::JobSensorItem(0), zolk::fixtures::JobSensorItem(1)});
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    const RunResult run = installation.Convert("day.Z2P", job);
    state.counters["run_seconds"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (run.status != 0) state.SkipWithError(run.out.c_str());
  }
  struct rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
  state.SetItemsProcessed(state.iterations() * 2 * 8640);
}

}  // namespace

BENCHMARK(BM_DayConversion)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
