// Time of one SQLite catalogue look-up (dbZOLKGetFile) over a catalogue of 100,000 entries of
// one source, where between_times tests the source's rows in key order until one covers the
// span (LIMIT 1), and of the name look-up with and without its one-key memory; and the peak
// memory of the process.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/scratch_dir.h"
#include "tools/fixtures/sql_catalogue_writer.h"

namespace {

const int kEntries = 100000;
const long kHour = 3600000;
const DataKey kKey = 8921217;      // BENCH/M/E/I/ABC
const DataKey kOtherKey = 8921218; // BENCH/M/E/I/ABD

struct EntryTime {
    int year;
    int day;
    long msec;
};

// Entry i: one hour from hour i on, 365 days a year from 2000.
EntryTime TimeOfEntry(int i)
{
    return {2000 + i / (365 * 24), 1 + (i % (365 * 24)) / 24, (i % 24) * kHour};
}

void WriteCatalogue(const std::string &root)
{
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
    catalogue.entries.resize(kEntries);
    for (int i = 0; i < kEntries; i++) {
        const EntryTime begin = TimeOfEntry(i);
        zolk::fixtures::CatalogueEntry &entry = catalogue.entries[i];
        entry.dataKey = kKey;
        entry.beginYear = entry.endYear = begin.year;
        entry.beginDay = entry.endDay = begin.day;
        entry.beginMsec = begin.msec;
        entry.endMsec = begin.msec + kHour - 1;
    }
    WriteSqliteCatalogue(SqliteCatalogueFile(root + "/data"), catalogue);
}

// The installation and its SQLite catalogue, written by a child process so that the peak
// memory measured here is the look-ups' own.
class Catalogue {
public:
    Catalogue()
    {
        const std::string root = scratch_.path().string();
        pid_t writer = fork();
        if (writer == 0) {
            WriteCatalogue(root);
            _exit(0);
        }
        int status = 0;
        if (writer < 0 || waitpid(writer, &status, 0) != writer || status != 0)
            std::abort();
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

void ReportPeakMemory(benchmark::State &state)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A span of ten minutes inside a random entry.
void BM_SqliteGetFile(benchmark::State &state)
{
    Open();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> anyEntry(0, kEntries - 1);
    char path[DB_PATH_SIZE], dataPath[DB_PATH_SIZE];
    for (auto _ : state) {
        const EntryTime t = TimeOfEntry(anyEntry(random));
        const long begin = t.msec + 20 * 60000;
        const int status = dbZOLKGetFile(
            kKey, static_cast<short>(t.year), static_cast<short>(t.day), static_cast<int>(begin),
            static_cast<short>(t.year), static_cast<short>(t.day),
            static_cast<int>(begin + 600000), _H_AND_D_, "", path, dataPath);
        if (status != 1)
            state.SkipWithError("look-up failed");
        benchmark::DoNotOptimize(path);
    }
    ReportPeakMemory(state);
}

// The names of one key asked again and again (answered from memory), or of two keys in turn
// (one query each time).
void NameLookUp(benchmark::State &state, bool alternate)
{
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

} // namespace

BENCHMARK_MAIN();
