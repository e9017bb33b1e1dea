// MUBE description answers over a description of 64 sensors and 32 tables of 4,096 values,
// written once in both formats: 16-value windows of table values (text through the table
// cache, text read afresh, binary), a scalar answer, and the parse or load of each file. The
// peak memory reported is ru_maxrss of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "desc/desc_store.h"
#include "desc/mube/mube_binary.h"
#include "desc/mube/mube_cache.h"
#include "desc/mube/mube_codes.h"
#include "desc/mube/mube_text.h"
#include "tools/fixtures/mube_binary_writer.h"
#include "tools/fixtures/mube_text_writer.h"

namespace {

constexpr int kSensors = 64;
constexpr int kTables = 32;
constexpr int kValues = 4096;
constexpr int kWindow = 16;

zolk::fixtures::MubeDescription Large() {
  zolk::fixtures::MubeDescription d;
  d.mission = "BENCH";
  d.s_year = d.e_year = 2004;
  d.s_day = 1;
  d.e_day = 2;
  for (int s = 0; s < kSensors; ++s) {
    d.sensors.push_back({"SENSOR " + std::to_string(s), 0, 8, 1, s, {}});
  }
  for (int t = 0; t < kTables; ++t) {
    zolk::fixtures::MubeTableDesc table;
    table.ele_sz = kValues;
    table.crit_status.assign(kSensors, 0);
    table.crit_offset.assign(kSensors, 0);
    table.format.assign(kSensors, 1);
    table.offset.assign(kSensors, 0);
    for (int v = 0; v < kValues; ++v) table.values.push_back(t * kValues + v);
    d.tables.push_back(table);
  }
  zolk::fixtures::MubeSetCounts(&d);
  return d;
}

struct Files {
  std::filesystem::path dir;
  std::string text, binary;
  Files() {
    char pattern[] = "/tmp/mube_bench.XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    dir = pattern;
    text = (dir / "BENCHV.v3").string();
    binary = (dir / "BENCHI").string();
    zolk::fixtures::MubeDescription d = Large();
    zolk::fixtures::WriteMubeTextFile(text, d);
    zolk::fixtures::WriteMubeBinaryFile(binary, d);
  }
  ~Files() { std::filesystem::remove_all(dir); }
};

Files &TheFiles() {
  static Files files;
  return files;
}

// Random (table, start) pairs of windows inside the tables.
std::vector<std::pair<short, int>> Windows() {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> table(0, kTables - 1), start(0, kValues - kWindow);
  std::vector<std::pair<short, int>> windows;
  for (int i = 0; i < 1024; ++i) {
    windows.push_back({static_cast<short>(table(random)), start(random)});
  }
  return windows;
}

void PeakMemory(benchmark::State &state) {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_TextTableWindowCached(benchmark::State &state) {
  DescStore *store = nullptr;
  if (ParseMUBE(&store, TheFiles().text.c_str()) != 1) std::abort();
  std::vector<std::pair<short, int>> windows = Windows();
  int32_t out[kWindow];
  size_t next = 0;
  for (auto _ : state) {
    const auto &[table, start] = windows[next];
    if (ReadNewMUBE(store, out, MUBE_TBL, table, start, kWindow) != 1) {
      state.SkipWithError("window not answered");
    }
    benchmark::DoNotOptimize(out);
    next = (next + 1) % windows.size();
  }
  PeakMemory(state);
  mube_table_cache.RemoveStore(store);
  DeleteMUBEMap(store);
}

// What every window would cost without the cache: the table's values looked up afresh.
void BM_TextTableValuesAfresh(benchmark::State &state) {
  DescStore *store = nullptr;
  if (ParseMUBE(&store, TheFiles().text.c_str()) != 1) std::abort();
  std::vector<std::pair<short, int>> windows = Windows();
  std::vector<int32_t> out(kValues);
  size_t next = 0;
  for (auto _ : state) {
    if (GetFromNewMUBE(store, out.data(), MUBE_TBL, windows[next].first, kValues) != 1) {
      state.SkipWithError("values not answered");
    }
    benchmark::DoNotOptimize(out.data());
    next = (next + 1) % windows.size();
  }
  PeakMemory(state);
  DeleteMUBEMap(store);
}

void BM_BinaryTableWindow(benchmark::State &state) {
  OldMubeStruct image;
  if (ParseOldMUBE(&image, TheFiles().binary.c_str()) != 1) std::abort();
  std::vector<std::pair<short, int>> windows = Windows();
  int32_t out[kWindow];
  size_t next = 0;
  for (auto _ : state) {
    const auto &[table, start] = windows[next];
    if (ReadOldMUBE(&image, 0, out, MUBE_TBL, table, start, kWindow) != 1) {
      state.SkipWithError("window not answered");
    }
    benchmark::DoNotOptimize(out);
    next = (next + 1) % windows.size();
  }
  PeakMemory(state);
}

void BM_TextScalar(benchmark::State &state) {
  DescStore *store = nullptr;
  if (ParseMUBE(&store, TheFiles().text.c_str()) != 1) std::abort();
  int16_t sensors = 0;
  for (auto _ : state) {
    ReadNewMUBE(store, &sensors, MUBE_N_SENSORS, 0, 0, 1);
    benchmark::DoNotOptimize(sensors);
  }
  PeakMemory(state);
  DeleteMUBEMap(store);
}

void BM_ParseText(benchmark::State &state) {
  for (auto _ : state) {
    DescStore *store = nullptr;
    if (ParseMUBE(&store, TheFiles().text.c_str()) != 1) state.SkipWithError("parse failed");
    DeleteMUBEMap(store);
  }
  PeakMemory(state);
}

void BM_LoadBinary(benchmark::State &state) {
  for (auto _ : state) {
    OldMubeStruct image;
    if (ParseOldMUBE(&image, TheFiles().binary.c_str()) != 1) state.SkipWithError("load failed");
  }
  PeakMemory(state);
}

BENCHMARK(BM_TextTableWindowCached);
BENCHMARK(BM_TextTableValuesAfresh);
BENCHMARK(BM_BinaryTableWindow);
BENCHMARK(BM_TextScalar);
BENCHMARK(BM_ParseText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinary)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
