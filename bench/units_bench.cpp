// convert_to_units of one 32-step sweep of 8-bit raw values: through a 256-entry look-up
// table, through a cubic polynomial, and through a look-up combined with a second table in a
// buffer. items_per_second counts converted values.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include "tests/zolk_reader/reader_records.h"

namespace {

constexpr int STEPS = 32;

// One source whose sensor 0 has tables 0 (look-up over the raw value) and 1 (polynomial).
struct Sweep {
  reader_fixture::ReaderRecords records;
  ZOX_DATA *zd;

  Sweep() {
    records.set_sweep(STEPS, 3);
    records.set_sensors({0}, {8});
    records.set_tables({0, 0}, {0, 0});
    std::vector<float> table(256);
    for (int i = 0; i < 256; ++i) table[i] = 0.5f * i + 1;
    records.add_combination({{table, 1, 0}, {{1.5f, 0.25f, -0.001f, 2e-6f}, 0, 0}}, {0});
    zd = records.new_read();
    std::vector<uint32_t> data(STEPS);
    for (int i = 0; i < STEPS; ++i) data[i] = (i * 37) & 0xFF;
    reader_fixture::set_data(zd, data);
  }
};

void Convert(benchmark::State &state, std::vector<int8_t> tables, std::vector<int32_t> codes) {
  Sweep sweep;
  std::vector<float> out(STEPS);
  for (auto _ : state) {
    const int status = convert_to_units(
        sweep.records.key(), sweep.records.exten(), sweep.records.version(), sweep.zd, 0, 1, 0,
        static_cast<uint8_t>(tables.size()), tables.data(), codes.data(), out.data(), 0, 0);
    if (status != ZOLK_SUCCESS) state.SkipWithError("convert_to_units failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * STEPS);
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_LookUpTable(benchmark::State &state) { Convert(state, {0}, {0}); }
void BM_Polynomial(benchmark::State &state) { Convert(state, {1}, {0}); }
void BM_LookUpThroughBuffer(benchmark::State &state) { Convert(state, {0, 1, 0}, {0, 1003, 2001}); }

}  // namespace

BENCHMARK(BM_LookUpTable);
BENCHMARK(BM_Polynomial);
BENCHMARK(BM_LookUpThroughBuffer);
BENCHMARK_MAIN();
