// Conversions through the real program over a mirrored catalogue: the sample installation with
// the local MariaDB test server (MySQL) or its SQLite file as its catalogue, which lacks every
// row of ELEC, and the remote test server holding the whole sample catalogue as the remote
// catalogue of the sources' fetch server (NetID 127.0.0.1). A job over ELEC's last file mirrors
// that part; a later job over the whole day converts the whole day (the rows of the earlier files
// stored after the last one's, and the local tables with or without keys), alone or eight at
// once while the mirror's inserts are slowed down; a remote that is down when the rest of the day
// must be asked for leaves the job to the catalogue fetch program, and ends it with an error
// saying why when that fails too. The record of the spans asked only adds asks: a span without
// data is asked again and gets the rows the remote gains, and deleting one, some or all of
// ELEC's records as the README says has the next job hold every row of its span; records that
// meet at consecutive milliseconds leave nothing to ask; a record that cannot be read is never
// taken for none. A login without the right to create the record table mirrors all the same; a
// run waiting for a catalogue lock says so and gives up at the bound; a span without rows that
// nothing can fill (a read-only catalogue, a remote down, a failing catalogue fetch program)
// finds no data, over every back end, and says its span cannot be checked. Two jobs over
// overlapping spans started at once each convert their whole span, and a job never takes rows
// committed with their record while it decides for the catalogue's own; a record counting more
// rows than are left has its span asked again, or fails the job saying why, and so does one of
// whose rows one was removed or changed while another was added; a record of an earlier version
// is checked by its count, and one whose count is no number counts for nothing. (This test holds
// zolk_mariadb_local and zolk_mariadb_remote.)
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>
#include <tuple>

#include "tests/engine_e2e/lock_given_up.h"
#include "tests/engine_e2e/product.h"
#include "tests/engine_e2e/program_run.h"
#include "tests/engine_e2e/sample_setup.h"
#include "tests/support/processes.h"
#include "tools/fixtures/immutable_file.h"
#include "tools/fixtures/mariadb_test_server.h"
#include "tools/fixtures/sample_installation.h"
#include "tools/fixtures/sql_catalogue_writer.h"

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
// ELEC's afternoon: its last two files.
const char kAfternoonStart[] = "2004007 12 00 00 43200";
const char kDayStop[] = "2004007 23 59 59 86399";
// The hours ELEC's files begin at.
const long kHour = 3600000;
const char kCannotBeChecked[] =
    "Promote: the catalogue rows of ELEC from 2004/007 00:00:00 to 2004/007 23:59:59 cannot be "
    "checked";
const char kNoDataFound[] = "Database code : No data found in database.";
// The job's message when the catalogue has rows of ELEC's day that it cannot vouch for.
const char kRowsNotWhole[] =
    "elec.Z2P  Z2P_check_zolk_data_online(): The catalogue holds rows of ELEC from 2004/007 "
    "00:00:00 to 2004/007 23:59:59, but cannot say whether they are all there are: ";

