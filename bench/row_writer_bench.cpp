// The table's hot path: batches of 64 SENSOR rows of 8 to 128 values (time fields, kind, name,
// unit, "%13.6e" values, quality) written through the engine's row writer to /dev/null, one
// flush a batch as the engine flushes once a pass. Beside it the floor (table_writers.h: the same
// bytes from the plainest writer with the program's own value formatter, checked equal to the
// writer's) and printf writing the same rows.
// Then the value formatters side by side: "%13.6e" of 4,096 floats into a buffer by the
// program's own formatter, std::to_chars (the floor), {fmt}'s format_to when it is installed,
// and snprintf, over three sets of values (spread over +-1e6, the small integers of the
// conversion benchmark, any finite bit pattern); each candidate's text is checked equal to
// printf's first.
// items_per_second counts values; own_us, floor_us, x_floor and peak_MiB as in bench_support.h.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/table_writers.h"
#include "engine/row_writer.h"

#ifdef ZOLK_BENCH_FMT
#include <fmt/format.h>
#endif

namespace {

constexpr int kRows = 64;
const char kText[] = "\"SENSOR\",1,\"Electron flux\",\"counts/s\",";
const benchsupport::TableTime kBegin = {2004, 5, 11250000}, kEnd = {2004, 5, 11251000};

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
  benchsupport::OwnFormatTable table(file);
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
  benchsupport::RunWithFloor(
      state, [&] { batch(out.file, values, perRow); },
      [&] { return [&] { FloorBatch(out.file, values, perRow); }; });
  state.SetItemsProcessed(state.iterations() * kRows * perRow);
}

void BM_RowWriter(benchmark::State &state) { Measure(state, WriterBatch); }
void BM_Printf(benchmark::State &state) { Measure(state, PrintfBatch); }

// The value sets of the formatter candidates.
enum ValueSet { kSpread, kSmallIntegers, kAnyBits };
constexpr int kFormatValues = 4096;

std::vector<float> FormatValues(int set) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> spread(-1e6f, 1e6f);
  std::uniform_int_distribution<uint32_t> bits;
  std::vector<float> values(kFormatValues);
  for (int i = 0; i < kFormatValues; ++i) {
    if (set == kSpread) {
      values[static_cast<size_t>(i)] = spread(random);
    } else if (set == kSmallIntegers) {
      values[static_cast<size_t>(i)] = static_cast<float>(i * 7 % 250);
    } else {
      float value;
      do {
        const uint32_t pattern = bits(random);
        std::memcpy(&value, &pattern, sizeof value);
      } while (!std::isfinite(value));
      values[static_cast<size_t>(i)] = value;
    }
  }
  return values;
}

char *OwnFormat(char *out, float value) { return Z2P_format_e13_6(out, value); }
char *ToCharsFormat(char *out, float value) { return benchsupport::ToCharsValue(out, value); }
char *PrintfFormat(char *out, float value) {
  return out + std::snprintf(out, 16, "%13.6e", static_cast<double>(value));
}
#ifdef ZOLK_BENCH_FMT
char *FmtFormat(char *out, float value) { return fmt::format_to(out, "{:13.6e}", value); }
#endif

// All the values through format into text (16 bytes of room a value); answers the end.
template <typename Format>
char *FormatAll(Format format, const std::vector<float> &values, char *text) {
  for (float value : values) text = format(text, value);
  return text;
}

// A formatter over a value set against std::to_chars; fails when its text differs from
// printf's.
template <typename Format>
void MeasureFormat(benchmark::State &state, Format format) {
  const std::vector<float> values = FormatValues(static_cast<int>(state.range(0)));
  std::vector<char> text(values.size() * 16), expected(values.size() * 16);
  const char *end = FormatAll(format, values, text.data());
  const char *expectedEnd = FormatAll(PrintfFormat, values, expected.data());
  if (end - text.data() != expectedEnd - expected.data() ||
      std::memcmp(text.data(), expected.data(), static_cast<size_t>(end - text.data())) != 0) {
    state.SkipWithError("the text differs from printf's");
    return;
  }
  benchsupport::ResetPeakMemory();
  benchsupport::RunWithFloor(
      state, [&] { benchmark::DoNotOptimize(FormatAll(format, values, text.data())); },
      [&] {
        return [&] { benchmark::DoNotOptimize(FormatAll(ToCharsFormat, values, text.data())); };
      });
  state.counters["ns_per_value"] = state.counters["own_us"] * 1e3 / kFormatValues;
  state.SetItemsProcessed(state.iterations() * kFormatValues);
}

void BM_FormatOwn(benchmark::State &state) { MeasureFormat(state, OwnFormat); }
void BM_FormatToChars(benchmark::State &state) { MeasureFormat(state, ToCharsFormat); }
void BM_FormatPrintf(benchmark::State &state) { MeasureFormat(state, PrintfFormat); }
#ifdef ZOLK_BENCH_FMT
void BM_FormatFmt(benchmark::State &state) { MeasureFormat(state, FmtFormat); }
#endif

}  // namespace

BENCHMARK(BM_RowWriter)->ArgName("values")->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_Printf)->ArgName("values")->Arg(8)->Arg(32)->Arg(128);
// Value sets: 0 spread over +-1e6, 1 small integers, 2 any finite bit pattern.
BENCHMARK(BM_FormatOwn)->ArgName("set")->DenseRange(kSpread, kAnyBits);
BENCHMARK(BM_FormatToChars)->ArgName("set")->DenseRange(kSpread, kAnyBits);
#ifdef ZOLK_BENCH_FMT
BENCHMARK(BM_FormatFmt)->ArgName("set")->DenseRange(kSpread, kAnyBits);
#endif
BENCHMARK(BM_FormatPrintf)->ArgName("set")->DenseRange(kSpread, kAnyBits);
BENCHMARK_MAIN();
