// The sample's jobs ions and elec run by the program (a child process) over SQL catalogues whose
// two sources hold a million more keyed rows each before the jobs' day (a row a minute from
// 2002/040 to 2004/004, 695 days), with and without a mirror record of the job's day, and over
// the sample's own catalogue (a few rows a source) with that record; each against the same job
// over the sample's own catalogue without a record. SQLite, and the MariaDB test servers (skipped
// unless scripts/mariadb.sh started them: ZOLK_MYSQL_SOCKET): the sample's own catalogue on the
// "remote" server, the case's on the "local" one (a run reaches either through MYSQL_UNIX_PORT),
// so that both stay written. Each case runs both jobs once untimed (elec fetches its off-line
// files in every run), then kRuns pairs in turns (own, case; case, own; ...); its counters are
// the medians of the program's wall and CPU time (wall_ms, cpu_ms: the process and the fetch
// programs it waited for; a MariaDB server's own work counts in the wall time only), the same of
// the sample's own catalogue (own_wall_ms, own_cpu_ms), and their ratios (x_wall, x_cpu). Beside
// them, the first look-up of a source of a million rows in a conversion (which learns from the
// key whether the source's begins are in its order, a day at a time), in this process.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_support.h"
#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "tests/engine_e2e/program_run.h"
#include "tests/engine_e2e/sample_setup.h"
#include "tools/fixtures/mariadb_test_server.h"

namespace {

using namespace e2e;
using namespace zolk::fixtures;
namespace fs = std::filesystem;

const int kRuns = 7;
const char *const kJobs[] = {"ions", "elec"};
const char *const kVirtuals[] = {"IONS", "ELEC"};

enum BackEnd { kSqlite, kMySql };
// The catalogues: the sample's own; a million more rows a source; the same with a mirror record
// of the job's day; the sample's own with that record.
enum Variant { kOwn, kMillion, kMillionRecord, kOwnRecord };
const char *const kVariantNames[] = {"own", "million", "million-record", "own-record"};

// The job's day, as the mirror records a span.
const CatalogueTime kDayBegin = {2004, 7, 0}, kDayEnd = {2004, 7, 86399999};

bool Before(const CatalogueTime &a, const CatalogueTime &b) {
  return std::tie(a.year, a.day, a.msec) < std::tie(b.year, b.day, b.msec);
}

// The statement adding a million rows a minute apart to hd_entries under key: row n begins at
// minute n % 1440 of day n / 1440 counted from 2002/040 and lasts a minute less a millisecond.
// numbers is a table of n from 0 to 999999.
std::string MillionRows(uint32_t key, const std::string &numbers) {
  const std::string day = "(n DIV 1440)";
  return "INSERT INTO hd_entries (data_key, b_yr, b_day, b_msec, e_yr, e_day, e_msec) SELECT " +
         std::to_string(key) + ", y, d, m, y, d, m + 59999 FROM (SELECT CASE WHEN " + day +
         " < 326 THEN 2002 WHEN " + day + " < 691 THEN 2003 ELSE 2004 END AS y, CASE WHEN " + day +
         " < 326 THEN 40 + " + day + " WHEN " + day + " < 691 THEN " + day + " - 325 ELSE " + day +
         " - 690 END AS d, (n % 1440) * 60000 AS m FROM " + numbers + ") AS rows_of_minutes;";
}

// The sample installation and its catalogues.
class Sample {
 public:
  Sample() {
    for (const HierarchyRow &row : setup_.catalogue().hierarchy)
      for (int job = 0; job < 2; ++job)
        if (row.virtualName == kVirtuals[job]) keys_[job] = row.dataKey;
    for (Variant variant : {kOwn, kMillion, kMillionRecord, kOwnRecord})
      benchsupport::WriteInChild([&] { WriteSqlite(variant); });
  }

