// Conversions through the real program over a mirrored catalogue: the sample installation with
// the local MariaDB test server (MySQL) or its SQLite file as its catalogue, which lacks every
// row of ELEC, and the remote test server holding the whole sample catalogue as the remote
// catalogue of the sources' fetch server (NetID 127.0.0.1). A job over part of ELEC's day
// mirrors that part; a later job over the whole day converts the whole day, alone or eight at
// once while the mirror's inserts are slowed down; a remote that is down when the rest of the day
// must be asked for leaves the job to the catalogue fetch program, and ends it with an error
// when that fails too; a span without data is asked for once. (This test holds
// zolk_mariadb_local and zolk_mariadb_remote.)
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "tests/engine_e2e/product.h"
#include "tests/engine_e2e/program_run.h"
#include "tests/engine_e2e/sample_setup.h"
#include "tools/fixtures/mariadb_test_server.h"
#include "tools/fixtures/sql_catalogue_writer.h"
#include "tools/fixtures/sample_installation.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;
namespace fs = std::filesystem;

const char kConnectFailure[] = "MirrorDatabase::MirrorDatabase(): mysql_real_connect - ";
const char kMirrorFailure[] = "PromoteMetaForSource_MySQL() Error: ";
// The evening of ELEC's day: its last file of six hours, 360 records of 5 rows.
const char kEveningStart[] = "2004007 18 00 00 64800";
const char kEveningStop[] = "2004007 23 59 59 86399";
const size_t kEveningRows = 360 * 5;
const size_t kDayRows = 1440 * 5;

// The products a run left in its directory: each table and label by name, the label's creation
// time masked.
std::map<std::string, std::string> Products(const fs::path &dir) {
  std::map<std::string, std::string> products;
  for (const auto &entry : fs::directory_iterator(dir)) {
    const std::string extension = entry.path().extension();
    if (extension == ".CSV") products[entry.path().filename()] = FileText(entry.path());
    if (extension == ".LBL")
      products[entry.path().filename()] = MaskCreationTime(FileText(entry.path()));
  }
  return products;
}

// The number of table rows of the one product a run left in dir (0 without one).
size_t ProductRows(const fs::path &dir) {
  for (const auto &entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".CSV") return TableRows(FileText(entry.path())).size();
  return 0;
}

