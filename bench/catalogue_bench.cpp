// Time of one dBase catalogue look-up (dbZOLKGetFile) over an instrument catalogue of 100,000
// entries, and the peak memory of the process. Every look-up opens the table, loads the index
// and closes both again, as the program does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>

#include "bench/catalogue_entries.h"
#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "tools/fixtures/catalogue_writer.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using namespace benchcatalogue;

// Writes the installation and its catalogue under root.
void WriteCatalogue(const std::string &root) {
  using namespace zolk::fixtures;
  Installation installation;
  installation.writeOrmakCfg = false;
  installation.projects = {Chain({"BENCH", "M", "E", "I", "ABC"})};
  installation.db.items = CatalogueItems(root + "/db", root + "/post", "/rt%");
  installation.db.levels = {{"BENCH", {}}};
  WriteInstallation(root, installation);
  WriteInstrumentCatalogue(CatalogueStem(root + "/db", {"BENCH", "M", "E", "I"}),
                           HourlyEntries("ABC", 0));
}

// An installation with one virtual instrument ABC whose catalogue holds kEntries entries.
class Catalogue {
 public:
  Catalogue() {
    const std::string root = scratch_.path().string();
    WriteInChild(WriteCatalogue, root);
    setenv("ORMAK_HOME", root.c_str(), 1);
    unsetenv("ORMAK_CONFIG");
    unsetenv("ORMAK_DB_TYPE");
    CfgInit();
    dbInitialize();
    key_ = dbGetDataKey("BENCH", "M", "E", "I", "ABC");
  }
  DataKey key() const { return key_; }

 private:
  zolk::fixtures::ScratchDir scratch_;
  DataKey key_ = 0;
};

Catalogue &TheCatalogue() {
  static Catalogue catalogue;
  return catalogue;
}

// A span of ten minutes inside a random entry (begin exact when exact is set).
void LookUp(benchmark::State &state, bool exact) {
  const DataKey key = TheCatalogue().key();
  std::mt19937 random(7);
  std::uniform_int_distribution<int> anyEntry(0, kEntries - 1);
  char path[DB_PATH_SIZE], dataPath[DB_PATH_SIZE];
  for (auto _ : state) {
    const zolk::fixtures::CatalogueTime t = TimeOfEntry(anyEntry(random));
    const long begin = t.msec + (exact ? 0 : 20 * 60000);
    int status = dbZOLKGetFile(key, static_cast<short>(t.year), static_cast<short>(t.day),
                               static_cast<int>(begin), static_cast<short>(t.year),
                               static_cast<short>(t.day), static_cast<int>(begin + 600000),
                               _H_AND_D_, "", path, dataPath);
    if (status != 1) state.SkipWithError("look-up failed");
    benchmark::DoNotOptimize(path);
  }
  ReportPeakMemory(state);
}

void BM_GetFileInsideEntry(benchmark::State &state) { LookUp(state, false); }
void BM_GetFileExactBegin(benchmark::State &state) { LookUp(state, true); }

BENCHMARK(BM_GetFileInsideEntry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetFileExactBegin)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