size_t Occurrences(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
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
    if (otherEngine_) SetEntryEngine("InnoDB");
  }

  // Gives the MySQL catalogue's entry tables engine (InnoDB again when the test ends).
  void SetEntryEngine(const char *engine) {
    for (const char *table : {"hd_entries", "m_entries"})
      LocalValue(std::string("ALTER TABLE ") + table + " ENGINE=" + engine);
    otherEngine_ = std::string(engine) != "InnoDB";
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
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "elec.Z2P", std::ios::binary) << text;
    return dir;
  }

  // ELEC's spans recorded as asked: how many, and the sum of the rows they count.
  std::string ElecAsked() {
    const std::string spans = " FROM mirrored_spans WHERE data_key=" + std::to_string(elecKey_);
    return LocalValue("SELECT COUNT(*)" + spans) + " counting " +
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
  void ConvertTheEvening(const std::string &run, const RunEnvironment &extra = {}) {
    const fs::path dir = RunDir(run, kEveningStart, kEveningStop);
    const RunResult result = Run(dir, BackEnd(), extra);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    ASSERT_EQ(ProductRows(dir), kEveningRows);
    ASSERT_EQ(ElecRows("hd_entries"), "1 of which distinct 1");
  }

  // The sample's catalogue without ELEC's rows that drop picks.
  static SqlCatalogue SampleWithout(const std::function<bool(const CatalogueEntry &)> &drop) {
    SqlCatalogue catalogue = sample_->catalogue();
    catalogue.entries.clear();
    for (const CatalogueEntry &entry : sample_->catalogue().entries)
      if (entry.dataKey != elecKey_ || !drop(entry)) catalogue.entries.push_back(entry);
    return catalogue;
  }
  // ELEC's header/data row of the file that begins at hour.
  static std::function<bool(const CatalogueEntry &)> FileAt(long hour) {
    return [hour](const CatalogueEntry &entry) {
      return entry.kind != CatalogueFileKind::Description && entry.begin.msec == hour * kHour;
    };
  }

  // The README's statements that have ELEC's spans meeting 2004/007 from to to (milliseconds)
  // asked again: their records go, and ELEC's rows with them when no record of it is left.
  void DeleteRecords(long from, long to) {
    const std::string key = std::to_string(elecKey_);
    LocalValue("DELETE FROM mirrored_spans WHERE data_key=" + key +
               " AND (b_yr, b_day, b_msec) <= (2004, 7, " + std::to_string(to) +
               ") AND (e_yr, e_day, e_msec) >= (2004, 7, " + std::to_string(from) + ")");
    for (const char *table : {"hd_entries", "m_entries"})
      LocalValue(std::string("DELETE FROM ") + table + " WHERE data_key=" + key +
                 " AND NOT EXISTS (SELECT 1 FROM mirrored_spans WHERE data_key=" + key + ")");
  }

  // The products of the elec job over start to stop on the sample's own dBase catalogue.
  static std::map<std::string, std::string> DBaseProducts(const std::string &run,
                                                          const std::string &start,
                                                          const std::string &stop) {
    const fs::path dir = RunDir(run, start, stop);
    const RunResult result = Run(dir, "");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    return Products(dir);
  }

  bool otherEngine_ = false;  // the entry tables' engine is not InnoDB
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

// ELEC's last file mirrored first, then all four: the rows of the first three are stored after
// the last one's, which a catalogue answering by storage order would read first (with tables
// without keys, SQLite and InnoDB give rows as stored).
TEST_P(MirroredCatalogue, TheEveningFirstThenTheWholeDayConvertsTheWholeDay) {
  for (const bool keyless : {false, true}) {
    SCOPED_TRACE(keyless ? "local tables without keys" : "local tables with keys");
    SqlCatalogue local = withoutElec_;
    local.keylessEntries = keyless;
    ASSERT_EQ(WriteLocal(local), "");
    const std::string round = BackEnd() + (keyless ? "-keyless" : "-keyed");
    ConvertTheEvening(round + "-evening");
    const fs::path dir = RunDir(round + "-day", "", "");
    const RunResult run = Run(dir, BackEnd());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(ProductRows(dir), kDayRows);
    EXPECT_TRUE(Products(dir) == alone_) << "the products differ from the whole catalogue's";
    EXPECT_EQ((run.out + run.err).find("Error"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(ElecRows("hd_entries"), "4 of which distinct 4");
    EXPECT_EQ(ElecRows("m_entries"), "1 of which distinct 1");
    // The evening (its header/data and description rows), then the rest of the day, which the
    // description and three header/data rows meet: each record counts the rows meeting its span.
    EXPECT_EQ(ElecAsked(), "2 counting 6");
  }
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
  EXPECT_EQ(run.status, 255) << run.out << run.err;
  EXPECT_EQ(Occurrences(run.out, kConnectFailure), 1u) << run.out;  // one line per connection
  EXPECT_NE(run.err.find(kCannotBeChecked), std::string::npos) << run.err;
  EXPECT_NE(run.out.find(std::string(kRowsNotWhole) +
                         "parts of the span were never asked of a remote catalogue, and neither "
                         "a remote catalogue nor the catalogue fetch program answered for it "
                         "now.\n\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("promote_t"), std::string::npos) << run.out;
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
  EXPECT_EQ(ElecAsked(), "1 counting 2");  // only what a remote answered for is recorded
}

// The record never hides a span without local rows: a span the remote answered with no rows is
// asked again by the next job over it, which gets the rows the remote has gained meanwhile; and
// when neither the remote nor the catalogue fetch program answers, the job finds no data, and
// standard error says that its span cannot be checked.
TEST_P(MirroredCatalogue, ASpanWithoutDataIsAskedAgainAndGetsTheRowsTheRemoteGains) {
  const std::map<std::string, std::string> afternoon =
      DBaseProducts(BackEnd() + "-afternoon-dBase", kAfternoonStart, kDayStop);
  ASSERT_EQ(afternoon.size(), 2u);
  ASSERT_EQ(Write(TestServer::Remote, SampleWithout([](const CatalogueEntry &entry) {
                    return FileAt(12)(entry) || FileAt(18)(entry);
                  })),
            "");
  fs::path dir = RunDir(BackEnd() + "-afternoon-none", kAfternoonStart, kDayStop);
  RunResult run = Run(dir, BackEnd());
  EXPECT_EQ(run.status, 255) << run.out << run.err;
  EXPECT_NE(run.out.find("No data found in database."), std::string::npos) << run.out;

  ASSERT_EQ(Write(TestServer::Remote, sample_->catalogue()), "");  // the afternoon's rows come
  dir = RunDir(BackEnd() + "-afternoon-gained", kAfternoonStart, kDayStop);
  run = Run(dir, BackEnd());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Products(dir) == afternoon) << "the products differ from the dBase catalogue's";
  EXPECT_EQ(ElecRows("hd_entries"), "2 of which distinct 2");

  // Day 10, where the remote has no rows of ELEC: answered with none, then asked again with the
  // remote down and the catalogue fetch program failing.
  const std::string dayTen[] = {"2004010 00 00 00 0", "2004010 01 00 00 3600"};
  dir = RunDir(BackEnd() + "-day-10", dayTen[0], dayTen[1]);
  run = Run(dir, BackEnd());
  EXPECT_EQ(run.status, 255) << run.out << run.err;
  EXPECT_NE(run.out.find("No data found in database."), std::string::npos) << run.out;
  UseRemote("127.0.0.2");
  dir = RunDir(BackEnd() + "-day-10-down", dayTen[0], dayTen[1]);
  run = Run(dir, BackEnd(), {{"OSTREL_FAIL_SERVERS", "127.0.0.2"}});
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.out.find(kNoDataFound), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("Promote: the catalogue rows of ELEC from 2004/010 00:00:00 to 2004/010 "
                         "01:00:00 cannot be checked"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Products(dir).size(), 0u);
}

// ELEC's rows mirrored in three spans (its noon file alone, then the day: the rest of the
// morning and the evening) while the remote lacked the 06:00 file; the remote gains it, and the
// README's statements delete one record (the morning's), some (the morning's and noon's) or all
// of them (with ELEC's rows, as none is left): the next job over the day converts the whole day.
TEST_P(MirroredCatalogue, DeletingOneSomeOrAllRecordsHasTheNextJobHoldTheWholeSpan) {
  const struct {
    const char *what;
    long from, to;  // the span whose records go (milliseconds of 2004/007)
  } cases[] = {
      {"one record", 6 * kHour, 6 * kHour},
      {"some records", 6 * kHour, 13 * kHour},
      {"all records", 0, 24 * kHour - 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(WriteLocal(withoutElec_), "");
    ASSERT_EQ(Write(TestServer::Remote, SampleWithout(FileAt(6))), "");
    const std::string round = BackEnd() + "-" + std::to_string(c.from) + "-" + std::to_string(c.to);
    Run(RunDir(round + "-noon", kAfternoonStart, "2004007 17 59 59 64799"), BackEnd());
    Run(RunDir(round + "-short-day", "", ""), BackEnd());
    ASSERT_EQ(ElecAsked(), "3 counting 6");  // each the description and one header/data row
    ASSERT_EQ(ElecRows("hd_entries"), "3 of which distinct 3");
    ASSERT_EQ(Write(TestServer::Remote, sample_->catalogue()), "");
    DeleteRecords(c.from, c.to);
    const fs::path dir = RunDir(round + "-day", "", "");
    const RunResult run = Run(dir, BackEnd());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Products(dir) == alone_) << "the products differ from the whole catalogue's";
    EXPECT_EQ(ElecRows("hd_entries"), "4 of which distinct 4");
  }
}

// Records that meet at consecutive milliseconds (the end of day 6, 23:59:59.999, and the begin
// of day 7, 00:00:00.000) cover the job over both days: nothing is asked, so a remote that is
// down and a failing catalogue fetch program change nothing.
TEST_P(MirroredCatalogue, RecordsMeetingAtConsecutiveMillisecondsLeaveNothingToAsk) {
  const char *const start = "2004006 12 00 00 43200";
  const std::map<std::string, std::string> expected =
      DBaseProducts(BackEnd() + "-seam-dBase", start, kDayStop);
  ASSERT_EQ(expected.size(), 2u);
  SqlCatalogue local = sample_->catalogue();
  local.mirroredSpans = {{elecKey_, {2004, 6, 0}, {2004, 6, 24 * kHour - 1}, 0, "127.0.0.1"},
                         {elecKey_, {2004, 7, 0}, {2004, 7, 24 * kHour - 1}, 5, "127.0.0.1"}};
  ASSERT_EQ(WriteLocal(local), "");
  UseRemote("127.0.0.2");
  const fs::path dir = RunDir(BackEnd() + "-seam", start, kDayStop);
  const RunResult run = Run(dir, BackEnd(), {{"OSTREL_FAIL_SERVERS", "127.0.0.2"}});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Products(dir) == expected) << "the products differ from the dBase catalogue's";
  EXPECT_EQ((run.out + run.err).find("Mirror"), std::string::npos) << run.out << run.err;
}

// A run waits for a catalogue lock that another process holds (SQLite: an open BEGIN EXCLUSIVE
// on the file; MySQL: the named lock of another run's mirror), says so as soon as it begins to
// wait, and ends with an error once ORMAK_CATALOGUE_LOCK_WAIT (here 3 s) is spent.
TEST_P(MirroredCatalogue, AHeldCatalogueLockIsReportedAndBounded) {
  sqlite3 *file = nullptr;
  MYSQL *server = nullptr;
  std::string problem, held;
  if (IsMySQL()) {
    server = ConnectTestServerAdmin(TestServer::Local, &problem);
    ASSERT_NE(server, nullptr) << problem;
    ASSERT_TRUE(QueryFirstValue(server, "SELECT GET_LOCK('ZOLKtoPDS mirror into zolk', 0)", &held,
                                &problem))
        << problem;
    ASSERT_EQ(held, "1");
  } else {
    ASSERT_EQ(sqlite3_open(SqliteCatalogueFile(Home() / "data").c_str(), &file), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(file, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  const std::string waiting =
      IsMySQL() ? "Catalogue: waiting for the MySQL catalogue's lock 'ZOLKtoPDS mirror into zolk', "
                  "which another process holds (3 s at most)\n"
                : "Catalogue: waiting for the lock of the SQLite catalogue " +
                      SqliteCatalogueFile(Home() / "data").string() +
                      ", which another process holds (3 s at most)\n";
  const fs::path dir = RunDir(BackEnd() + "-locked", "", "");
  const pid_t pid = Start(
      dir, BackEnd(), {{"ORMAK_CATALOGUE_LOCK_WAIT", "3"}, {"OSTREL_FAIL_SERVERS", "127.0.0.1"}});
  ASSERT_GT(pid, 0);
  bool saidWhileWaiting = false;
  for (int i = 0; i < 60000 && !saidWhileWaiting; ++i) {
    siginfo_t ended = {};
    if (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        ended.si_pid != 0)
      break;
    saidWhileWaiting = FileText(dir / "run.err").find(waiting) != std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const RunResult run = FinishProgram(pid, dir);
  if (server) {
    QueryFirstValue(server, "DO RELEASE_LOCK('ZOLKtoPDS mirror into zolk')", &held, &problem);
    mysql_close(server);
  } else {
    sqlite3_exec(file, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(file);
  }
  EXPECT_TRUE(saidWhileWaiting) << run.err;
  EXPECT_EQ(Occurrences(run.err, waiting), 1u) << run.err;
  EXPECT_NE(run.err.find("is still held, and the run has waited 3 s for catalogue locks "
                         "(ORMAK_CATALOGUE_LOCK_WAIT): giving up\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.status, 0) << run.out << run.err;
  EXPECT_EQ(Products(dir).size(), 0u);
}

// A mirror that gives up the catalogue's lock (another process holds it past the bound of 2 s:
// on SQLite a write transaction, on MySQL the mirror's named lock) leaves ELEC's day to the
// catalogue fetch program, once the holder has let go: when that answers with ELEC's rows the
// job converts the whole day; when it answers with none the job finds no data, as over any span
// without rows; only when it fails too is the lock the job's failure.
TEST_P(MirroredCatalogue, AMirrorsLockGivenUpFailsTheJobOnlyWhenNobodyElseAnswers) {
  const fs::path file = SqliteCatalogueFile(Home() / "data");
  const std::string lock = IsMySQL() ? "the MySQL catalogue's lock 'ZOLKtoPDS mirror into zolk'"
                                     : "the lock of the SQLite catalogue " + file.string();
  std::vector<CatalogueEntry> elec;
  for (const CatalogueEntry &entry : sample_->catalogue().entries)
    if (entry.dataKey == elecKey_) elec.push_back(entry);
  const fs::path store = sample_->root() / "lock-store" / "ESA";
  fs::create_directories(store.parent_path());
  WriteCataloguePair(store.string(), elec);
  const struct {
    const char *fetchProgram;
    RunEnvironment env;
  } cases[] = {{"answers with ELEC's rows", {{"OSTREL_STORE_CATALOGUE", store.string()}}},
               {"answers with no rows", {{"OSTREL_ROWS", "none"}}},
               {"fails", {{"OSTREL_FAIL_SERVERS", "127.0.0.1"}}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("the catalogue fetch program ") + c.fetchProgram);
    ASSERT_EQ(WriteLocal(withoutElec_), "");
    sqlite3 *holder = nullptr;
    MYSQL *server = nullptr;
    std::string problem, value;
    if (IsMySQL()) {
      server = ConnectTestServerAdmin(TestServer::Local, &problem);
      ASSERT_NE(server, nullptr) << problem;
      ASSERT_TRUE(QueryFirstValue(server, "SELECT GET_LOCK('ZOLKtoPDS mirror into zolk', 0)",
                                  &value, &problem))
          << problem;
    } else {
      ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    RunEnvironment env = c.env;
    env["ORMAK_CATALOGUE_LOCK_WAIT"] = "2";
    const fs::path dir = RunDir(BackEnd() + "-gave-up-" + c.fetchProgram, "", "");
    const pid_t pid = Start(dir, BackEnd(), env);
    ASSERT_GT(pid, 0);
    // The holder lets go as soon as the mirror has given up, before the catalogue fetch program
    // (which waits for the lock on its own terms) writes.
    process_test::WaitUntil(
        [&] { return FileText(dir / "run.err").find("giving up") != std::string::npos; }, pid);
    if (server) {
      QueryFirstValue(server, "DO RELEASE_LOCK('ZOLKtoPDS mirror into zolk')", &value, &problem);
      mysql_close(server);
    } else {
      sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(holder);
    }
    const RunResult run = FinishProgram(pid, dir);
    // Standard output ends with the job's failure, after the mirror's line on its transaction.
    RunResult failure = run;
    failure.out = run.out.substr(std::min(run.out.rfind("elec.Z2P  "), run.out.size()));
    if (c.env.count("OSTREL_STORE_CATALOGUE")) {
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      EXPECT_TRUE(Products(dir) == alone_) << "the products differ from the whole catalogue's";
    } else if (c.env.count("OSTREL_ROWS")) {
      EXPECT_EQ(run.status, 255) << run.out << run.err;
      EXPECT_EQ(failure.out, std::string("elec.Z2P  ") + kNoDataFound + "\n\n") << run.out;
      EXPECT_EQ(Products(dir).size(), 0u);
    } else {
      ExpectLockGivenUp(failure, "elec.Z2P", lock, 2);
      EXPECT_EQ(Products(dir).size(), 0u);
    }
  }
}

// A mirror into the MySQL catalogue meets a table another client holds: the local record table
// locked (LOCK TABLES), the local entries' rows locked by another transaction (which the mirror's
// writes wait for), the remote entries locked (LOCK TABLES on the remote server). With a bound of
// 3 s the run gives up soon after, says what it waited for on standard error, and, the catalogue
// fetch program failing too, says which of the two failed and why, and ends without a product, the
// lock named as its failure on standard output (not "No data found": the remote has ELEC's rows). A
// run that waited on would wait until the holder lets go, after half a minute.
TEST_P(MirroredCatalogue, AHeldMySqlTableEndsAMirrorSoonAfterTheBound) {
  if (!IsMySQL()) GTEST_SKIP() << "the SQLite catalogue's lock is the file's, tested above";
  const std::string local = "a lock of the MySQL catalogue zolk";
  const std::string remote = "a lock of the remote MySQL catalogue zolk on 127.0.0.1";
  const struct {
    const char *what;
    TestServer server;
    std::vector<std::string> holding;
    const std::string &lock;
    const char *outcome;  // what became of the mirror, up to the failure's own words
  } cases[] = {
      {"the record table locked",
       TestServer::Local,
       {"LOCK TABLES mirrored_spans WRITE"},
       local,
       "was not asked: the local catalogue failed first (PromoteMetaForSource_MySQL() - "
       "mirrored_spans: "},
      {"the entries' rows locked",
       TestServer::Local,
       {"START TRANSACTION", "SELECT COUNT(*) FROM hd_entries FOR UPDATE"},
       local,
       "answered, but the local catalogue did not take its rows (MirrorDatabase::LocalAddRow() - "},
      {"the remote entries locked",
       TestServer::Remote,
       {"LOCK TABLES hd_entries WRITE"},
       remote,
       "failed (MirrorDatabase::RemoteExecute(): "},
  };
  SqlCatalogue withRecords = withoutElec_;  // the record table made, with another source's record
  withRecords.mirroredSpans = {{elecKey_ + 1, {2004, 1, 0}, {2004, 1, 0}, 0, "127.0.0.1"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(WriteLocal(withRecords), "");
    std::string problem, value;
    MYSQL *holder = ConnectTestServerAdmin(c.server, &problem);
    ASSERT_NE(holder, nullptr) << problem;
    for (const std::string &sql : c.holding)
      EXPECT_TRUE(QueryFirstValue(holder, sql, &value, &problem)) << sql << ": " << problem;
    const auto start = std::chrono::steady_clock::now();
    const fs::path dir = RunDir(std::string("MySQL-held-") + c.what, "", "");
    const pid_t pid = Start(
        dir, BackEnd(), {{"ORMAK_CATALOGUE_LOCK_WAIT", "3"}, {"OSTREL_FAIL_SERVERS", "127.0.0.1"}});
    ASSERT_GT(pid, 0);
    const double seconds = SecondsUntilEnd(pid, start, 30);
    mysql_close(holder);
    const RunResult run = FinishProgram(pid, dir);
    EXPECT_LT(seconds, 20) << "the run waited on past the bound";
    ExpectLockGivenUp(run, "elec.Z2P", c.lock, 3);
    // Standard error says which of the two failed, and why.
    EXPECT_NE(run.err.find("Promote: the catalogue rows of ELEC from 2004/007 00:00:00 to 2004/007 "
                           "23:59:59 cannot be checked: the remote catalogue on 127.0.0.1 " +
                           std::string(c.outcome) +
                           "Lock wait timeout exceeded; try restarting transaction); the catalogue "
                           "fetch program on 127.0.0.1 exited with status 1\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Products(dir).size(), 0u);
  }
}

// The MySQL catalogue as a login with no more rights than its work needs: SELECT, INSERT,
// UPDATE and DELETE on the catalogue (and SELECT on mysql.func, which the start-up reads). With
// the record table made by the administrator, the mirror records its spans as usual, sending no
// statement the login may not send; without it, the mirror copies the rows of the job's span
// all the same, keeping no record, and says so once.
TEST_P(MirroredCatalogue, ALeastPrivilegeLoginMirrorsWithOrWithoutTheRecordTable) {
  if (!IsMySQL()) GTEST_SKIP() << "an SQLite catalogue has no logins";
  const std::string account = "'zolk_least'@'localhost'";
  for (const std::string &sql : {"CREATE OR REPLACE USER " + account + " IDENTIFIED BY 'least-pw'",
                                 "GRANT SELECT, INSERT, UPDATE, DELETE ON zolk.* TO " + account,
                                 "GRANT SELECT ON mysql.func TO " + account})
    LocalValue(sql);
  const RunEnvironment login = {{"ORMAK_MYSQL_USER", "zolk_least"},
                                {"ORMAK_MYSQL_PASSWORD", "least-pw"}};
  const std::string noRecord = "keeps no record of the spans asked";

  SqlCatalogue local = withoutElec_;  // the table made, holding a record of another source
  local.mirroredSpans = {{elecKey_ + 1, {2004, 1, 0}, {2004, 1, 0}, 0, "127.0.0.1"}};
  ASSERT_EQ(WriteLocal(local), "");
  ConvertTheEvening("least-evening", login);
  fs::path dir = RunDir("least-day", "", "");
  RunResult run = Run(dir, BackEnd(), login);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Products(dir) == alone_) << "the products differ from the whole catalogue's";
  EXPECT_EQ((run.out + run.err).find("denied"), std::string::npos) << run.out << run.err;
  EXPECT_EQ((run.out + run.err).find(noRecord), std::string::npos) << run.err;
  EXPECT_EQ(ElecAsked(), "2 counting 6");

  ASSERT_EQ(WriteLocal(withoutElec_), "");  // no table, which the login may not make
  dir = RunDir("least-no-table", "", "");
  run = Run(dir, BackEnd(), login);
  LocalValue("DROP USER " + account);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Products(dir) == alone_) << "the products differ from the whole catalogue's";
  EXPECT_EQ(Occurrences(run.err, noRecord), 1u) << run.err;
  EXPECT_NE(run.err.find("CREATE command denied"), std::string::npos) << run.err;
  EXPECT_EQ(ElecRows("hd_entries"), "4 of which distinct 4");
  EXPECT_EQ(LocalValue("SELECT COUNT(*) FROM information_schema.tables WHERE "
                       "table_schema='zolk' AND table_name='mirrored_spans'"),
            "0");
}

// A read-only SQLite catalogue (the file immutable, which holds for the superuser too) lacking
// ELEC's rows: the mirror can write nothing there, the catalogue fetch program fails, and the job
// finds no data, standard error saying that its span cannot be checked; no product.
TEST_P(MirroredCatalogue, AReadOnlyCatalogueWithAFailingFetchProgramCannotCheckItsSpan) {
  if (IsMySQL()) GTEST_SKIP() << "the MySQL catalogue is never read-only";
  ScopedImmutable immutable(SqliteCatalogueFile(Home() / "data").string());
  if (!immutable.on()) GTEST_SKIP() << "the catalogue file cannot be made immutable";
  const fs::path dir = RunDir("read-only", "", "");
  const RunResult run = Run(dir, BackEnd(), {{"OSTREL_FAIL_SERVERS", "127.0.0.1"}});
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.err.find("is read-only: no rows can be mirrored into it"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(kCannotBeChecked), std::string::npos) << run.err;
  EXPECT_NE(run.out.find(kNoDataFound), std::string::npos) << run.out;
  EXPECT_EQ(Products(dir).size(), 0u);
}

// A span where the catalogue has no rows of ELEC (day 9), the remote down and the catalogue
// fetch program failing: the job finds no data, over the dBase catalogue as over the SQL
// catalogue, and an SQL catalogue says on standard error that the span cannot be checked.
TEST_P(MirroredCatalogue, ASpanWithoutRowsThatNothingCanFillFindsNoData) {
  ASSERT_EQ(WriteLocal(sample_->catalogue()), "");
  UseRemote("127.0.0.2");
  for (const std::string &backEnd : {std::string(""), BackEnd()}) {
    SCOPED_TRACE(backEnd.empty() ? "dBase" : backEnd);
    const fs::path dir = RunDir("day-9-" + (backEnd.empty() ? "dBase" : backEnd),
                                "2004009 00 00 00 0", "2004009 23 59 59 86399");
    const RunResult run = Run(dir, backEnd, {{"OSTREL_FAIL_SERVERS", "127.0.0.2"}});
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_NE(run.out.find(std::string("elec.Z2P  ") + kNoDataFound + "\n\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("promote_t"), std::string::npos) << run.out;
    if (!backEnd.empty()) {
      EXPECT_NE(run.err.find("Promote: the catalogue rows of ELEC from 2004/009 00:00:00 to "
                             "2004/009 23:59:59 cannot be checked"),
                std::string::npos)
          << run.err;
    }
    EXPECT_EQ(Products(dir).size(), 0u);
  }
}

// Only a missing record table means that nothing is recorded. After the evening was mirrored,
// ELEC's record cannot be read (a table of other columns in its place; on MySQL, a login that
// may write the record but not read it): the whole day must be asked, no remote can be asked
// without the record, the catalogue fetch program fails, and the job fails saying why, never
// converting the evening alone.
TEST_P(MirroredCatalogue, ARecordThatCannotBeReadNeverLetsAJobEndShort) {
  const std::string account = "'zolk_unread'@'localhost'";
  struct Case {
    const char *what;
    std::vector<std::string> sql;  // run by the administrator after the evening's job
    RunEnvironment login;
  };
  std::vector<Case> cases = {
      {"a table of other columns",
       {"DROP TABLE mirrored_spans", "CREATE TABLE mirrored_spans (data_key BIGINT, note TEXT)",
        "INSERT INTO mirrored_spans VALUES (" + std::to_string(elecKey_) + ", 'other columns')"},
       {}}};
  if (IsMySQL()) {
    Case denied = {"a login that may not read it",
                   {"CREATE OR REPLACE USER " + account + " IDENTIFIED BY 'unread-pw'",
                    "GRANT SELECT ON mysql.func TO " + account,
                    "GRANT INSERT, UPDATE, DELETE ON zolk.mirrored_spans TO " + account},
                   {{"ORMAK_MYSQL_USER", "zolk_unread"}, {"ORMAK_MYSQL_PASSWORD", "unread-pw"}}};
    for (const char *table : {"hierarchy", "hd_entries", "m_entries"})
      denied.sql.push_back(std::string("GRANT SELECT, INSERT, UPDATE, DELETE ON zolk.") + table +
                           " TO " + account);
    cases.push_back(denied);
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(WriteLocal(withoutElec_), "");
    ConvertTheEvening(std::string("unread-evening-") + c.what);
    for (const std::string &sql : c.sql) LocalValue(sql);
    RunEnvironment env = c.login;
    env["OSTREL_FAIL_SERVERS"] = "127.0.0.1";
    const fs::path dir = RunDir(std::string("unread-day-") + c.what, "", "");
    const RunResult run = Run(dir, BackEnd(), env);
    if (!c.login.empty()) LocalValue("DROP USER " + account);
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_NE(run.out.find(std::string(kRowsNotWhole) +
                           "its record of the spans asked of a remote catalogue cannot be read "
                           "(mirrored_spans: "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find(kCannotBeChecked), std::string::npos) << run.err;
    EXPECT_EQ(Products(dir).size(), 0u);
    EXPECT_EQ(ElecRows("hd_entries"), "1 of which distinct 1");
  }
}

// ELEC's morning and afternoon (06:00 to 17:59:59), which overlaps the afternoon and evening
// (12:00 to 23:59:59): two files each, one of them shared.
const char kMorningStart[] = "2004007 06 00 00 21600";
const char kNoonStop[] = "2004007 17 59 59 64799";
const size_t kTwoFilesRows = 2 * kEveningRows;

// Two jobs over overlapping spans (06:00-18:00 and 12:00-24:00) started at once over a local
// catalogue without ELEC's rows and without a record, its tables with and without keys (on MySQL
// also MyISAM tables, which have no snapshot), round after round: each mirrors what it finds
// unasked, and neither converts part of its span.
TEST_P(MirroredCatalogue, TwoOverlappingMirrorsAtOnceNeverEndShort) {
  const std::map<std::string, std::string> morning =
      DBaseProducts(BackEnd() + "-overlap-morning-dBase", kMorningStart, kNoonStop);
  const std::map<std::string, std::string> afternoon =
      DBaseProducts(BackEnd() + "-overlap-afternoon-dBase", kAfternoonStart, kDayStop);
  ASSERT_EQ(morning.size(), 2u);
  for (int round = 0; round < (IsMySQL() ? 6 : 4); ++round) {
    const bool keyless = round % 2 == 1, myIsam = round >= 4;
    SCOPED_TRACE("round " + std::to_string(round) + (keyless ? ", keyless" : ", keyed") +
                 (myIsam ? ", MyISAM" : ""));
    SqlCatalogue local = withoutElec_;
    local.keylessEntries = keyless;
    ASSERT_EQ(WriteLocal(local), "");
    if (myIsam) SetEntryEngine("MyISAM");
    const std::string name = BackEnd() + "-overlap-" + std::to_string(round);
    const fs::path first = RunDir(name + "-afternoon", kAfternoonStart, kDayStop);
    const fs::path second = RunDir(name + "-morning", kMorningStart, kNoonStop);
    const pid_t afternoonRun = Start(first, BackEnd());
    const pid_t morningRun = Start(second, BackEnd());
    for (const auto &[pid, dir, expected] :
         {std::tuple(afternoonRun, first, &afternoon), std::tuple(morningRun, second, &morning)}) {
      const RunResult run = FinishProgram(pid, dir);
      EXPECT_EQ(run.status, 0) << dir << run.out << run.err;
      EXPECT_EQ(ProductRows(dir), kTwoFilesRows) << dir;
      EXPECT_TRUE(Products(dir) == *expected) << dir << ": not the dBase catalogue's products";
    }
    EXPECT_EQ(ElecRows("hd_entries"), "3 of which distinct 3");
  }
}

// The race of the test above made certain (MySQL: another client's table lock holds the job at
// its first look at the rows): the morning's job reads ELEC's record (there is none) and waits
// for the rows; meanwhile the afternoon's rows and their record are committed, as another run's
// mirror commits them. The job reads the rows as of the moment it read the record, so it never
// takes the afternoon's rows for the catalogue's own: it asks the remote for the morning and
// converts both files.
TEST_P(MirroredCatalogue, RowsCommittedWithTheirRecordWhileAJobDecidesAreNotTakenForAllThereAre) {
  if (!IsMySQL()) GTEST_SKIP() << "an SQLite catalogue cannot hold one table while another is read";
  const std::map<std::string, std::string> morning =
      DBaseProducts("held-morning-dBase", kMorningStart, kNoonStop);
  ASSERT_EQ(morning.size(), 2u);
  std::vector<CatalogueEntry> afternoonRows;
  for (const CatalogueEntry &entry : sample_->catalogue().entries)
    if (entry.dataKey == elecKey_ &&
        (entry.kind == CatalogueFileKind::Description || entry.begin.msec >= 12 * kHour))
      afternoonRows.push_back(entry);
  const MirroredSpanRow afternoonRecord = {
      elecKey_, {2004, 7, 12 * kHour}, {2004, 7, 24 * kHour - 1}, 3, "127.0.0.1"};
  for (const bool keyless : {false, true}) {
    SCOPED_TRACE(keyless ? "local tables without keys" : "local tables with keys");
    SqlCatalogue local = withoutElec_;
    local.keylessEntries = keyless;
    ASSERT_EQ(WriteLocal(local), "");
    std::string problem, waiting;
    MYSQL *rows = ConnectTestServerAdmin(TestServer::Local, &problem);
    MYSQL *record = ConnectTestServerAdmin(TestServer::Local, &problem);
    ASSERT_TRUE(rows && record) << problem;
    ASSERT_TRUE(
        QueryFirstValue(rows, "LOCK TABLES hd_entries WRITE, m_entries WRITE", &waiting, &problem))
        << problem;
    const fs::path dir =
        RunDir(std::string("held-morning") + (keyless ? "-keyless" : ""), kMorningStart, kNoonStop);
    const pid_t pid = Start(dir, BackEnd());
    for (int i = 0; i < 2000 && waiting != "1"; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      QueryFirstValue(record,
                      "SELECT COUNT(*) > 0 FROM information_schema.PROCESSLIST WHERE "
                      "STATE='Waiting for table metadata lock'",
                      &waiting, &problem);
    }
    EXPECT_EQ(waiting, "1") << "the job never waited for the rows";
    AddMySqlCatalogueRows(rows, afternoonRows, {});
    AddMySqlCatalogueRows(record, {}, {afternoonRecord});
    QueryFirstValue(rows, "UNLOCK TABLES", &waiting, &problem);
    mysql_close(rows);
    mysql_close(record);
    const RunResult run = FinishProgram(pid, dir);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(ProductRows(dir), kTwoFilesRows);
    EXPECT_TRUE(Products(dir) == morning) << "the products differ from the dBase catalogue's";
    EXPECT_EQ(ElecRows("hd_entries"), "3 of which distinct 3");
  }
}

// ELEC's day mirrored, then its local rows deleted while its record stays; a job over the
// evening has its rows copied again (a table without rows is asked for). The record of the whole
// day then counts more rows than are left there: the next job over the day asks for it again and
// converts it whole; with the remote down and the catalogue fetch program failing, it fails
// saying why, never converting the evening alone.
TEST_P(MirroredCatalogue, RowsGoneWhileTheirRecordStaysAreAskedAgainOrFailTheJob) {
  for (const bool remoteDown : {false, true}) {
    for (const bool keyless : {false, true}) {
      SCOPED_TRACE(std::string(remoteDown ? "remote down" : "remote up") +
                   (keyless ? ", local tables without keys" : ", local tables with keys"));
      SqlCatalogue local = withoutElec_;
      local.keylessEntries = keyless;
      ASSERT_EQ(WriteLocal(local), "");
      const std::string round =
          BackEnd() + (remoteDown ? "-gone-down" : "-gone-up") + (keyless ? "-keyless" : "");
      ASSERT_EQ(Run(RunDir(round + "-first-day", "", ""), BackEnd()).status, 0);
      for (const char *table : {"hd_entries", "m_entries"})
        LocalValue(std::string("DELETE FROM ") + table +
                   " WHERE data_key=" + std::to_string(elecKey_));
      ConvertTheEvening(round + "-evening");
      if (remoteDown) UseRemote("127.0.0.2");
      const fs::path dir = RunDir(round + "-day", "", "");
      const RunResult run = Run(dir, BackEnd(), {{"OSTREL_FAIL_SERVERS", "127.0.0.2"}});
      UseRemote("127.0.0.1");
      if (!remoteDown) {
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(Products(dir) == alone_) << "the products differ from the whole catalogue's";
        EXPECT_EQ(ElecRows("hd_entries"), "4 of which distinct 4");
        continue;
      }
      EXPECT_EQ(run.status, 255) << run.out << run.err;
      EXPECT_NE(run.out.find(std::string(kRowsNotWhole) +
                             "rows that its record of the spans asked of a remote catalogue "
                             "saw there have gone from it or changed, and neither a remote "
                             "catalogue nor the catalogue fetch program answered for it now.\n"),
                std::string::npos)
          << run.out;
      EXPECT_NE(run.err.find(kCannotBeChecked), std::string::npos) << run.err;
      EXPECT_EQ(Products(dir).size(), 0u);
    }
  }
}

// The first half of ELEC's day: its first two files.
const char kFirstHalfStart[] = "2004007 00 00 00 0";
const char kFirstHalfStop[] = "2004007 11 59 59 43199";
// What the job over the first half says when the catalogue cannot vouch for ELEC's rows there.
const char kFirstHalfNotWhole[] =
    "elec.Z2P  Z2P_check_zolk_data_online(): The catalogue holds rows of ELEC from 2004/007 "
    "00:00:00 to 2004/007 11:59:59, but cannot say whether they are all there are: ";
// What standard error says of the first half when the remote is down and the catalogue fetch
// program fails: which of the two failed, and why.
const char kFirstHalfUnchecked[] =
    "Promote: the catalogue rows of ELEC from 2004/007 00:00:00 to 2004/007 11:59:59 cannot be "
    "checked: the remote catalogue on 127.0.0.2 did not answer (MirrorDatabase::MirrorDatabase(): "
    "mysql_real_connect - Can't connect to server on '127.0.0.2' (115)); the catalogue fetch "
    "program on 127.0.0.2 exited with status 1\n";

// ELEC's day mirrored (its record saw the description and four header/data rows, and counts
// five); then, behind the record's back, its 06:00 row is deleted or has its end moved (same
// begin), while a row is added in the evening, inside the record's span but outside the next
// job's, so the count still holds. The job over the first half asks the remote again and converts
// the first half whole (a second record, of the first half); with the remote down and the catalogue
// fetch program failing, it fails saying why, never converting part of the first half.
TEST_P(MirroredCatalogue, ARowRemovedOrChangedUnderARecordIsNoticedThoughAnotherIsAdded) {
  const std::map<std::string, std::string> expected =
      DBaseProducts(BackEnd() + "-changed-first-half-only-dBase", kFirstHalfStart, kFirstHalfStop);
  ASSERT_EQ(expected.size(), 2u);
  const std::string key = std::to_string(elecKey_);
  const std::string sixHundred =
      " WHERE data_key=" + key + " AND b_msec=" + std::to_string(6 * kHour);
  const struct {
    const char *what;
    std::string change;
  } cases[] = {
      {"the 06:00 row deleted", "DELETE FROM hd_entries" + sixHundred},
      {"the 06:00 row's end moved",
       "UPDATE hd_entries SET e_msec=" + std::to_string(11 * kHour) + sixHundred},
  };
  for (const auto &c : cases) {
    for (const bool remoteDown : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (remoteDown ? ", remote down" : ", remote up"));
      ASSERT_EQ(WriteLocal(withoutElec_), "");
      const std::string round =
          BackEnd() + "-changed-" + std::to_string(&c - cases) + (remoteDown ? "-down" : "-up");
      ASSERT_EQ(Run(RunDir(round + "-first-day", "", ""), BackEnd()).status, 0);
      ASSERT_EQ(ElecAsked(), "1 counting 5");
      LocalValue(c.change);
      LocalValue(
          "INSERT INTO hd_entries (data_key, b_yr, b_day, b_msec, e_yr, e_day, e_msec) "
          "VALUES (" +
          key + ", 2004, 7, " + std::to_string(23 * kHour) + ", 2004, 7, " +
          std::to_string(23 * kHour + kHour / 2) + ")");
      if (remoteDown) UseRemote("127.0.0.2");
      const fs::path dir = RunDir(round + "-first-half", kFirstHalfStart, kFirstHalfStop);
      const RunResult run = Run(dir, BackEnd(), {{"OSTREL_FAIL_SERVERS", "127.0.0.2"}});
      UseRemote("127.0.0.1");
      if (!remoteDown) {
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(Products(dir) == expected) << "the products differ from the dBase catalogue's";
        // The first half's record: the description, the 00:00 and 06:00 rows.
        EXPECT_EQ(ElecAsked(), "2 counting 8");
        continue;
      }
      EXPECT_EQ(run.status, 255) << run.out << run.err;
      EXPECT_NE(run.out.find(std::string(kFirstHalfNotWhole) +
                             "rows that its record of the spans asked of a remote catalogue saw "
                             "there have gone from it or changed, and neither a remote catalogue "
                             "nor the catalogue fetch program answered for it now.\n"),
                std::string::npos)
          << run.out;
      EXPECT_NE(run.err.find(kFirstHalfUnchecked), std::string::npos) << run.err;
      EXPECT_EQ(Products(dir).size(), 0u);
    }
  }
}

// A record that an earlier version wrote saw no rows (the catalogue may even lack the table of
// rows seen): it is checked by its count alone, so a row gone below the count has its span asked
// again, and the new record keeps the rows it saw. A record whose count is no number counts for
// nothing: its span is as if never asked. With the remote down and the catalogue fetch program
// failing, the job fails saying why.
TEST_P(MirroredCatalogue, RecordsOfAnEarlierVersionOrWithoutACountAreCheckedAsFarAsTheyHold) {
  const std::map<std::string, std::string> expected =
      DBaseProducts(BackEnd() + "-earlier-first-half-dBase", kFirstHalfStart, kFirstHalfStop);
  ASSERT_EQ(expected.size(), 2u);
  const std::string key = std::to_string(elecKey_);
  const std::vector<std::string> noNumber =
      IsMySQL() ? std::vector<std::string>{"ALTER TABLE mirrored_spans MODIFY copied_rows "
                                           "VARCHAR(20) NOT NULL",
                                           "UPDATE mirrored_spans SET copied_rows='many'"}
                : std::vector<std::string>{"UPDATE mirrored_spans SET copied_rows='many'"};
  const struct {
    const char *what;
    std::vector<std::string> sql;
    const char *why;
  } cases[] = {
      {"an earlier version's record with a row gone",
       {"DROP TABLE mirrored_span_rows", "DELETE FROM hd_entries WHERE data_key=" + key +
                                             " AND b_msec=" + std::to_string(6 * kHour)},
       "rows that its record of the spans asked of a remote catalogue saw there have gone from it "
       "or changed"},
      {"a count that is no number", noNumber,
       "parts of the span were never asked of a remote catalogue"},
  };
  for (const auto &c : cases) {
    for (const bool remoteDown : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (remoteDown ? ", remote down" : ", remote up"));
      SqlCatalogue local = sample_->catalogue();
      local.mirroredSpans = {{elecKey_, {2004, 7, 0}, {2004, 7, 24 * kHour - 1}, 5, "127.0.0.1"}};
      ASSERT_EQ(WriteLocal(local), "");
      for (const std::string &sql : c.sql) LocalValue(sql);
      if (remoteDown) UseRemote("127.0.0.2");
      const fs::path dir = RunDir(
          BackEnd() + "-earlier-" + std::to_string(&c - cases) + (remoteDown ? "-down" : "-up"),
          kFirstHalfStart, kFirstHalfStop);
      const RunResult run = Run(dir, BackEnd(), {{"OSTREL_FAIL_SERVERS", "127.0.0.2"}});
      UseRemote("127.0.0.1");
      if (!remoteDown) {
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(Products(dir) == expected) << "the products differ from the dBase catalogue's";
        EXPECT_EQ(LocalValue("SELECT COUNT(*) FROM mirrored_span_rows WHERE data_key=" + key +
                             " AND b_msec=0 AND e_msec=" + std::to_string(12 * kHour - 1000)),
                  "3");
        continue;
      }
      EXPECT_EQ(run.status, 255) << run.out << run.err;
      EXPECT_NE(run.out.find(std::string(kFirstHalfNotWhole) + c.why +
                             ", and neither a remote catalogue nor the catalogue fetch program "
                             "answered for it now.\n"),
                std::string::npos)
          << run.out;
      EXPECT_NE(run.err.find(kFirstHalfUnchecked), std::string::npos) << run.err;
      EXPECT_EQ(Products(dir).size(), 0u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Local, MirroredCatalogue, ::testing::Values("MySQL", "SQLite"),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                           return info.param;
                         });

}  // namespace
}  // namespace e2e