class MirroredCatalogue : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    sample_ = new SampleSetup;
    const SqlCatalogue &catalogue = sample_->catalogue();
    sampleDbCfg_ = FileText(Home() / "config" / "DB.cfg");
    for (const HierarchyRow &row : catalogue.hierarchy)
      if (row.virtualName == "ELEC") elecKey_ = row.dataKey;
    withoutElec_ = catalogue;
    withoutElec_.entries.clear();
    for (const CatalogueEntry &entry : catalogue.entries)
      if (entry.dataKey != elecKey_) withoutElec_.entries.push_back(entry);
    problem_ = Write(TestServer::Remote, catalogue);
    TestServerLogin login;
    if (problem_.empty() && !ReadTestServerLogin(TestServer::Remote, &login, &problem_)) return;
    mirrorLogin_ = {{"ORMAK_MIRROR_USER", login.user}, {"ORMAK_MIRROR_PASSWORD", login.password}};
    // The job run alone over the sample's own (whole) dBase catalogue.
    const fs::path dir = RunDir("alone", "", "");
    const RunResult run = Run(dir, "");
    alone_ = Products(dir);
    if (run.status != 0 || alone_.size() != 2) problem_ = "alone: " + run.out + run.err;
  }
  static void TearDownTestSuite() { delete sample_; }

  void SetUp() override {
    ASSERT_EQ(problem_, "");
    UseRemote("127.0.0.1");
    ASSERT_EQ(WriteLocal(withoutElec_), "");
  }
  void TearDown() override {
    if (!IsMySQL()) return;
    LocalValue("DROP TRIGGER IF EXISTS slow_hd");
    LocalValue("DROP TRIGGER IF EXISTS slow_m");
  }

  // The local catalogue's back end, the test's parameter.
  const std::string &BackEnd() const { return GetParam(); }
  bool IsMySQL() const { return BackEnd() == "MySQL"; }

  static fs::path Home() { return sample_->Home(); }

  // Writes catalogue into server's "zolk": "" or the problem.
  static std::string Write(TestServer server, const SqlCatalogue &catalogue) {
    std::string problem;
    MYSQL *connection = ConnectTestServerAdmin(server, &problem);
    if (!connection) return problem;
    WriteMySqlCatalogue(connection, catalogue);
    mysql_close(connection);
    return "";
  }

  // Writes catalogue as the local catalogue: "" or the problem.
  std::string WriteLocal(const SqlCatalogue &catalogue) {
    if (IsMySQL()) return Write(TestServer::Local, catalogue);
    WriteSqliteCatalogue(SqliteCatalogueFile(Home() / "data"), catalogue);
    return "";
  }

  // Runs sql on the local catalogue behind the program's back; its first value ("" for none).
  std::string LocalValue(const std::string &sql) {
    std::string value, problem;
    bool answered = false;
    if (IsMySQL()) {
      MYSQL *connection = ConnectTestServerAdmin(TestServer::Local, &problem);
      if (!connection) return problem;
      answered = QueryFirstValue(connection, sql, &value, &problem);
      mysql_close(connection);
    } else {
      answered = QueryFirstValue(SqliteCatalogueFile(Home() / "data"), sql, &value, &problem);
    }
    if (!answered) ADD_FAILURE() << sql << ": " << problem;
    return value;
  }

  // ELEC's local rows, and how many distinct ones (by key and begin) there are among them.
  std::string ElecRows(const char *table) {
    const std::string rows =
        std::string("FROM ") + table + " WHERE data_key=" + std::to_string(elecKey_);
    return LocalValue("SELECT COUNT(*) " + rows) + " of which distinct " +
           LocalValue("SELECT COUNT(*) FROM (SELECT DISTINCT b_yr, b_day, b_msec " + rows +
                      ") AS begins");
  }

  // Makes host the sources' fetch server, and so their remote catalogue.
  static void UseRemote(const std::string &host) {
    std::ofstream(Home() / "config" / "DB.cfg", std::ios::binary)
        << std::regex_replace(sampleDbCfg_, std::regex("localhost"), host);
  }

  // A fresh directory for one run of the elec job over start to stop (empty: the whole day).
  static fs::path RunDir(const std::string &run, const std::string &start,
                         const std::string &stop) {
    std::string text = FileText(Home() / "work" / "elec.Z2P");
    if (!start.empty()) {
      text = std::regex_replace(text, std::regex(" START_TIME [^\n]*"), " START_TIME " + start);
      text = std::regex_replace(text, std::regex(" STOP_TIME [^\n]*"), " STOP_TIME " + stop);
    }
    const fs::path dir = sample_->root() / "runs" / run;
    fs::create_directories(dir);
    std::ofstream(dir / "elec.Z2P", std::ios::binary) << text;
    return dir;
  }

  // ELEC's spans recorded as asked: how many, and the rows their answers added.
  std::string ElecAsked() {
    const std::string spans = " FROM mirrored_spans WHERE data_key=" + std::to_string(elecKey_);
    return LocalValue("SELECT COUNT(*)" + spans) + " adding " +
           LocalValue("SELECT SUM(copied_rows)" + spans);
  }

  // Starts the conversion of the job in dir over the catalogue backEnd ("" dBase), with the
  // environment changed by extra besides.
  static pid_t Start(const fs::path &dir, const std::string &backEnd,
                     const RunEnvironment &extra = {}) {
    RunEnvironment env = sample_->Environment(backEnd);
    env.insert(mirrorLogin_.begin(), mirrorLogin_.end());
    for (const auto &[name, value] : extra) env[name] = value;
    return StartProgram(dir, dir, {"-FName", "elec"}, env);
  }
  static RunResult Run(const fs::path &dir, const std::string &backEnd,
                       const RunEnvironment &extra = {}) {
    return FinishProgram(Start(dir, backEnd, extra), dir);
  }

  // The evening's job over the mirrored catalogue: mirrors that part of ELEC's rows.
  void ConvertTheEvening(const std::string &run) {
    const fs::path dir = RunDir(run, kEveningStart, kEveningStop);
    const RunResult result = Run(dir, BackEnd());
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    ASSERT_EQ(ProductRows(dir), kEveningRows);
    ASSERT_EQ(ElecRows("hd_entries"), "1 of which distinct 1");
  }

  static SampleSetup *sample_;
  static std::string problem_;
  static std::string sampleDbCfg_;
  static uint32_t elecKey_;
  static SqlCatalogue withoutElec_;
  static RunEnvironment mirrorLogin_;
  static std::map<std::string, std::string> alone_;
};

SampleSetup *MirroredCatalogue::sample_ = nullptr;
std::string MirroredCatalogue::problem_;
std::string MirroredCatalogue::sampleDbCfg_;
uint32_t MirroredCatalogue::elecKey_ = 0;
SqlCatalogue MirroredCatalogue::withoutElec_;
RunEnvironment MirroredCatalogue::mirrorLogin_;
std::map<std::string, std::string> MirroredCatalogue::alone_;

TEST_P(MirroredCatalogue, TheEveningFirstThenTheWholeDayConvertsTheWholeDay) {
  ConvertTheEvening("evening");
  const fs::path dir = RunDir("day", "", "");
  const RunResult run = Run(dir, BackEnd());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(ProductRows(dir), kDayRows);
  EXPECT_TRUE(Products(dir) == alone_) << "the products differ from the whole catalogue's";
  EXPECT_EQ((run.out + run.err).find("Error"), std::string::npos) << run.out << run.err;
  EXPECT_EQ(ElecRows("hd_entries"), "4 of which distinct 4");
  EXPECT_EQ(ElecRows("m_entries"), "1 of which distinct 1");
  // The evening (its header/data and description rows), then the rest of the day (three rows).
  EXPECT_EQ(ElecAsked(), "2 adding 5");
}

