// Time of one SQLite catalogue look-up (dbZOLKGetFile) over a catalogue of 100,000 entries of
// one source, where between_times tests the source's rows in key order until one covers the
// span (LIMIT 1), and of the name look-up with and without its one-key memory; and the peak
// memory of the process.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>

#include "bench/catalogue_entries.h"
#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/scratch_dir.h"
#include "tools/fixtures/sql_catalogue_writer.h"

namespace {

using namespace benchcatalogue;

const DataKey kKey = 8921217;       // BENCH/M/E/I/ABC
const DataKey kOtherKey = 8921218;  // BENCH/M/E/I/ABD

void WriteCatalogue(const std::string &root) {
  using namespace zolk::fixtures;
  Installation installation;
  installation.writeOrmakCfg = false;
  installation.projects = {{"BENCH", {{"M", {{"E", {{"I", {{"ABC", {}}, {"ABD", {}}}}}}}}}}};
  installation.db.items = {{"PostTimePath", {root + "/post"}}};
  installation.db.levels = {{"BENCH", {}}};
  WriteInstallation(root, installation);

  SqlCatalogue catalogue;
  catalogue.hierarchy = {{kKey, "BENCH", "M", "E", "I", "ABC"},
                         {kOtherKey, "BENCH", "M", "E", "I", "ABD"}};
  catalogue.entries = HourlyEntries("", kKey);
  WriteSqliteCatalogue(SqliteCatalogueFile(root + "/data"), catalogue);
}

// The installation and its SQLite catalogue.
class Catalogue {
 public:
  Catalogue() {
    const std::string root = scratch_.path().string();
    WriteInChild(WriteCatalogue, root);
    setenv("ORMAK_HOME", root.c_str(), 1);
    setenv("ORMAK_DATA", (root + "/data").c_str(), 1);
    setenv("ORMAK_DB_TYPE", "SQLite", 1);
    unsetenv("ORMAK_CONFIG");
    CfgInit();
    dbInitialize();
  }

 private:
  zolk::fixtures::ScratchDir scratch_;
};

void Open() { static Catalogue catalogue; }

// A span of ten minutes inside a random entry.
void BM_SqliteGetFile(benchmark::State &state) {
  Open();
  std::mt19937 random(7);
  std::uniform_int_distribution<int> anyEntry(0, kEntries - 1);
  char path[DB_PATH_SIZE], dataPath[DB_PATH_SIZE];
  for (auto _ : state) {
    const zolk::fixtures::CatalogueTime t = TimeOfEntry(anyEntry(random));
    const long begin = t.msec + 20 * 60000;
    const int status = dbZOLKGetFile(kKey, static_cast<short>(t.year), static_cast<short>(t.day),
                                     static_cast<int>(begin), static_cast<short>(t.year),
                                     static_cast<short>(t.day), static_cast<int>(begin + 600000),
                                     _H_AND_D_, "", path, dataPath);
    if (status != 1) state.SkipWithError("look-up failed");
    benchmark::DoNotOptimize(path);
  }
  ReportPeakMemory(state);
}

// The names of one key asked again and again (answered from memory), or of two keys in turn
// (one query each time).
void NameLookUp(benchmark::State &state, bool alternate) {
  Open();
  char names[5][DB_NAME_SIZE];
  bool other = false;
  for (auto _ : state) {
    other = alternate && !other;
    if (dbKeyToStrings(other ? kOtherKey : kKey, names[0], names[1], names[2], names[3],
                       names[4]) != 1)
      state.SkipWithError("look-up failed");
    benchmark::DoNotOptimize(names);
  }
}

void BM_SqliteNamesSameKey(benchmark::State &state) { NameLookUp(state, false); }
void BM_SqliteNamesAlternatingKeys(benchmark::State &state) { NameLookUp(state, true); }

BENCHMARK(BM_SqliteGetFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteNamesSameKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteNamesAlternatingKeys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
