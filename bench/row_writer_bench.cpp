// The table's hot path: batches of 64 SENSOR rows of 8 to 128 values (time fields, kind, name,
// unit, "%13.6e" values, quality) written through the engine's row writer to /dev/null, one
// flush a batch as the engine flushes once a pass. Beside it the floor (table_floor.h: the same
// bytes with std::to_chars, checked equal to the writer's) and printf writing the same rows.
// items_per_second counts values; floor_us, x_floor and peak_MiB as in bench_support.h.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/table_floor.h"
#include "engine/row_writer.h"

namespace {

constexpr int kRows = 64;
const char kText[] = "\"SENSOR\",1,\"Electron flux\",\"counts/s\",";
const benchsupport::FloorTime kBegin = {2004, 5, 11250000}, kEnd = {2004, 5, 11251000};

std::vector<float> RandomValues(int perRow) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> value(-1e6f, 1e6f);
  std::vector<float> values(static_cast<size_t>(kRows * perRow));
  for (float &v : values) v = value(random);
  return values;
}

struct DevNull {
  FILE *file = std::fopen("/dev/null", "w");
  ~DevNull() { std::fclose(file); }
};

// One batch through the row writer.
void WriterBatch(FILE *file, const std::vector<float> &values, int perRow) {
  RowWriter out(file);
  for (int r = 0; r < kRows; ++r) {
    out.TimeField(kBegin.year, kBegin.day, kBegin.msec / 1000, kBegin.msec % 1000 * 1000000);
    out.TimeField(kEnd.year, kEnd.day, kEnd.msec / 1000, kEnd.msec % 1000 * 1000000);
    out.Text(kText, sizeof kText - 1);
    out.Values(&values[static_cast<size_t>(r * perRow)], perRow);
    out.Char(',');
    out.Number(static_cast<float>(r % 2));
    out.Text("\r\n", 2);
  }
  out.Flush();
}

// One batch through the floor.
void FloorBatch(FILE *file, const std::vector<float> &values, int perRow) {
  benchsupport::FloorTable table(file);
  for (int r = 0; r < kRows; ++r) {
    const float quality = static_cast<float>(r % 2);
    table.Row(kBegin, kEnd, kText, &values[static_cast<size_t>(r * perRow)], perRow, &quality);
  }
}

// One batch through printf.
void PrintfBatch(FILE *file, const std::vector<float> &values, int perRow) {
  for (int r = 0; r < kRows; ++r) {
    std::fprintf(file, "2004-005T03:07:30.000,2004-005T03:07:31.000,%s", kText);
    for (int i = 0; i < perRow; ++i)
      std::fprintf(file, i > 0 ? ",%13.6e" : "%13.6e", values[static_cast<size_t>(r * perRow + i)]);
    std::fprintf(file, ",%13.6e\r\n", static_cast<double>(r % 2));
  }
}

// The bytes a batch writes.
template <typename Batch>
std::string BatchBytes(Batch batch, const std::vector<float> &values, int perRow) {
  char *text = nullptr;
  size_t size = 0;
  FILE *file = open_memstream(&text, &size);
  batch(file, values, perRow);
  std::fclose(file);
  std::string bytes(text, size);
  std::free(text);
  return bytes;
}

// Runs batch against the floor; fails when they write different bytes.
template <typename Batch>
void Measure(benchmark::State &state, Batch batch) {
  const int perRow = static_cast<int>(state.range(0));
  const std::vector<float> values = RandomValues(perRow);
  if (BatchBytes(batch, values, perRow) != BatchBytes(FloorBatch, values, perRow)) {
    state.SkipWithError("the rows differ from the floor's");
    return;
  }
  DevNull out;
  benchsupport::ResetPeakMemory();
  benchsupport::LoopTimer timer;
  for (auto _ : state) batch(out.file, values, perRow);
  const double own = timer.PerIteration(state);
  benchsupport::ReportPeakMemory(state);
  benchsupport::ReportFloor(
      state, own, benchsupport::FloorSeconds([&] { FloorBatch(out.file, values, perRow); }));
  state.SetItemsProcessed(state.iterations() * kRows * perRow);
}

void BM_RowWriter(benchmark::State &state) { Measure(state, WriterBatch); }
void BM_Printf(benchmark::State &state) { Measure(state, PrintfBatch); }

}  // namespace

BENCHMARK(BM_RowWriter)->ArgName("values")->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_Printf)->ArgName("values")->Arg(8)->Arg(32)->Arg(128);
BENCHMARK_MAIN();