// Every mirror's insert takes half a second (MySQL: a trigger; SQLite has no way to wait in
// one, so its inserts go at their own pace); eight whole-day runs start one after the other,
// each while the ones before it may be mirroring, over a local catalogue without ELEC's rows,
// then over one that holds the evening's.
TEST_P(MirroredCatalogue, EightRunsAtOnceWhileTheMirrorWritesSlowlyGiveSingleRunProducts) {
  for (const bool eveningFirst : {false, true}) {
    SCOPED_TRACE(eveningFirst ? "the evening mirrored first" : "no ELEC rows");
    ASSERT_EQ(WriteLocal(withoutElec_), "");
    const std::string round = eveningFirst ? "evening-first" : "empty";
    if (eveningFirst) ConvertTheEvening(round + "-evening");
    for (const char *table : {"hd", "m"})
      if (IsMySQL())
        LocalValue(std::string("CREATE OR REPLACE TRIGGER slow_") + table + " BEFORE INSERT ON " +
                   table + "_entries FOR EACH ROW SET @slowed = SLEEP(0.5)");
    std::vector<std::pair<pid_t, fs::path>> runs;
    for (int i = 0; i < 8; ++i) {  // a run starts while the ones before it are mirroring
      const fs::path dir = RunDir(round + "-" + std::to_string(i), "", "");
      runs.emplace_back(Start(dir, BackEnd()), dir);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    for (const auto &started : runs) {
      const RunResult run = FinishProgram(started.first, started.second);
      SCOPED_TRACE(started.second.filename().string());
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      EXPECT_EQ(ProductRows(started.second), kDayRows);
      EXPECT_TRUE(Products(started.second) == alone_) << "the products differ from a single run's";
    }
    EXPECT_EQ(ElecRows("hd_entries"), "4 of which distinct 4");
    EXPECT_EQ(ElecRows("m_entries"), "1 of which distinct 1");
  }
}

// The remote does not answer when, after the evening was mirrored, the whole day is asked for:
// the catalogue fetch program runs for ELEC's day; when it fails as well the job ends with an
// error and no product, and when it answers (from a store that knows all of ELEC's files), the
// job converts the whole day from its rows.
TEST_P(MirroredCatalogue, ARemoteDownForTheRestOfTheDayLeavesItToTheFetchProgramOrFailsTheJob) {
  ConvertTheEvening("evening");
  UseRemote("127.0.0.2");
  const fs::path failed = RunDir("fetch-fails", "", "");
  RunResult run = Run(failed, BackEnd(), {{"OSTREL_FAIL_SERVERS", "127.0.0.2"}});
  EXPECT_NE(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find(kConnectFailure), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("Promote: the catalogue rows of ELEC from 2004/007 00:00:00 to "
                         "2004/007 23:59:59 cannot be checked"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Products(failed).size(), 0u);
  EXPECT_EQ(ElecRows("hd_entries"), "1 of which distinct 1");

  std::vector<CatalogueEntry> elec;
  for (const CatalogueEntry &entry : sample_->catalogue().entries)
    if (entry.dataKey == elecKey_) elec.push_back(entry);
  const fs::path store = sample_->root() / "whole-store" / "ESA";
  fs::create_directories(store.parent_path());
  WriteCataloguePair(store.string(), elec);
  const fs::path fetched = RunDir("fetched", "", "");
  run = Run(fetched, BackEnd(), {{"OSTREL_STORE_CATALOGUE", store.string()}});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Products(fetched) == alone_) << "the products differ from the whole catalogue's";
  EXPECT_EQ(ElecRows("hd_entries"), "4 of which distinct 4");
  EXPECT_EQ(ElecAsked(), "1 adding 2");  // only what a remote answered for is recorded
}

// A span where the remote catalogue has no rows of ELEC is asked for once: the next job over it
// connects to no remote (the one it would ask does not answer), and both end with no data.
TEST_P(MirroredCatalogue, ASpanWithoutDataIsAskedForOnce) {
  for (const char *host : {"127.0.0.1", "127.0.0.2"}) {
    SCOPED_TRACE(host);
    UseRemote(host);
    const fs::path dir =
        RunDir(std::string("no-data-") + host, "2004010 00 00 00 0", "2004010 01 00 00 3600");
    const RunResult run = Run(dir, BackEnd(), {{"OSTREL_FAIL_SERVERS", host}});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.out.find("No data found in database."), std::string::npos) << run.out;
    EXPECT_EQ((run.out + run.err).find("Mirror"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(ElecRows("hd_entries"), "0 of which distinct 0");
    EXPECT_EQ(ElecAsked(), "1 adding 1");  // ELEC's description, which holds for day 10 too
  }
}

INSTANTIATE_TEST_SUITE_P(Local, MirroredCatalogue, ::testing::Values("MySQL", "SQLite"),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                           return info.param;
                         });

}  // namespace
}  // namespace e2e
