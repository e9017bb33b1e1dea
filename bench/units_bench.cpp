// convert_to_units of one sweep of 8-bit raw values, 8 to 128 steps long: through a 256-entry
// look-up table, through a cubic polynomial, and through a look-up combined with a second
// table in a buffer. items_per_second counts converted values. Each figure has its floor: a
// plain loop doing the same arithmetic on the same values.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_support.h"
#include "tests/zolk_reader/reader_records.h"

namespace {

const int kSteps[] = {8, 32, 128};
const float kPolynomial[] = {1.5f, 0.25f, -0.001f, 2e-6f};

std::vector<float> LookUpTable() {
  std::vector<float> table(256);
  for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = 0.5f * i + 1;
  return table;
}

std::vector<uint32_t> RawValues(int steps) {
  std::vector<uint32_t> data(static_cast<size_t>(steps));
  for (int i = 0; i < steps; ++i) data[static_cast<size_t>(i)] = (i * 37) & 0xFF;
  return data;
}

// One source whose sensor 0 has tables 0 (look-up over the raw value) and 1 (polynomial).
struct Sweep {
  reader_fixture::ReaderRecords records;
  ZOX_DATA *zd;

  explicit Sweep(int steps) {
    records.set_sweep(static_cast<int16_t>(steps), 3);
    records.set_sensors({0}, {8});
    records.set_tables({0, 0}, {0, 0});
    records.add_combination(
        {{LookUpTable(), 1, 0},
         {{kPolynomial[0], kPolynomial[1], kPolynomial[2], kPolynomial[3]}, 0, 0}},
        {0});
    zd = records.new_read();
    reader_fixture::set_data(zd, RawValues(steps));
  }
};

// The plain loops of each conversion.
enum Kind { LOOK_UP, POLYNOMIAL, LOOK_UP_THROUGH_BUFFER };

auto Floor(Kind kind, int steps) {
  const std::vector<float> table = LookUpTable();
  const std::vector<uint32_t> raw = RawValues(steps);
  std::vector<float> out(raw.size()), buffer(raw.size());
  const auto polynomial = [](float x) {
    return kPolynomial[0] + x * (kPolynomial[1] + x * (kPolynomial[2] + x * kPolynomial[3]));
  };
  return [=]() mutable {
    for (size_t i = 0; i < raw.size(); ++i) {
      switch (kind) {
        case LOOK_UP:
          out[i] = table[raw[i]];
          break;
        case POLYNOMIAL:
          out[i] = polynomial(static_cast<float>(raw[i]));
          break;
        default:
          buffer[i] = polynomial(static_cast<float>(raw[i]));
          out[i] = table[raw[i]] + buffer[i];
          break;
      }
    }
    benchmark::DoNotOptimize(out.data());
  };
}

void Convert(benchmark::State &state, Kind kind, std::vector<int8_t> tables,
             std::vector<int32_t> codes) {
  const int steps = static_cast<int>(state.range(0));
  benchsupport::ResetPeakMemory();
  Sweep sweep(steps);
  std::vector<float> out(static_cast<size_t>(steps));
  benchsupport::RunWithFloor(
      state,
      [&] {
        const int status = convert_to_units(
            sweep.records.key(), sweep.records.exten(), sweep.records.version(), sweep.zd, 0, 1, 0,
            static_cast<uint8_t>(tables.size()), tables.data(), codes.data(), out.data(), 0, 0);
        if (status != ZOLK_SUCCESS) state.SkipWithError("convert_to_units failed");
        benchmark::DoNotOptimize(out.data());
      },
      [=] { return Floor(kind, steps); });
  state.SetItemsProcessed(state.iterations() * steps);
}

void BM_LookUpTable(benchmark::State &state) { Convert(state, LOOK_UP, {0}, {0}); }
void BM_Polynomial(benchmark::State &state) { Convert(state, POLYNOMIAL, {1}, {0}); }
void BM_LookUpThroughBuffer(benchmark::State &state) {
  Convert(state, LOOK_UP_THROUGH_BUFFER, {0, 1, 0}, {0, 1003, 2001});
}

void Sizes(benchmark::internal::Benchmark *benchmark) {
  benchmark->ArgName("steps");
  for (int steps : kSteps) benchmark->Arg(steps);
}

}  // namespace

BENCHMARK(BM_LookUpTable)->Apply(Sizes);
BENCHMARK(BM_Polynomial)->Apply(Sizes);
BENCHMARK(BM_LookUpThroughBuffer)->Apply(Sizes);
BENCHMARK_MAIN();