  // The environment of a run over the back end's catalogue of variant; false (the reason in
  // problem) when it cannot be had.
  bool Use(BackEnd backEnd, Variant variant, RunEnvironment *env, std::string *problem) {
    *env = setup_.Environment(backEnd == kSqlite ? "SQLite" : "MySQL");
    if (backEnd == kSqlite) {
      (*env)["ORMAK_DATA"] = SqliteData(variant).string();
      return true;
    }
    const char *local = std::getenv("ZOLK_MYSQL_SOCKET");
    const char *remote = std::getenv("ZOLK_MYSQL_REMOTE_SOCKET");
    if (local == nullptr || remote == nullptr) {
      *problem = "no MariaDB test servers (scripts/mariadb.sh start local remote)";
      return false;
    }
    (*env)["MYSQL_UNIX_PORT"] = variant == kOwn ? remote : local;
    if (variant == kOwn && !ownWritten_) {
      MYSQL *connection = ConnectTestServerAdmin(TestServer::Remote, problem);
      if (!connection) return false;
      WriteMySqlCatalogue(connection, Catalogue(kOwn));
      mysql_close(connection);
      ownWritten_ = true;
    }
    if (variant != kOwn && mysqlVariant_ != variant) {
      MYSQL *connection = ConnectTestServerAdmin(TestServer::Local, problem);
      if (!connection) return false;
      WriteMySqlCatalogue(connection, Catalogue(variant));
      bool added = true;
      if (variant == kMillion || variant == kMillionRecord)
        for (uint32_t key : keys_)
          added = added && mysql_query(connection, MillionRows(key,
                                                               "(SELECT seq AS n FROM "
                                                               "seq_0_to_999999) AS numbers")
                                                       .c_str()) == 0;
      if (!added) *problem = mysql_error(connection);
      mysql_close(connection);
      if (!added) return false;
      mysqlVariant_ = variant;
    }
    return true;
  }

  const fs::path &root() const { return setup_.root(); }
  const fs::path Home() const { return setup_.Home(); }
  uint32_t Key(int job) const { return keys_[job]; }
  fs::path SqliteData(Variant variant) const { return root() / "data" / kVariantNames[variant]; }

 private:
  // The sample's catalogue, with the mirror record of each job's day in the record variants.
  SqlCatalogue Catalogue(Variant variant) const {
    SqlCatalogue catalogue = setup_.catalogue();
    if (variant != kMillionRecord && variant != kOwnRecord) return catalogue;
    for (uint32_t key : keys_) {
      // The record counts the source's rows that meet the day (the million end before it).
      int rows = 0;
      for (const CatalogueEntry &entry : catalogue.entries)
        rows +=
            entry.dataKey == key && !Before(kDayEnd, entry.begin) && !Before(entry.end, kDayBegin);
      catalogue.mirroredSpans.push_back({key, kDayBegin, kDayEnd, rows, "localhost"});
    }
    return catalogue;
  }

  void WriteSqlite(Variant variant) const {
    fs::create_directories(SqliteData(variant));
    const fs::path file = SqliteCatalogueFile(SqliteData(variant));
    WriteSqliteCatalogue(file, Catalogue(variant));
    if (variant != kMillion && variant != kMillionRecord) return;
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) std::abort();
    for (uint32_t key : keys_) {
      std::string sql = MillionRows(
          key,
          "(WITH RECURSIVE i(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM i WHERE n < 999999) "
          "SELECT n FROM i)");
      for (size_t at; (at = sql.find(" DIV ")) != std::string::npos;) sql.replace(at, 5, " / ");
      if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    }
    sqlite3_close(db);
  }

  SampleSetup setup_;
  uint32_t keys_[2] = {0, 0};
  int mysqlVariant_ = -1;    // the local server's
  bool ownWritten_ = false;  // the remote server's
};

Sample &TheSample() {
  static Sample sample;
  return sample;
}

// CPU seconds of the waited-for children so far.
double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One run of job in a directory of its own (removed after): its wall and CPU milliseconds; false
// when the job does not convert.
bool RunJob(const char *job, const RunEnvironment &env, double *wallMs, double *cpuMs) {
  const fs::path dir = TheSample().root() / "runs" / job;
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(TheSample().Home() / "work" / (std::string(job) + ".Z2P"),
                dir / (std::string(job) + ".Z2P"));
  const double cpu = ChildrenCpuSeconds();
  const auto begin = std::chrono::steady_clock::now();
  const RunResult result = RunProgram(dir, dir, {"-FName", job}, env);
  *wallMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  *cpuMs = (ChildrenCpuSeconds() - cpu) * 1000;
  fs::remove_all(dir);
  return result.status == 0;
}

