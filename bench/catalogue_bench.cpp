// Time of one dBase catalogue look-up (dbZOLKGetFile) over instrument catalogues of a thousand
// to a million entries, with the peak memory of each. Every look-up opens the table, loads the
// index and closes both again, as the program does. The floor is the file work any such
// look-up needs on the same files: the index read whole with one read, and one table record.
// The catalogues are written by a child process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/catalogue_entries.h"
#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "tools/fixtures/catalogue_writer.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using namespace benchcatalogue;

// The catalogue stem of the instrument of count entries.
std::string StemOf(const std::string &root, int count) {
  return zolk::fixtures::CatalogueStem(root + "/db", {"BENCH", "M", "E", InstrumentOf(count)})
      .string();
}

// Writes the installation, one instrument per size with one virtual instrument ABC each.
void WriteCatalogues(const std::string &root) {
  using namespace zolk::fixtures;
  Installation installation;
  installation.writeOrmakCfg = false;
  HierarchyNode experiment{"E", {}};
  for (int count : kSizes) experiment.children.push_back({InstrumentOf(count), {{"ABC", {}}}});
  installation.projects = {{"BENCH", {{"M", {experiment}}}}};
  installation.db.items = CatalogueItems(root + "/db", root + "/post", "/rt%");
  installation.db.levels = {{"BENCH", {}}};
  WriteInstallation(root, installation);
  for (int count : kSizes)
    WriteInstrumentCatalogue(StemOf(root, count), HourlyEntries("ABC", 0, count));
}

// The installation and its catalogues, opened once per process.
class Catalogues {
 public:
  Catalogues() {
    benchsupport::WriteInChild([this] { WriteCatalogues(root()); });
    setenv("ORMAK_HOME", root().c_str(), 1);
    unsetenv("ORMAK_CONFIG");
    unsetenv("ORMAK_DB_TYPE");
    CfgInit();
    dbInitialize();
  }
  std::string root() const { return scratch_.path().string(); }
  DataKey KeyOf(int count) const {
    return dbGetDataKey("BENCH", "M", "E", InstrumentOf(count).c_str(), "ABC");
  }

 private:
  zolk::fixtures::ScratchDir scratch_;
};

Catalogues &TheCatalogues() {
  static Catalogues catalogues;
  return catalogues;
}

// The floor of one look-up: the index read whole with one read, then one table record.
class LookUpFloor {
 public:
  explicit LookUpFloor(int count) : anyEntry_(0, count - 1) {
    const std::string stem = StemOf(TheCatalogues().root(), count);
    index_ = stem + ".HD.NDX";
    table_ = stem + ".HD.DBF";
    struct stat info;
    if (stat(index_.c_str(), &info) != 0) std::abort();
    bytes_.resize(static_cast<size_t>(info.st_size));
    // The table's header length and record length (little-endian words at bytes 8 and 10).
    unsigned char header[32];
    int fd = open(table_.c_str(), O_RDONLY);
    if (fd < 0 || read(fd, header, sizeof header) != sizeof header) std::abort();
    close(fd);
    first_ = header[8] | header[9] << 8;
    record_.resize(static_cast<size_t>(header[10] | header[11] << 8));
  }
  void operator()() {
    int fd = open(index_.c_str(), O_RDONLY);
    if (fd < 0 || read(fd, bytes_.data(), bytes_.size()) != static_cast<ssize_t>(bytes_.size()))
      std::abort();
    close(fd);
    const off_t at = first_ + anyEntry_(random_) * off_t(record_.size());
    fd = open(table_.c_str(), O_RDONLY);
    if (fd < 0 ||
        pread(fd, record_.data(), record_.size(), at) != static_cast<ssize_t>(record_.size()))
      std::abort();
    close(fd);
    benchmark::DoNotOptimize(record_.data());
  }

 private:
  std::string index_, table_;
  std::vector<unsigned char> bytes_, record_;
  off_t first_ = 0;
  std::mt19937 random_{7};
  std::uniform_int_distribution<off_t> anyEntry_;
};

// A span of ten minutes inside a random entry (begin exact when exact is set).
void LookUp(benchmark::State &state, bool exact) {
  const int count = static_cast<int>(state.range(0));
  const DataKey key = TheCatalogues().KeyOf(count);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> anyEntry(0, count - 1);
  char path[DB_PATH_SIZE], dataPath[DB_PATH_SIZE];
  const auto lookUp = [&] {
    const zolk::fixtures::CatalogueTime t = TimeOfEntry(anyEntry(random));
    const long begin = t.msec + (exact ? 0 : 20 * 60000);
    int status = dbZOLKGetFile(key, static_cast<short>(t.year), static_cast<short>(t.day),
                               static_cast<int>(begin), static_cast<short>(t.year),
                               static_cast<short>(t.day), static_cast<int>(begin + 600000),
                               _H_AND_D_, "", path, dataPath);
    if (status != 1) state.SkipWithError("look-up failed");
    benchmark::DoNotOptimize(path);
  };
  benchsupport::ResetPeakMemory();
  benchsupport::RunWithFloor(state, lookUp, [count] { return LookUpFloor(count); });
}

void BM_GetFileInsideEntry(benchmark::State &state) { LookUp(state, false); }
void BM_GetFileExactBegin(benchmark::State &state) { LookUp(state, true); }

void Sizes(benchmark::internal::Benchmark *benchmark) {
  benchmark->ArgName("entries");
  for (int count : kSizes) benchmark->Arg(count);
}

BENCHMARK(BM_GetFileInsideEntry)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetFileExactBegin)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
