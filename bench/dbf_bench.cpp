// dbFind on loaded catalogue indexes of a thousand to a million entries: exact and nearest
// look-ups. The tables and indexes are written by a child process, so the peak memory is that
// of the library with the index loaded. The floor is what any such search does: a plain
// halving search with memcmp over the same loaded entries, then one read of the record found.
#include "catalogue/dbf/dbf.h"
#include "tools/fixtures/dbf_writer.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "bench/bench_support.h"

namespace {

const long kSizes[] = {1000, 10000, 100000, 1000000};
const long kNames = 16;  // virtual instruments, each with a sixteenth of the entries
const long kPerDay = 200;

struct Begin {
  std::string name;
  long year, day, msec;
};

Begin BeginOf(long entries, long entry) {
  const long perName = entries / kNames;
  long n = entry / perName, j = entry % perName;
  char name[24];
  std::snprintf(name, sizeof name, "V%02ld", n);
  return {name, 2004 + j / (kPerDay * 365), 1 + (j / kPerDay) % 365, (j % kPerDay) * 432000};
}

std::string StemOf(const std::filesystem::path &dir, long entries) {
  return (dir / ("CAT" + std::to_string(entries))).string();
}

void WriteCatalogue(const std::string &stem, long entries) {
  std::vector<zolk::fixtures::DbfColumn> columns = zolk::fixtures::CatalogueColumns();
  columns.resize(4);  // the key columns
  std::vector<zolk::fixtures::DbfRow> rows;
  rows.reserve(static_cast<size_t>(entries));
  for (long i = 0; i < entries; ++i) {
    Begin b = BeginOf(entries, i);
    char year[24], day[24], msec[24];  // room for a long of any value
    std::snprintf(year, sizeof year, "%04ld", b.year);
    std::snprintf(day, sizeof day, "%ld", b.day);
    std::snprintf(msec, sizeof msec, "%ld", b.msec);
    rows.push_back({b.name, year, day, msec});
  }
  zolk::fixtures::WriteIndexedTable(stem + ".DBF", stem + ".NDX", columns, rows,
                                    {"V_INST", "B_YR", "B_DAY", "B_MSEC"});
}

// Every size's catalogue, written once by a child.
struct Written {
  std::filesystem::path dir;
  Written() {
    char pattern[] = "/tmp/dbf_bench.XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    dir = pattern;
    benchsupport::WriteInChild([this] {
      for (long entries : kSizes) WriteCatalogue(StemOf(dir, entries), entries);
    });
  }
  ~Written() { std::filesystem::remove_all(dir); }
};

Written &TheFiles() {
  static Written written;
  return written;
}

// One size's table and index, opened and loaded in this process.
struct Loaded {
  int dbf = 0, ndx = 0;
  explicit Loaded(long entries) {
    const std::string stem = StemOf(TheFiles().dir, entries);
    if (OpenDbf(&dbf, (stem + ".DBF").c_str(), O_RDONLY) != 1 ||
        OpenNdx(dbf, (stem + ".NDX").c_str(), &ndx) != 1) {
      std::fprintf(stderr, "dbf_bench: cannot open the catalogue: %s\n", dbf_msg());
      std::abort();
    }
  }
  ~Loaded() { CloseDbf(dbf); }
};

std::vector<std::string> Keys(long entries, long msecOffset) {
  std::mt19937 random(42);
  std::uniform_int_distribution<long> pick(0, entries - 1);
  std::vector<std::string> keys;
  for (int i = 0; i < 4096; ++i) {
    Begin b = BeginOf(entries, pick(random));
    keys.push_back(zolk::fixtures::CatalogueKey(b.name, b.year, b.day, b.msec + msecOffset));
  }
  return keys;
}

// The floor: a plain halving search for the same keys over the loaded entries, and the read of
// the record found.
auto SearchFloor(const DbfHandle &table, const NdxHandle &index,
                 const std::vector<std::string> &keys) {
  const size_t count = index.loaded, size = index.entrySize;
  std::vector<unsigned char> record(table.recordLength);
  size_t next = 0;
  return [&table, &index, &keys, count, size, record, next]() mutable {
    const std::string &key = keys[next];
    const size_t compared = std::min(key.size(), index.keyLength);
    size_t low = 0, high = count;
    while (low < high) {
      const size_t middle = (low + high) / 2;
      if (std::memcmp(index.entries.data() + middle * size, key.data(), compared) < 0)
        low = middle + 1;
      else
        high = middle;
    }
    const long number = ItoR(&index, static_cast<long>(std::min(low, count - 1)) + 1);
    const off_t at = off_t(table.headerLength) + off_t(number - 1) * table.recordLength;
    if (pread(table.fd, record.data(), record.size(), at) < 0) std::abort();
    benchmark::DoNotOptimize(record.data());
    next = (next + 1) % keys.size();
  };
}

// Runs dbFind over sample keys; accepted answers are expected and alsoExpected.
void Search(benchmark::State &state, long msecOffset, int expected, int alsoExpected) {
  const long entries = state.range(0);
  TheFiles();
  benchsupport::ResetPeakMemory();
  Loaded catalogue(entries);
  std::vector<std::string> keys = Keys(entries, msecOffset);
  size_t next = 0;
  const auto find = [&] {
    int result = dbFind(catalogue.dbf, catalogue.ndx, keys[next].c_str(), 1);
    if (result != expected && result != alsoExpected)
      state.SkipWithError("unexpected dbFind answer");
    next = (next + 1) % keys.size();
  };
  const NdxHandle &index = *ndxHandle(catalogue.dbf, catalogue.ndx);
  state.counters["index_MiB"] = double(index.entries.size()) / (1024.0 * 1024.0);
  benchsupport::RunWithFloor(state, find,
                             [&] { return SearchFloor(*dbfHandle(catalogue.dbf), index, keys); });
}

void BM_dbFindExact(benchmark::State &state) { Search(state, 0, DBF_FOUND, DBF_FOUND); }

void BM_dbFindNearest(benchmark::State &state) {
  Search(state, 1, DBF_NEAREST_BELOW, DBF_NEAREST_ABOVE);
}

void Sizes(benchmark::internal::Benchmark *benchmark) {
  benchmark->ArgName("entries");
  for (long entries : kSizes) benchmark->Arg(entries);
}

}  // namespace

BENCHMARK(BM_dbFindExact)->Apply(Sizes);
BENCHMARK(BM_dbFindNearest)->Apply(Sizes);
BENCHMARK_MAIN();
