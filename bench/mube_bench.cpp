// MUBE descriptions of 64 sensors and 32 tables of 256 to 4,096 values, each written in both
// formats by a child process: 16-value windows of table values (text through the table
// cache, text read afresh, binary), a scalar answer, and the parse or load of each file. Each
// figure has its floor on the same bytes: a plain copy for the answers, the file read and
// its numbers scanned for the text parse, the file read for the binary load; the parse also
// reports the heap its store keeps against the file's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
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
constexpr int kWindow = 16;
const int kSizes[] = {256, 1024, 4096};  // values per table

zolk::fixtures::MubeDescription Description(int values) {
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
    table.ele_sz = values;
    table.crit_status.assign(kSensors, 0);
    table.crit_offset.assign(kSensors, 0);
    table.format.assign(kSensors, 1);
    table.offset.assign(kSensors, 0);
    for (int v = 0; v < values; ++v) table.values.push_back(t * values + v);
    d.tables.push_back(table);
  }
  zolk::fixtures::MubeSetCounts(&d);
  return d;
}

// The files of every size, written by a child process once.
struct Files {
  std::filesystem::path dir;
  Files() {
    char pattern[] = "/tmp/mube_bench.XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    dir = pattern;
    benchsupport::WriteInChild([this] {
      for (int values : kSizes) {
        zolk::fixtures::MubeDescription d = Description(values);
        zolk::fixtures::WriteMubeTextFile(Text(values), d);
        zolk::fixtures::WriteMubeBinaryFile(Binary(values), d);
      }
    });
  }
  ~Files() { std::filesystem::remove_all(dir); }
  std::string Text(int values) const {
    return (dir / ("B" + std::to_string(values) + "V.v3")).string();
  }
  std::string Binary(int values) const {
    return (dir / ("B" + std::to_string(values) + "I")).string();
  }
};

Files &TheFiles() {
  static Files files;
  return files;
}

// The whole file, read with one read.
std::vector<char> ReadWhole(const std::string &path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) std::abort();
  std::vector<char> bytes(static_cast<size_t>(info.st_size) + 1);
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0 || read(fd, bytes.data(), bytes.size() - 1) != info.st_size) std::abort();
  close(fd);
  bytes.back() = '\0';
  return bytes;
}

// The parse floor: the file read and every number in it scanned.
auto ScanFloor(const std::string &path) {
  return [path] {
    std::vector<char> text = ReadWhole(path);
    long sum = 0;
    for (const char *at = text.data(); *at != '\0';) {
      if (std::isdigit(static_cast<unsigned char>(*at)) || (*at == '-' && std::isdigit(at[1]))) {
        char *end = nullptr;
        sum += std::strtol(at, &end, 10);
        if (*end == '.' || *end == 'e') sum += static_cast<long>(std::strtod(at, &end));
        at = end;
      } else {
        ++at;
      }
    }
    benchmark::DoNotOptimize(sum);
  };
}

// Random (table, start) pairs of windows inside the tables.
std::vector<std::pair<short, int>> Windows(int values) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> table(0, kTables - 1), start(0, values - kWindow);
  std::vector<std::pair<short, int>> windows;
  for (int i = 0; i < 1024; ++i) {
    windows.push_back({static_cast<short>(table(random)), start(random)});
  }
  return windows;
}

// The floor of a window: the same values copied out of a plain array of every table.
auto WindowFloor(int values, int length) {
  std::vector<int32_t> tables(static_cast<size_t>(kTables * values));
  for (size_t i = 0; i < tables.size(); ++i) tables[i] = static_cast<int32_t>(i);
  std::vector<std::pair<short, int>> windows = Windows(values);
  std::vector<int32_t> out(static_cast<size_t>(length));
  size_t next = 0;
  return [tables, windows, out, next, values, length]() mutable {
    const auto &[table, start] = windows[next];
    const int from = length == values ? 0 : start;
    std::memcpy(out.data(), &tables[static_cast<size_t>(table * values + from)],
                out.size() * sizeof(int32_t));
    benchmark::DoNotOptimize(out.data());
    next = (next + 1) % windows.size();
  };
}

DescStore *Parse(int values) {
  DescStore *store = nullptr;
  if (ParseMUBE(&store, TheFiles().Text(values).c_str()) != 1) std::abort();
  return store;
}

int ValuesOf(const benchmark::State &state) { return static_cast<int>(state.range(0)); }

