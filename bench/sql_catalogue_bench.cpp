// Time of one SQLite catalogue look-up (dbZOLKGetFile) over sources of a thousand to a million
// entries, in entry tables with their key (data_key and the begin) and without one, and of the
// look-up's statement searching every row of the source as it did before its search was bounded
// on the key (between_times testing the rows in key order until one covers the span); of the
// first look-up of a source after the catalogue opens; and of the name look-up with and without
// its one-key memory; with the peak memory of each. The floor of a look-up is SQLite's own
// reading of the key: one prepared statement finding the latest begin at or before the span's,
// on the same file. The catalogue is written by a child process.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/catalogue_entries.h"
#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/scratch_dir.h"
#include "tools/fixtures/sql_catalogue_writer.h"

namespace {

using namespace benchcatalogue;

// The key of the source of count entries (BENCH/M/E/I/V<count>) in the hierarchy table.
DataKey KeyOf(int count) {
  for (size_t i = 0; i < std::size(kSizes); ++i) {
    if (kSizes[i] == count) return static_cast<DataKey>(5001 + i);
  }
  std::abort();
}

std::string SourceOf(int count) { return "V" + std::to_string(count); }

// The catalogue files: the entry tables with their key, and without (rows in time order).
const char kKeyed[] = "zolk";
const char kKeyless[] = "keyless";

std::string CatalogueFile(const std::string &root, const char *name) {
  return root + "/data/" + name + ".db3";
}

void WriteCatalogue(const std::string &root) {
  using namespace zolk::fixtures;
  Installation installation;
  installation.writeOrmakCfg = false;
  HierarchyNode instrument{"I", {}};
  for (int count : kSizes) instrument.children.push_back({SourceOf(count), {}});
  installation.projects = {{"BENCH", {{"M", {{"E", {instrument}}}}}}};
  installation.db.items = {{"PostTimePath", {root + "/post"}}};
  installation.db.levels = {{"BENCH", {}}};
  WriteInstallation(root, installation);

  SqlCatalogue catalogue;
  for (int count : kSizes) {
    catalogue.hierarchy.push_back({KeyOf(count), "BENCH", "M", "E", "I", SourceOf(count)});
    std::vector<CatalogueEntry> entries = HourlyEntries("", KeyOf(count), count);
    catalogue.entries.insert(catalogue.entries.end(), entries.begin(), entries.end());
  }
  WriteSqliteCatalogue(CatalogueFile(root, kKeyed), catalogue);
  catalogue.keylessEntries = true;
  WriteSqliteCatalogue(CatalogueFile(root, kKeyless), catalogue);
}

// The installation and its SQLite catalogue.
class Catalogue {
 public:
  Catalogue() {
    benchsupport::WriteInChild([this] { WriteCatalogue(root()); });
    setenv("ORMAK_HOME", root().c_str(), 1);
    setenv("ORMAK_DATA", (root() + "/data").c_str(), 1);
    setenv("ORMAK_DB_TYPE", "SQLite", 1);
    unsetenv("ORMAK_CONFIG");
    CfgInit();
    dbInitialize();
  }
  std::string root() const { return scratch_.path().string(); }
  // Makes the catalogue file of that name the back end's.
  void Use(const char *name) {
    if (name != inUse_) dbSwitchType(DB_SQLITE, name);
    inUse_ = name;
  }

 private:
  const char *inUse_ = kKeyed;
  zolk::fixtures::ScratchDir scratch_;
};

Catalogue &Open() {
  static Catalogue catalogue;
  return catalogue;
}

// A span of ten minutes inside a random entry of a source of count entries.
struct Spans {
  explicit Spans(int count) : anyEntry(0, count - 1) {}
  // The next span: begin year, day, ms and end ms of the same day.
  zolk::fixtures::CatalogueTime Next(long *end) {
    zolk::fixtures::CatalogueTime t = TimeOfEntry(anyEntry(random));
    t.msec += 20 * 60000;
    *end = t.msec + 600000;
    return t;
  }
  std::mt19937 random{7};
  std::uniform_int_distribution<int> anyEntry;
};

// The floor of a look-up: SQLite finding the latest begin of the source at or before the span's
// begin in the key (without a key: among all rows).
class LookUpFloor {
 public:
  LookUpFloor(int count, const char *name) : count_(count), spans_(count) {
    const std::string file = CatalogueFile(Open().root(), name);
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      std::abort();
    const char *sql =
        "SELECT b_yr, b_day, b_msec FROM hd_entries WHERE data_key=?1 AND "
        "(b_yr, b_day, b_msec) <= (?2, ?3, ?4) ORDER BY b_yr DESC, b_day DESC, b_msec DESC "
        "LIMIT 1;";
    if (sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr) != SQLITE_OK) std::abort();
  }
  ~LookUpFloor() {
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
  }
  LookUpFloor(const LookUpFloor &) = delete;
  LookUpFloor &operator=(const LookUpFloor &) = delete;
  void operator()() {
    long end = 0;
    const zolk::fixtures::CatalogueTime t = spans_.Next(&end);
    sqlite3_bind_int64(statement_, 1, KeyOf(count_));
    sqlite3_bind_int64(statement_, 2, t.year);
    sqlite3_bind_int64(statement_, 3, t.day);
    sqlite3_bind_int64(statement_, 4, t.msec);
    if (sqlite3_step(statement_) != SQLITE_ROW) std::abort();
    benchmark::DoNotOptimize(sqlite3_column_int(statement_, 2));
    sqlite3_reset(statement_);
  }

