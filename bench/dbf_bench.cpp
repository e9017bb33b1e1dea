// dbFind on a loaded catalogue index of 1,000,000 entries: exact and nearest look-ups. The
// table and index are written by a child process, so the peak memory reported (ru_maxrss of
// this process) is that of the library with the index loaded, not of the fixture writer.
#include "catalogue/dbf/dbf.h"
#include "tools/fixtures/dbf_writer.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace {

const long kEntries = 1000000;
const long kPerName = 62500;  // 16 virtual instruments
const long kPerDay = 200;

struct Begin {
  std::string name;
  long year, day, msec;
};

Begin BeginOf(long entry) {
  long n = entry / kPerName, j = entry % kPerName;
  char name[24];
  std::snprintf(name, sizeof name, "V%02ld", n);
  return {name, 2004 + j / (kPerDay * 365), 1 + (j / kPerDay) % 365, (j % kPerDay) * 432000};
}

void WriteCatalogue(const std::string &stem) {
  std::vector<zolk::fixtures::DbfColumn> columns = zolk::fixtures::CatalogueColumns();
  columns.resize(4);  // the key columns
  std::vector<zolk::fixtures::DbfRow> rows;
  rows.reserve(kEntries);
  for (long i = 0; i < kEntries; ++i) {
    Begin b = BeginOf(i);
    char year[8], day[8], msec[16];
    std::snprintf(year, sizeof year, "%04ld", b.year);
    std::snprintf(day, sizeof day, "%ld", b.day);
    std::snprintf(msec, sizeof msec, "%ld", b.msec);
    rows.push_back({b.name, year, day, msec});
  }
  zolk::fixtures::WriteIndexedTable(stem + ".DBF", stem + ".NDX", columns, rows,
                                    {"V_INST", "B_YR", "B_DAY", "B_MSEC"});
}

// The catalogue, written once by a child, opened and loaded once in this process.
struct Loaded {
  std::filesystem::path dir;
  int dbf = 0, ndx = 0;

  Loaded() {
    char pattern[] = "/tmp/dbf_bench.XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    dir = pattern;
    std::string stem = (dir / "CAT").string();
    pid_t child = fork();
    if (child == 0) {
      WriteCatalogue(stem);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (status != 0 || OpenDbf(&dbf, (stem + ".DBF").c_str(), O_RDONLY) != 1 ||
        OpenNdx(dbf, (stem + ".NDX").c_str(), &ndx) != 1) {
      std::fprintf(stderr, "dbf_bench: cannot build the catalogue: %s\n", dbf_msg());
      std::abort();
    }
  }
  ~Loaded() {
    CloseDbf(dbf);
    std::filesystem::remove_all(dir);
  }
};

Loaded &Catalogue() {
  static Loaded loaded;
  return loaded;
}

std::vector<std::string> Keys(long msecOffset) {
  std::mt19937 random(42);
  std::uniform_int_distribution<long> pick(0, kEntries - 1);
  std::vector<std::string> keys;
  for (int i = 0; i < 4096; ++i) {
    Begin b = BeginOf(pick(random));
    keys.push_back(zolk::fixtures::CatalogueKey(b.name, b.year, b.day, b.msec + msecOffset));
  }
  return keys;
}

// Runs dbFind over sample keys; accepted answers are expected and alsoExpected.
void Search(benchmark::State &state, long msecOffset, int expected, int alsoExpected) {
  Loaded &catalogue = Catalogue();
  std::vector<std::string> keys = Keys(msecOffset);
  size_t next = 0;
  for (auto _ : state) {
    int result = dbFind(catalogue.dbf, catalogue.ndx, keys[next].c_str(), 1);
    if (result != expected && result != alsoExpected)
      state.SkipWithError("unexpected dbFind answer");
    next = (next + 1) % keys.size();
  }
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
  state.counters["index_MiB"] =
      double(ndxHandle(catalogue.dbf, catalogue.ndx)->entries.size()) / (1024.0 * 1024.0);
}

void BM_dbFindExact(benchmark::State &state) { Search(state, 0, DBF_FOUND, DBF_FOUND); }

void BM_dbFindNearest(benchmark::State &state) {
  Search(state, 1, DBF_NEAREST_BELOW, DBF_NEAREST_ABOVE);
}

}  // namespace

BENCHMARK(BM_dbFindExact);
BENCHMARK(BM_dbFindNearest);
BENCHMARK_MAIN();