void BM_TextTableWindowCached(benchmark::State &state) {
  const int values = ValuesOf(state);
  DescStore *store = Parse(values);
  std::vector<std::pair<short, int>> windows = Windows(values);
  int32_t out[kWindow];
  size_t next = 0;
  benchsupport::ResetPeakMemory();
  benchsupport::RunWithFloor(
      state,
      [&] {
        const auto &[table, start] = windows[next];
        if (ReadNewMUBE(store, out, MUBE_TBL, table, start, kWindow) != 1) {
          state.SkipWithError("window not answered");
        }
        benchmark::DoNotOptimize(out);
        next = (next + 1) % windows.size();
      },
      [values] { return WindowFloor(values, kWindow); });
  mube_table_cache.RemoveStore(store);
  DeleteMUBEMap(store);
}

// What every window would cost without the cache: the table's values looked up afresh.
void BM_TextTableValuesAfresh(benchmark::State &state) {
  const int values = ValuesOf(state);
  DescStore *store = Parse(values);
  std::vector<std::pair<short, int>> windows = Windows(values);
  std::vector<int32_t> out(static_cast<size_t>(values));
  size_t next = 0;
  benchsupport::ResetPeakMemory();
  benchsupport::RunWithFloor(
      state,
      [&] {
        if (GetFromNewMUBE(store, out.data(), MUBE_TBL, windows[next].first, values) != 1) {
          state.SkipWithError("values not answered");
        }
        benchmark::DoNotOptimize(out.data());
        next = (next + 1) % windows.size();
      },
      [values] { return WindowFloor(values, values); });
  DeleteMUBEMap(store);
}

void BM_BinaryTableWindow(benchmark::State &state) {
  const int values = ValuesOf(state);
  OldMubeStruct image;
  if (ParseOldMUBE(&image, TheFiles().Binary(values).c_str()) != 1) std::abort();
  std::vector<std::pair<short, int>> windows = Windows(values);
  int32_t out[kWindow];
  size_t next = 0;
  benchsupport::ResetPeakMemory();
  benchsupport::RunWithFloor(
      state,
      [&] {
        const auto &[table, start] = windows[next];
        if (ReadOldMUBE(&image, 0, out, MUBE_TBL, table, start, kWindow) != 1) {
          state.SkipWithError("window not answered");
        }
        benchmark::DoNotOptimize(out);
        next = (next + 1) % windows.size();
      },
      [values] { return WindowFloor(values, kWindow); });
}

// A scalar answer; its floor is a plain ordered-map look-up of the same key.
void BM_TextScalar(benchmark::State &state) {
  const int values = ValuesOf(state);
  DescStore *store = Parse(values);
  int16_t sensors = 0;
  std::map<std::string, int16_t> plain = {{"MUBE.mission", 0}, {"MUBE.n_sensors", kSensors}};
  benchsupport::ResetPeakMemory();
  benchsupport::RunWithFloor(
      state,
      [&] {
        ReadNewMUBE(store, &sensors, MUBE_N_SENSORS, 0, 0, 1);
        benchmark::DoNotOptimize(sensors);
      },
      [&] {
        return [&] {
          sensors = plain.find("MUBE.n_sensors")->second;
          benchmark::DoNotOptimize(sensors);
        };
      });
  DeleteMUBEMap(store);
}

// The parse of the text file; file_MiB is its size and store_MiB the heap its store keeps.
void BM_ParseText(benchmark::State &state) {
  const int values = ValuesOf(state);
  const std::string path = TheFiles().Text(values);
  benchsupport::ResetPeakMemory();
  benchsupport::RunWithFloor(
      state,
      [&] {
        DescStore *store = nullptr;
        if (ParseMUBE(&store, path.c_str()) != 1) state.SkipWithError("parse failed");
        DeleteMUBEMap(store);
      },
      [&] { return ScanFloor(path); });
  const double before = benchsupport::HeapMiB();
  DescStore *store = Parse(values);
  state.counters["store_MiB"] = benchsupport::HeapMiB() - before;
  DeleteMUBEMap(store);
  state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
}

void BM_LoadBinary(benchmark::State &state) {
  const int values = ValuesOf(state);
  const std::string path = TheFiles().Binary(values);
  benchsupport::ResetPeakMemory();
  benchsupport::RunWithFloor(
      state,
      [&] {
        OldMubeStruct image;
        if (ParseOldMUBE(&image, path.c_str()) != 1) state.SkipWithError("load failed");
      },
      [&] {
        return [&] {
          std::vector<char> bytes = ReadWhole(path);
          benchmark::DoNotOptimize(bytes.data());
        };
      });
}

void Sizes(benchmark::internal::Benchmark *benchmark) {
  benchmark->ArgName("values");
  for (int values : kSizes) benchmark->Arg(values);
}

BENCHMARK(BM_TextTableWindowCached)->Apply(Sizes);
BENCHMARK(BM_TextTableValuesAfresh)->Apply(Sizes);
BENCHMARK(BM_BinaryTableWindow)->Apply(Sizes);
BENCHMARK(BM_TextScalar)->Apply(Sizes);
BENCHMARK(BM_ParseText)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinary)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