 private:
  int count_;
  Spans spans_;
  sqlite3 *db_ = nullptr;
  sqlite3_stmt *statement_ = nullptr;
};

// Times lookUp(key, begin, end of the span) over random spans in the source of state.range(0)
// entries of catalogue name, against the floor of a look-up.
template <typename LookUp>
void SpanLookUps(benchmark::State &state, const char *name, LookUp lookUp) {
  const int count = static_cast<int>(state.range(0));
  Open().Use(name);
  Spans spans(count);
  benchsupport::ResetPeakMemory();
  benchsupport::RunWithFloor(
      state,
      [&] {
        long end = 0;
        const zolk::fixtures::CatalogueTime t = spans.Next(&end);
        lookUp(KeyOf(count), t, end);
      },
      [count, name] { return LookUpFloor(count, name); });
}

// One dbZOLKGetFile of key for the span from t to end of its day; a failure ends the benchmark.
void LookUpOnce(benchmark::State &state, DataKey key, const zolk::fixtures::CatalogueTime &t,
                long end) {
  char path[DB_PATH_SIZE], dataPath[DB_PATH_SIZE];
  const int status =
      dbZOLKGetFile(key, static_cast<short>(t.year), static_cast<short>(t.day),
                    static_cast<int>(t.msec), static_cast<short>(t.year), static_cast<short>(t.day),
                    static_cast<int>(end), _H_AND_D_, "", path, dataPath);
  if (status != 1) state.SkipWithError("look-up failed");
  benchmark::DoNotOptimize(path);
}

// The look-up of random spans in the source of state.range(0) entries of catalogue name.
void GetFile(benchmark::State &state, const char *name) {
  SpanLookUps(state, name, [&](DataKey key, const zolk::fixtures::CatalogueTime &t, long end) {
    LookUpOnce(state, key, t, end);
  });
}

// The first look-up of the source of state.range(0) entries after the keyed catalogue opens
// (the opening not timed): it learns whether the key orders the source's begins as their time,
// reading them once.
void BM_SqliteFirstGetFile(benchmark::State &state) {
  const int count = static_cast<int>(state.range(0));
  Open().Use(kKeyed);
  Spans spans(count);
  for (auto _ : state) {
    state.PauseTiming();
    dbSwitchType(DB_SQLITE, kKeyed);
    state.ResumeTiming();
    long end = 0;
    const zolk::fixtures::CatalogueTime t = spans.Next(&end);
    LookUpOnce(state, KeyOf(count), t, end);
  }
}

// The look-up's statement over every row of the source, as it ran before its search was bounded
// on the key.
void WholeSourceLookUp(benchmark::State &state, const char *name) {
  SpanLookUps(state, name, [&](DataKey key, const zolk::fixtures::CatalogueTime &t, long end) {
    char sql[512];
    std::snprintf(sql, sizeof sql,
                  "SELECT b_yr, b_day, b_msec FROM hd_entries WHERE data_key=%lu AND "
                  "BETWEEN_TIMES(b_yr, b_day, b_msec, e_yr, e_day, e_msec, %d, %d, %ld, %d, "
                  "%d, %ld) > 0 ORDER BY b_yr, b_day, b_msec LIMIT 1;",
                  static_cast<unsigned long>(key), t.year, t.day, t.msec, t.year, t.day, end);
    DbResult result = dbQueryStore(sql);
    if (!result || !dbFetchRow(result)) state.SkipWithError("look-up failed");
    if (result) dbFreeResult(result);
  });
}

void BM_SqliteGetFile(benchmark::State &state) { GetFile(state, kKeyed); }
void BM_SqliteGetFileKeyless(benchmark::State &state) { GetFile(state, kKeyless); }
void BM_SqliteWholeSourceLookUp(benchmark::State &state) { WholeSourceLookUp(state, kKeyed); }
void BM_SqliteWholeSourceLookUpKeyless(benchmark::State &state) {
  WholeSourceLookUp(state, kKeyless);
}

// The names of one key asked again and again (answered from memory), or of two keys in turn
// (one query each time). The floor is a plain copy of the five names.
void NameLookUp(benchmark::State &state, bool alternate) {
  Open().Use(kKeyed);
  char names[5][DB_NAME_SIZE];
  bool other = false;
  const char kept[5][DB_NAME_SIZE] = {"BENCH", "M", "E", "I", "V1000"};
  benchsupport::ResetPeakMemory();
  benchsupport::RunWithFloor(
      state,
      [&] {
        other = alternate && !other;
        if (dbKeyToStrings(KeyOf(other ? kSizes[1] : kSizes[0]), names[0], names[1], names[2],
                           names[3], names[4]) != 1)
          state.SkipWithError("look-up failed");
        benchmark::DoNotOptimize(names);
      },
      [&] {
        return [&] {
          for (int level = 0; level < 5; ++level) std::strcpy(names[level], kept[level]);
          benchmark::DoNotOptimize(names);
        };
      });
}

void BM_SqliteNamesSameKey(benchmark::State &state) { NameLookUp(state, false); }
void BM_SqliteNamesAlternatingKeys(benchmark::State &state) { NameLookUp(state, true); }

void Sizes(benchmark::internal::Benchmark *benchmark) {
  benchmark->ArgName("entries");
  for (int count : kSizes) benchmark->Arg(count);
}

BENCHMARK(BM_SqliteGetFile)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteFirstGetFile)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteWholeSourceLookUp)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteGetFileKeyless)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteWholeSourceLookUpKeyless)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteNamesSameKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteNamesAlternatingKeys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
