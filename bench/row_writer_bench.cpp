// The table's hot path: rows of 32 values written through the engine's row writer (time fields,
// kind, name, unit, "%13.6e" values, quality) to /dev/null, next to two references in the same
// program: the floor (std::to_chars of the same values into one buffer, one fwrite per row) and
// printf's "%13.6e" per value. items_per_second counts values.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/row_writer.h"

namespace {

constexpr int kValues = 32;

std::vector<float> Values() {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> value(-1e6f, 1e6f);
  std::vector<float> values(kValues * 64);
  for (float &v : values) v = value(random);
  return values;
}

struct DevNull {
  FILE *file = std::fopen("/dev/null", "w");
  ~DevNull() { std::fclose(file); }
};

void BM_RowWriter(benchmark::State &state) {
  const std::vector<float> values = Values();
  DevNull out;
  size_t row = 0;
  for (auto _ : state) {
    RowWriter writer(out.file);
    const float *v = &values[(row++ % 64) * kValues];
    writer.TimeField(2004, 5, 11250, 0);
    writer.TimeField(2004, 5, 11251, 0);
    writer.Text("\"SENSOR\",1,\"Electron flux\",\"counts/s\",");
    for (int i = 0; i + 1 < kValues; ++i) {
      writer.Value(v[i]);
      writer.Char(',');
    }
    writer.Value(v[kValues - 1]);
    writer.Char(',');
    writer.Number(0.0f);
    writer.Text("\r\n", 2);
    writer.Flush();
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_Floor(benchmark::State &state) {
  const std::vector<float> values = Values();
  DevNull out;
  char buffer[kValues * 16];
  size_t row = 0;
  for (auto _ : state) {
    const float *v = &values[(row++ % 64) * kValues];
    char *at = buffer;
    for (int i = 0; i < kValues; ++i) {
      at = std::to_chars(at, buffer + sizeof buffer, v[i], std::chars_format::scientific, 6).ptr;
      *at++ = ',';
    }
    std::fwrite(buffer, 1, static_cast<size_t>(at - buffer), out.file);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_Printf(benchmark::State &state) {
  const std::vector<float> values = Values();
  DevNull out;
  size_t row = 0;
  for (auto _ : state) {
    const float *v = &values[(row++ % 64) * kValues];
    for (int i = 0; i < kValues; ++i) std::fprintf(out.file, "%13.6e,", v[i]);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}

}  // namespace

BENCHMARK(BM_RowWriter);
BENCHMARK(BM_Floor);
BENCHMARK(BM_Printf);
BENCHMARK_MAIN();