// The job state.range(1) over the catalogue state.range(2) of back end state.range(0), in turns
// with the same job over the sample's own catalogue.
void BM_SampleJob(benchmark::State &state) {
  const BackEnd backEnd = static_cast<BackEnd>(state.range(0));
  const char *job = kJobs[state.range(1)];
  RunEnvironment own, env;
  std::string problem;
  if (!TheSample().Use(backEnd, kOwn, &own, &problem) ||
      !TheSample().Use(backEnd, static_cast<Variant>(state.range(2)), &env, &problem)) {
    state.SkipWithError(problem.c_str());
    return;
  }
  std::vector<double> walls[2], cpus[2];
  bool converted = true;
  // One run over the own catalogue (0) or the case's (1), kept when timed.
  auto run = [&](int which, bool timed) {
    double wall = 0, cpu = 0;
    converted = RunJob(job, which ? env : own, &wall, &cpu) && converted;
    if (!timed) return;
    walls[which].push_back(wall);
    cpus[which].push_back(cpu);
  };
  for (auto _ : state) {
    run(0, false);
    run(1, false);
    benchsupport::InTurns(
        kRuns, [&] { run(0, true); }, [&] { run(1, true); });
    if (!converted) {
      state.SkipWithError("the job did not convert");
      return;
    }
    state.SetIterationTime(benchsupport::Median(walls[1]) / 1000);
  }
  const double wall = benchsupport::Median(walls[1]), cpu = benchsupport::Median(cpus[1]);
  const double ownWall = benchsupport::Median(walls[0]), ownCpu = benchsupport::Median(cpus[0]);
  state.counters["wall_ms"] = wall;
  state.counters["cpu_ms"] = cpu;
  state.counters["own_wall_ms"] = ownWall;
  state.counters["own_cpu_ms"] = ownCpu;
  state.counters["x_wall"] = wall / ownWall;
  state.counters["x_cpu"] = cpu / ownCpu;
}

// The first look-up of the ions source in a conversion over the catalogue of a million more
// rows of back end state.range(0), in this process (the catalogue opened once, not timed): the
// conversion's beginning forgets what was learnt, the look-up learns it again from the key.
void BM_FirstLookUpOfAMillionRows(benchmark::State &state) {
  const BackEnd backEnd = static_cast<BackEnd>(state.range(0));
  RunEnvironment env;
  std::string problem;
  if (!TheSample().Use(backEnd, kMillion, &env, &problem)) {
    state.SkipWithError(problem.c_str());
    return;
  }
  for (const auto &[name, value] : env) {
    if (value.empty())
      unsetenv(name.c_str());
    else
      setenv(name.c_str(), value.c_str(), 1);
  }
  CfgInit();
  dbSwitchType(backEnd == kSqlite ? DB_SQLITE : DB_MYSQL, "zolk");
  char path[DB_PATH_SIZE], dataPath[DB_PATH_SIZE];
  for (auto _ : state) {
    dbConversionBegins();
    if (dbZOLKGetFile(TheSample().Key(0), 2004, 7, 3600000, 2004, 7, 7200000, _H_AND_D_, "", path,
                      dataPath) != 1)
      state.SkipWithError("look-up failed");
  }
  dbSwitchType(DB_VEXOR, "");
}

void Jobs(benchmark::internal::Benchmark *benchmark) {
  benchmark->ArgNames({"mysql", "job", "catalogue"});
  for (int backEnd : {kSqlite, kMySql})
    for (int job = 0; job < 2; ++job)
      for (int variant : {kMillion, kMillionRecord, kOwnRecord})
        benchmark->Args({backEnd, job, variant});
}

BENCHMARK(BM_SampleJob)->Apply(Jobs)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLookUpOfAMillionRows)
    ->ArgName("mysql")
    ->Arg(kSqlite)
    ->Arg(kMySql)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
