// The catalogue mirror against real servers: a source's rows copied from the remote MariaDB
// test server into the local catalogue (the local MariaDB server or an SQLite file) and then
// listed by promotion; a remote that is down, refuses the login or the database, lacks a table
// or has no rows of the source (the meta fetch program runs instead); the record of the spans
// asked (it only adds asks: what no recorded span covers is asked for a mirrored source, and a
// table without rows in the span is asked for whatever is recorded; a source the mirror never
// copied is the local catalogue's own; a span nobody can check lists nothing where there are no
// rows, and fails the listing where there are; only a missing record table means no record); a
// record table the login may not make; a mirror's rows seen by other runs all at once, and none of
// them after a failure; a wait for another run's mirror, bounded; a read-only local catalogue;
// texts with quotes and long texts; and the mirror's own operations.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/db/db.h"
#include "catalogue/db/lock_wait.h"
#include "catalogue/promote/mirror_database.h"
#include "catalogue/promote/mirrored_spans.h"
#include "catalogue/promote/promote.h"
#include "tests/catalogue/promote/harness.h"
#include "tests/catalogue/promote/installation.h"
#include "tests/catalogue/promote/sql_installation.h"
#include "tools/fixtures/mariadb_test_server.h"
#include "tools/fixtures/scratch_dir.h"
#include "tools/fixtures/sql_catalogue_writer.h"

namespace fs = std::filesystem;
using namespace promotetest;
using Args = std::vector<std::string>;
using Table = std::vector<std::vector<std::string>>;

namespace {

const char kConnectFailure[] = "MirrorDatabase::MirrorDatabase(): mysql_real_connect - ";
const char kQuoted[] = "it's \"q\" \\ ;--";
const std::string kLong(200, 'L');

// The remote catalogue numbers its sources in its own way; OTHER's MA is another source.
enum : uint32_t { kRemoteMA = 101, kRemoteMB, kRemoteOQ, kRemoteOtherMA, kRemoteMC };

zolk::fixtures::SqlCatalogue RemoteCatalogue() {
  zolk::fixtures::SqlCatalogue remote;
  remote.hierarchy = {SourceRow("MIR", "MA", kRemoteMA), SourceRow("MIR", "MB", kRemoteMB),
                      SourceRow("MIR", "O'Q", kRemoteOQ),
                      SourceRow("MIR", "MA", kRemoteOtherMA, "OTHER"),
                      SourceRow("MIR", "MC", kRemoteMC)};
  auto row = [&](uint32_t key, long from, long to, long size, const std::string &label,
                 const std::string &date) {
    zolk::fixtures::CatalogueEntry e = SqlRow(key, 2004, 5, from, 2004, 5, to);
    e.size = size;
    e.archiveLabel = label;
    e.archiveDate = date;
    return e;
  };
  remote.entries = {
      row(kRemoteMA, Msec(1, 0), Msec(1, 40), 1000, "TAPE 7", "20040106"),
      row(kRemoteMA, Msec(1, 40), Msec(2, 0), 0, "", ""),
      row(kRemoteMA, Msec(3, 0), Msec(4, 0), 0, "LATER", ""),
      SqlRow(kRemoteMA, 2004, 5, 0, 2004, 6, 0, true),
      SqlRow(kRemoteMB, 2004, 5, 0, 2004, 6, 0, true),
      row(kRemoteOQ, Msec(1, 20), Msec(1, 50), 7, kQuoted, "20041231"),
      row(kRemoteOQ, Msec(1, 40), Msec(2, 10), 8, kLong, ""),
      row(kRemoteOtherMA, Msec(1, 0), Msec(2, 0), 0, "NOT OURS", ""),
  };
  return remote;
}

// The local catalogue knows the mirror's sources and has the rows given of them (none by
// default), and the spans recorded as asked.
zolk::fixtures::SqlCatalogue LocalCatalogue(
    const std::vector<zolk::fixtures::MirroredSpanRow> &asked = {},
    const std::vector<zolk::fixtures::CatalogueEntry> &rows = {}) {
  zolk::fixtures::SqlCatalogue local;
  local.hierarchy = {SourceRow("MIR", "MA"), SourceRow("MIR", "MB"), SourceRow("MIR", "O'Q"),
                     SourceRow("MIR", "MC"), SourceRow("MDOWN", "MD")};
  local.entries = rows;
  local.mirroredSpans = asked;
  return local;
}

// A span of key over 2004 day 5 recorded as answered by the remote test server, counting copied
// rows there.
zolk::fixtures::MirroredSpanRow Asked(DataKey key, long from, long to, int copied) {
  return {key, {2004, 5, from}, {2004, 5, to}, copied, "127.0.0.1"};
}

// A key whose project the configuration and the catalogue lack.
DataKey UnknownKey() {
  DataKeyFields fields = {300, 1, 1, 1, 1};
  DataKey key = 0;
  fields_to_key(&fields, &key);
  return key;
}

std::string Number(unsigned long value) { return std::to_string(value); }

// The local rows of key in table, in time order.
Table LocalRows(const char *table, DataKey key) {
  return Rows(std::string("SELECT data_key, b_yr, b_day, b_msec, e_yr, e_day, e_msec, size, "
                          "archive_label, archive_date FROM ") +
              table + " WHERE data_key=" + Number(key) + " ORDER BY b_yr, b_day, b_msec");
}

// The spans recorded as asked for key (on day 5): begin, end and copied rows, in time order.
Table Recorded(DataKey key) {
  return Rows("SELECT b_msec, e_msec, copied_rows FROM mirrored_spans WHERE data_key=" +
              Number(key) + " ORDER BY b_yr, b_day, b_msec");
}

// The texts of Recorded for a span from to to with copied rows.
std::vector<std::string> Span(long from, long to, int copied) {
  return {Number(from), Number(to), std::to_string(copied)};
}

// What a call printed on standard output and standard error.
struct Printed {
  std::string out;
  std::string err;
};

template <typename Fn>
Printed Capture(Fn fn) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  fn();
  Printed printed;
  printed.out = testing::internal::GetCapturedStdout();
  printed.err = testing::internal::GetCapturedStderr();
  return printed;
}

size_t Occurrences(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Runs fn and answers the text it threw; "" when it threw nothing.
template <typename Fn>
std::string Thrown(Fn fn) {
  try {
    fn();
  } catch (const MirrorError &error) {
    return error.what();
  }
  return "";
}

// What another run's connection to engine's local catalogue answers to sql: the first value of
// the first row, "" for none, or "refused: " and the error.
std::string OtherRunAnswer(Engine engine, const std::string &sql) {
  std::string answer, problem;
  bool answered = false;
  if (engine == Engine::MySQL) {
    MYSQL *connection = ConnectTestServerAdmin(TestServer::Local, &problem);
    if (!connection) return "refused: " + problem;
    answered = zolk::fixtures::QueryFirstValue(connection, sql, &answer, &problem);
    mysql_close(connection);
  } else {
    answered = zolk::fixtures::QueryFirstValue(
        zolk::fixtures::SqliteCatalogueFile(Root() + "/data"), sql, &answer, &problem);
  }
  return answered ? answer : "refused: " + problem;
}

// What another run asks to learn whether a mirror holds engine's writer lock, and the answer
// while none holds it.
std::string WriterLockQuery(Engine engine) {
  return engine == Engine::MySQL ? "SELECT IS_FREE_LOCK('ZOLKtoPDS mirror into zolk')"
                                 : "BEGIN IMMEDIATE TRANSACTION";
}
std::string WriterLockFree(Engine engine) { return engine == Engine::MySQL ? "1" : ""; }

// Writes a row of key 77 over day 5 from msec to msec + 1000 through mirror.
void AddRow(MirrorDatabase &mirror, long msec) {
  mirror.SetTables("hd_entries", "");
  for (const char *name : {"data_key", "b_yr", "b_day", "b_msec", "e_yr", "e_day", "e_msec"})
    mirror.AddField(name);
  for (unsigned long value : {77ul, 2004ul, 5ul, static_cast<unsigned long>(msec), 2004ul, 5ul,
                              static_cast<unsigned long>(msec + 1000)})
    mirror.AddValue(value);
  mirror.LocalAddRow();
}

// The parts of a job's span that a mirror asks for, by the spans recorded as asked: what no
// recorded span covers, each part closed and holding no recorded millisecond, so that a part
// next to a record begins or ends a millisecond away from it (times in milliseconds of 2004 day 5
// unless given).
TEST(MirroredSpans, WhatIsAskedIsWhatNoRecordedSpanCovers) {
  auto at = [](long msec, long day = 5, long year = 2004) { return SpanTime{year, day, msec}; };
  auto span = [&](long from, long to) { return CatalogueSpan{at(from), at(to)}; };
  struct Case {
    const char *what;
    std::vector<CatalogueSpan> recorded;
    CatalogueSpan job;
    std::vector<CatalogueSpan> asked;
  } cases[] = {
      {"nothing recorded", {}, span(10, 20), {span(10, 20)}},
      {"the same span", {span(10, 20)}, span(10, 20), {}},
      {"a wider span", {span(0, 30)}, span(10, 20), {}},
      {"one ending at the job's begin", {span(0, 10)}, span(10, 20), {span(11, 20)}},
      {"one beginning at the job's end", {span(20, 30)}, span(10, 20), {span(10, 19)}},
      {"one outside", {span(30, 40)}, span(10, 20), {span(10, 20)}},
      {"a gap inside", {span(0, 12), span(18, 30)}, span(10, 20), {span(13, 17)}},
      {"spans meeting end to begin", {span(10, 15), span(0, 10), span(15, 20)}, span(0, 20), {}},
      {"gaps at both ends and between",
       {span(12, 14), span(16, 18)},
       span(10, 20),
       {span(10, 11), span(15, 15), span(19, 20)}},
      {"one inside another", {span(5, 12), span(0, 15)}, span(0, 20), {span(16, 20)}},
      {"an instant at a span's end", {span(0, 10)}, span(10, 10), {}},
      {"an instant with nothing recorded", {}, span(10, 10), {span(10, 10)}},
      {"a job ending before its begin", {}, span(20, 10), {span(20, 20)}},
      {"a job ending before its begin, recorded", {span(15, 25)}, span(20, 10), {}},
      {"a record ending before its begin", {span(20, 10)}, span(10, 20), {span(10, 20)}},
      {"across midnight",
       {{at(0), at(0, 6)}},
       {at(82800000), at(3600000, 6)},
       {{at(1, 6), at(3600000, 6)}}},
      {"across the year's end",
       {{at(0, 365, 2003), at(0, 1)}},
       {at(43200000, 365, 2003), at(0, 1)},
       {}},
      // Catalogue times are whole milliseconds: spans that meet at consecutive ones leave none
      // between them, within a day, at midnight and at the end of a year (a leap year's too).
      {"spans meeting at consecutive milliseconds",
       {span(0, 999), span(1000, 2000)},
       span(0, 2000),
       {}},
      {"spans meeting at midnight",
       {{at(0, 100), at(86399999, 100)}, {at(0, 101), at(86399999, 101)}},
       {at(43200000, 100), at(43200000, 101)},
       {}},
      {"spans meeting at the year's end",
       {{at(0, 365, 2003), at(86399999, 365, 2003)}, {at(0, 1), at(3600000, 1)}},
       {at(0, 365, 2003), at(3600000, 1)},
       {}},
      {"spans meeting at a leap year's end",
       {{at(0, 366), at(86399999, 366)}, {at(0, 1, 2005), at(0, 2, 2005)}},
       {at(0, 366), at(0, 2, 2005)},
       {}},
      {"a leap year's last day between",
       {{at(0, 365), at(86399999, 365)}, {at(0, 1, 2005), at(0, 2, 2005)}},
       {at(0, 365), at(0, 2, 2005)},
       {{at(0, 366), at(86399999, 366)}}},
      // A part next to a record stops a millisecond short of it: the part before the afternoon
      // ends at 11:59:59.999, and parts meeting records at midnight and at year ends end on the
      // day's last millisecond or begin on the next day's first.
      {"a part before a record",
       {span(43200000, 86399000)},
       span(21600000, 86399000),
       {span(21600000, 43199999)}},
      {"a part after a record ending at a year's last millisecond",
       {{at(0, 365, 2003), at(86399999, 365, 2003)}},
       {at(43200000, 365, 2003), at(3600000, 1)},
       {{at(0, 1), at(3600000, 1)}}},
      {"a part before a record beginning at a year's first millisecond",
       {{at(0, 1, 2005), at(3600000, 1, 2005)}},
       {at(43200000, 366), at(3600000, 1, 2005)},
       {{at(43200000, 366), at(86399999, 366)}}},
      {"a part before a record beginning at midnight",
       {{at(0, 60), at(3600000, 60)}},
       {at(43200000, 59), at(3600000, 60)},
       {{at(43200000, 59), at(86399999, 59)}}},
      {"one millisecond between",
       {span(0, 998), span(1000, 2000)},
       span(0, 2000),
       {span(999, 999)}},
      {"the job's end a millisecond after a span",
       {span(0, 999)},
       span(0, 1000),
       {span(1000, 1000)}},
      {"the job's begin a millisecond before a span",
       {span(1000, 2000)},
       span(999, 2000),
       {span(999, 999)}},
  };
  for (const Case &c : cases) {
    std::vector<std::vector<long>> asked, expected;
    for (const CatalogueSpan &s : UncoveredSpans(c.recorded, c.job))
      asked.push_back({s.begin.year, s.begin.day, s.begin.msec, s.end.year, s.end.day, s.end.msec});
    for (const CatalogueSpan &s : c.asked)
      expected.push_back(
          {s.begin.year, s.begin.day, s.begin.msec, s.end.year, s.end.day, s.end.msec});
    EXPECT_EQ(expected, asked) << c.what;
  }
}

class MirrorTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Install();
    UseRemoteLogin();
    WriteRemote(RemoteCatalogue());
  }
  static void TearDownTestSuite() { UseDBase(); }

  void Use(Engine engine, const std::vector<zolk::fixtures::MirroredSpanRow> &asked = {},
           const std::vector<zolk::fixtures::CatalogueEntry> &rows = {}) {
    Reset();
    UseLocal(engine, LocalCatalogue(asked, rows));
  }

  // The base names of the entries a fresh job for key lists for flags (over day 5 from
  // begin to end, in milliseconds of day; by default the job's span).
  // BuildDBList's answer goes to *answer.
  // IncompleteListing's text goes to *incomplete.
  static std::vector<std::string> Listed(DataKey key, int flags, Printed *printed = nullptr,
                                         long begin = -1, long end = -1, int *answer = nullptr,
                                         std::string *incomplete = nullptr) {
    auto job = Job({key});
    if (begin >= 0) job->SetBTime(2004, 5, begin);
    if (end >= 0) job->SetETime(2004, 5, end);
    int count = 0;
    Printed p = Capture([&] { count = job->BuildDBList(flags, FILE_OFFLINE, 1000); });
    if (printed) *printed = p;
    if (answer) *answer = count;
    if (incomplete) *incomplete = job->IncompleteListing();
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
      names.push_back(
          fs::path(job->GetEntry(static_cast<unsigned>(i))->GetFName()).filename().string());
    return names;
  }

  static Args Ostrel(const char *server, const char *instrument, const char *vi) {
    return {"Ostrel",   server, "2004:005:01:30:00", "2004:005:01:45:00", "SPACE", "M1", "E1",
            instrument, vi};
  }
};

class MirrorEngines : public MirrorTest, public testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override { Use(GetParam()); }
};

TEST_P(MirrorEngines, RowsOfOneSourceAreCopiedThenListed) {
  DataKey ma = Key("MIR", "MA");
  Printed printed;
  EXPECT_EQ((std::vector<std::string>{"MA20040050000I", "MA20040050100H", "MA20040050100D",
                                      "MA20040050140H", "MA20040050140D"}),
            Listed(ma, LIST_MUBE_BINARY | LIST_HEADER | LIST_DATA, &printed));
  EXPECT_EQ("", printed.out);
  EXPECT_EQ("", printed.err);
  EXPECT_TRUE(harness::ReadCalls(CallLog()).empty()) << "the meta fetch program ran";

  // Under the local key, with the remote's values; SQL NULL stays NULL. Rows outside the
  // span and the rows of other sources (OTHER's MA among them) stay on the remote.
  const std::string k = Number(ma);
  EXPECT_EQ((Table{{k, "2004", "5", "3600000", "2004", "5", "6000000", "1000", "TAPE 7",
                    "2004-01-06 00:00:00"},
                   {k, "2004", "5", "6000000", "2004", "5", "7200000", "0", "NULL", "NULL"}}),
            LocalRows("hd_entries", ma));
  EXPECT_EQ((Table{{k, "2004", "5", "0", "2004", "6", "0", "0", "NULL", "NULL"}}),
            LocalRows("m_entries", ma));
  EXPECT_EQ((Table{{"2", "1"}}),
            Rows("SELECT (SELECT COUNT(*) FROM hd_entries), (SELECT COUNT(*) FROM m_entries)"));
}

// A remote catalogue that answers with no rows of the source in the span has told all there
// is: the meta fetch program does not run for nothing.
TEST_P(MirrorEngines, ARemoteWithoutRowsOfTheSpanIsTheAnswer) {
  for (const char *vi : {"MC", "MB"}) {  // no rows at all; description rows only
    Use(GetParam());
    const DataKey key = Key("MIR", vi);
    Printed printed;
    EXPECT_TRUE(Listed(key, LIST_HEADER | LIST_DATA, &printed).empty()) << vi;
    EXPECT_TRUE(harness::ReadCalls(CallLog()).empty()) << vi << ": the meta fetch program ran";
    EXPECT_EQ(std::string::npos, printed.err.find("Error")) << printed.err;
    EXPECT_TRUE(LocalRows("hd_entries", key).empty()) << vi;
    EXPECT_EQ(std::string(vi) == "MB" ? 1u : 0u, LocalRows("m_entries", key).size()) << vi;
  }
}

TEST_P(MirrorEngines, ARemoteThatIsDownLetsTheMetaFetchProgramRunOnTheSameServer) {
  DataKey md = Key("MDOWN", "MD");
  Printed printed;
  EXPECT_EQ((std::vector<std::string>{"MD20040050130H", "MD20040050130D"}),
            Listed(md, LIST_HEADER | LIST_DATA, &printed));
  EXPECT_EQ((std::vector<Args>{Ostrel("127.0.0.2", "MDOWN", "MD")}), harness::ReadCalls(CallLog()));
  // One line for the failed connection.
  EXPECT_EQ(1u, Occurrences(printed.out, kConnectFailure)) << printed.out;
  EXPECT_EQ(1u, Occurrences(printed.out, "\n")) << printed.out;
  EXPECT_NE(std::string::npos,
            printed.err.find("PromoteMetaForSource_MySQL() Error: MirrorDatabase::"
                             "RemoteExecute() - Database not connected\n"))
      << printed.err;
}

TEST_P(MirrorEngines, TextsWithQuotesAndLongTextsArriveWhole) {
  DataKey oq = Key("MIR", "O'Q");
  EXPECT_EQ((std::vector<std::string>{"O'Q20040050120H", "O'Q20040050140H"}),
            Listed(oq, LIST_HEADER));
  Table rows = LocalRows("hd_entries", oq);
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(kQuoted, rows[0][8]);
  EXPECT_EQ("2004-12-31 00:00:00", rows[0][9]);
  EXPECT_EQ(kLong, rows[1][8]);
  EXPECT_TRUE(harness::ReadCalls(CallLog()).empty());
}

// A job over a narrow span mirrors that span's rows and records the span; a later job over a
// wider span gets the remote's rows of the parts around it, writing only those the local
// catalogue lacks, and records those parts. A job inside the spans asked asks no remote.
TEST_P(MirrorEngines, ANarrowSpanMirroredFirstLeavesNoWiderSpanShort) {
  const DataKey ma = Key("MIR", "MA");
  const int flags = LIST_MUBE_BINARY | LIST_HEADER | LIST_DATA;
  Printed printed;
  EXPECT_EQ((std::vector<std::string>{"MA20040050000I", "MA20040050140H", "MA20040050140D"}),
            Listed(ma, flags, &printed, Msec(1, 50), Msec(1, 55)));
  ASSERT_EQ(1u, LocalRows("hd_entries", ma).size());
  EXPECT_EQ((Table{Span(Msec(1, 50), Msec(1, 55), 2)}), Recorded(ma));
  const std::vector<std::string> wholeSpan = {"MA20040050000I", "MA20040050100H", "MA20040050100D",
                                              "MA20040050140H", "MA20040050140D", "MA20040050300H",
                                              "MA20040050300D"};
  for (int round = 0; round < 2; ++round) {  // the second finds nothing to ask
    EXPECT_EQ(wholeSpan, Listed(ma, flags, &printed, Msec(0, 30), Msec(3, 30))) << round;
    EXPECT_EQ("", printed.out + printed.err);
  }
  EXPECT_EQ(3u, LocalRows("hd_entries", ma).size());
  EXPECT_EQ(1u, LocalRows("m_entries", ma).size());
  // The parts around the first span end and begin a millisecond away from it; each counts the
  // rows that meet it once its answer is in (the day's description and the rows overlapping it
  // among them).
  EXPECT_EQ((Table{Span(Msec(0, 30), Msec(1, 50) - 1, 3), Span(Msec(1, 50), Msec(1, 55), 2),
                   Span(Msec(1, 55) + 1, Msec(3, 30), 3)}),
            Recorded(ma));
  EXPECT_TRUE(harness::ReadCalls(CallLog()).empty()) << "the meta fetch program ran";

  // A span the remote answered for is not asked again: its new row there stays on the remote.
  ExecRemote(
      "INSERT INTO hd_entries (data_key, b_yr, b_day, b_msec, e_yr, e_day, e_msec) "
      "VALUES (" +
      Number(kRemoteMA) + ", 2004, 5, " + Number(Msec(1, 10)) + ", 2004, 5, " +
      Number(Msec(1, 30)) + ")");
  EXPECT_EQ((std::vector<std::string>{"MA20040050100H", "MA20040050100D", "MA20040050140H",
                                      "MA20040050140D"}),
            Listed(ma, LIST_HEADER | LIST_DATA, nullptr, Msec(1, 10), Msec(1, 55)));
  WriteRemote(RemoteCatalogue());
  EXPECT_EQ(3u, LocalRows("hd_entries", ma).size());
  EXPECT_EQ(3u, Recorded(ma).size());
}

// A remote whose time columns are decimals ("2004.00") holds the rows the local catalogue holds as
// integers: a wider span asked after a narrow one writes none of them twice, even into a local
// table without a key, and lists each once.
TEST_P(MirrorEngines, RemoteDecimalTimesMatchTheLocalRowsByTheirNumbers) {
  zolk::fixtures::SqlCatalogue remote = RemoteCatalogue();
  remote.entryTimes = zolk::fixtures::SqlCatalogue::TimeColumns::Decimal;
  WriteRemote(remote);
  zolk::fixtures::SqlCatalogue local = LocalCatalogue();
  local.keylessEntries = true;
  UseLocal(GetParam(), local);
  const DataKey ma = Key("MIR", "MA");
  const int flags = LIST_MUBE_BINARY | LIST_HEADER | LIST_DATA;
  const std::vector<std::string> narrow = Listed(ma, flags, nullptr, Msec(1, 50), Msec(1, 55));
  const std::vector<std::string> wide = Listed(ma, flags, nullptr, Msec(0, 30), Msec(3, 30));
  WriteRemote(RemoteCatalogue());
  EXPECT_EQ((std::vector<std::string>{"MA20040050000I", "MA20040050140H", "MA20040050140D"}),
            narrow);
  EXPECT_EQ((std::vector<std::string>{"MA20040050000I", "MA20040050100H", "MA20040050100D",
                                      "MA20040050140H", "MA20040050140D", "MA20040050300H",
                                      "MA20040050300D"}),
            wide);
  EXPECT_EQ(3u, LocalRows("hd_entries", ma).size());
  EXPECT_EQ(1u, LocalRows("m_entries", ma).size());
}

// A source whose rows the mirror never copied (it has no record) is the local catalogue's own:
// its rows are listed as they are, however they cover the span, and no remote is asked (MD's
// does not answer).
TEST_P(MirrorEngines, ASourceTheMirrorNeverCopiedIsTheLocalCataloguesOwn) {
  const DataKey md = Key("MDOWN", "MD"), ma = Key("MIR", "MA");
  Use(GetParam(), {Asked(ma, Msec(1, 0), Msec(2, 0), 1)});  // the record of another source
  ExecLocal(GetParam(),
            "INSERT INTO hd_entries (data_key, b_yr, b_day, b_msec, e_yr, e_day, e_msec) "
            "VALUES (" +
                Number(md) + ", 2004, 5, " + Number(Msec(1, 40)) + ", 2004, 5, " +
                Number(Msec(2, 0)) + ")");
  Printed printed;
  EXPECT_EQ((std::vector<std::string>{"MD20040050140H", "MD20040050140D"}),
            Listed(md, LIST_HEADER | LIST_DATA, &printed, Msec(1, 0), Msec(2, 0)));
  EXPECT_EQ("", printed.out + printed.err);
  EXPECT_TRUE(harness::ReadCalls(CallLog()).empty()) << "the meta fetch program ran";
  EXPECT_TRUE(Recorded(md).empty());
}

// MD's rows were copied by a mirror over 01:40-02:00; a job over 01:00-02:00 must ask for the
// rest, and MD's remote does not answer: the meta fetch program runs on the same server, and
// when it fails too the listing fails instead of listing the rows it has.
TEST_P(MirrorEngines, AGapOfAMirroredSourceThatNoRemoteAnswersForIsFetchedOrFailsTheListing) {
  const DataKey md = Key("MDOWN", "MD");
  const Args ostrel = {
      "Ostrel", "127.0.0.2", "2004:005:01:00:00", "2004:005:02:00:00", "SPACE", "M1", "E1",
      "MDOWN",  "MD"};
  for (const bool fetchFails : {false, true}) {
    SCOPED_TRACE(fetchFails ? "the meta fetch program fails" : "the meta fetch program answers");
    Use(GetParam(), {Asked(md, Msec(1, 40), Msec(2, 0), 1)});
    ExecLocal(GetParam(),
              "INSERT INTO hd_entries (data_key, b_yr, b_day, b_msec, e_yr, e_day, e_msec) "
              "VALUES (" +
                  Number(md) + ", 2004, 5, " + Number(Msec(1, 40)) + ", 2004, 5, " +
                  Number(Msec(2, 0)) + ")");
    if (fetchFails) setenv("OSTREL_FAIL_SERVERS", "127.0.0.2", 1);
    Printed printed;
    int answer = 0;
    std::string incomplete;
    const std::vector<std::string> listed =
        Listed(md, LIST_HEADER | LIST_DATA, &printed, Msec(1, 0), Msec(2, 0), &answer, &incomplete);
    EXPECT_EQ((std::vector<Args>{ostrel}), harness::ReadCalls(CallLog()));
    EXPECT_EQ(1u, Occurrences(printed.out, kConnectFailure)) << printed.out;
    // Which of the two failed, and why.
    const std::string unchecked =
        "Promote: the catalogue rows of MD from 2004/005 01:00:00 to 2004/005 02:00:00 cannot be "
        "checked: the remote catalogue on 127.0.0.2 did not answer (MirrorDatabase::"
        "MirrorDatabase(): mysql_real_connect - Can't connect to server on '127.0.0.2' (115)); "
        "the catalogue fetch program on 127.0.0.2 exited with status 1\n";
    if (fetchFails) {
      EXPECT_EQ(-1, answer);
      EXPECT_NE(std::string::npos, printed.err.find(unchecked)) << printed.err;
      EXPECT_EQ(
          "The catalogue holds rows of MD from 2004/005 01:00:00 to 2004/005 02:00:00, but cannot "
          "say whether they are all there are: parts of the span were never asked of a remote "
          "catalogue, and neither a remote catalogue nor the catalogue fetch program answered "
          "for it now.",
          incomplete);
    } else {  // the fetch program's row over the job's span
      EXPECT_EQ((std::vector<std::string>{"MD20040050100H", "MD20040050100D", "MD20040050140H",
                                          "MD20040050140D"}),
                listed);
      EXPECT_EQ(std::string::npos, printed.err.find("cannot be checked")) << printed.err;
      EXPECT_EQ("", incomplete);
    }
    EXPECT_EQ(1u, Recorded(md).size()) << "a span nobody answered for is not recorded";
  }
}

// A span where the remote has no rows of the source is asked for whenever a job needs it: the
// answer of no rows records nothing (a source the mirror never copied stays the local
// catalogue's own), and once the remote gains rows there, the next job has them. The meta fetch
// program never runs: the remote answers.
TEST_P(MirrorEngines, ASpanWithoutRowsIsAskedAgainAndGetsTheRowsTheRemoteGains) {
  const DataKey mc = Key("MIR", "MC");
  const int flags = LIST_HEADER | LIST_DATA;
  Printed printed;
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(Listed(mc, flags, &printed).empty()) << round;
    EXPECT_EQ("", printed.out + printed.err) << round;
  }
  EXPECT_TRUE(Recorded(mc).empty());
  ExecRemote(
      "INSERT INTO hd_entries (data_key, b_yr, b_day, b_msec, e_yr, e_day, e_msec) VALUES (" +
      Number(kRemoteMC) + ", 2004, 5, " + Number(Msec(1, 35)) + ", 2004, 5, " +
      Number(Msec(1, 50)) + ")");
  const std::vector<std::string> listed = Listed(mc, flags, &printed);
  WriteRemote(RemoteCatalogue());
  EXPECT_EQ((std::vector<std::string>{"MC20040050135H", "MC20040050135D"}), listed);
  EXPECT_EQ("", printed.out + printed.err);
  EXPECT_EQ((Table{Span(Msec(1, 30), Msec(1, 45), 1)}), Recorded(mc));
  EXPECT_TRUE(harness::ReadCalls(CallLog()).empty()) << "the meta fetch program ran";
}

// Whatever is recorded, a table without rows of a mirrored source in the span is asked for: the
// record covers the span, the rows are gone (deleted, or never committed by another program).
TEST_P(MirrorEngines, RowsGoneWhileTheirRecordStaysAreCopiedAgain) {
  const DataKey ma = Key("MIR", "MA");
  const int flags = LIST_MUBE_BINARY | LIST_HEADER | LIST_DATA;
  const std::vector<std::string> whole = {"MA20040050000I", "MA20040050100H", "MA20040050100D",
                                          "MA20040050140H", "MA20040050140D"};
  EXPECT_EQ(whole, Listed(ma, flags));
  for (const char *table : {"hd_entries", "m_entries"}) {
    SCOPED_TRACE(table);
    ExecLocal(GetParam(), std::string("DELETE FROM ") + table);
    Printed printed;
    EXPECT_EQ(whole, Listed(ma, flags, &printed));
    EXPECT_EQ("", printed.out + printed.err);
    EXPECT_EQ(2u, LocalRows("hd_entries", ma).size());
    EXPECT_EQ(1u, LocalRows("m_entries", ma).size());
  }
  EXPECT_TRUE(harness::ReadCalls(CallLog()).empty()) << "the meta fetch program ran";
}

// A record counts the rows that met its span once the answer was in; fewer there now means rows
// have gone, and the record no longer vouches for the span. MA's record of 01:00-02:00 counts 2
// or 3 rows where the local catalogue holds 2 (its description and the 01:00 row: the 01:40 row
// has gone): with 2 the rows are trusted as they stand; with 3 the span is asked again and the
// record counts the rows now there. MD's remote does not answer: with its count above its rows
// and the meta fetch program failing, the listing fails saying why.
TEST_P(MirrorEngines, ARecordCountingMoreRowsThanAreLeftIsAskedAgainOrFailsTheListing) {
  const DataKey ma = Key("MIR", "MA"), md = Key("MDOWN", "MD");
  const int flags = LIST_MUBE_BINARY | LIST_HEADER | LIST_DATA;
  const std::vector<zolk::fixtures::CatalogueEntry> maRows = {
      SqlRow(ma, 2004, 5, 0, 2004, 6, 0, true),
      SqlRow(ma, 2004, 5, Msec(1, 0), 2004, 5, Msec(1, 40))};
  const struct {
    int counted;
    std::vector<std::string> listed;
    int recordedAfter;
  } cases[] = {
      {2, {"MA20040050000I", "MA20040050100H", "MA20040050100D"}, 2},
      {3,
       {"MA20040050000I", "MA20040050100H", "MA20040050100D", "MA20040050140H", "MA20040050140D"},
       3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("counted " + std::to_string(c.counted));
    Use(GetParam(), {Asked(ma, Msec(1, 0), Msec(2, 0), c.counted)}, maRows);
    Printed printed;
    EXPECT_EQ(c.listed, Listed(ma, flags, &printed, Msec(1, 0), Msec(2, 0)));
    EXPECT_EQ("", printed.out + printed.err);
    EXPECT_EQ((Table{Span(Msec(1, 0), Msec(2, 0), c.recordedAfter)}), Recorded(ma));
  }
  EXPECT_TRUE(harness::ReadCalls(CallLog()).empty()) << "the meta fetch program ran";

  Use(GetParam(), {Asked(md, Msec(1, 0), Msec(2, 0), 2)},
      {SqlRow(md, 2004, 5, Msec(1, 40), 2004, 5, Msec(2, 0))});
  zolk::fixtures::ScopedEnv fails("OSTREL_FAIL_SERVERS", "127.0.0.2");
  Printed printed;
  int answer = 0;
  std::string incomplete;
  EXPECT_TRUE(
      Listed(md, LIST_HEADER | LIST_DATA, &printed, Msec(1, 0), Msec(2, 0), &answer, &incomplete)
          .empty());
  EXPECT_EQ(-1, answer);
  EXPECT_EQ(
      "The catalogue holds rows of MD from 2004/005 01:00:00 to 2004/005 02:00:00, but cannot say "
      "whether they are all there are: rows that its record of the spans asked of a remote "
      "catalogue saw there have gone from it or changed, and neither a remote catalogue nor the "
      "catalogue fetch program answered for it now.",
      incomplete);
  EXPECT_NE(std::string::npos, printed.err.find("cannot be checked")) << printed.err;
}

// A record keeps the rows it saw (their table and times) beside its count, and vouches only
// while each is still there unchanged. MA mirrored over 01:00-02:00 saw its description and its
// two header/data rows. With a table of other columns in place of the rows seen, the record can
// vouch for nothing: the span must be asked, which the mirror cannot do without them, and with
// the meta fetch program failing the listing fails saying why, and standard error says that the
// remote was not asked, and why.
TEST_P(MirrorEngines, ARecordKeepsTheRowsItSawAndVouchesForNothingWithoutThem) {
  const DataKey ma = Key("MIR", "MA");
  const int flags = LIST_MUBE_BINARY | LIST_HEADER | LIST_DATA;
  EXPECT_EQ(5u, Listed(ma, flags, nullptr, Msec(1, 0), Msec(2, 0)).size());
  EXPECT_EQ(
      (Table{{"hd_entries", "3600000", "6000000"},
             {"hd_entries", "6000000", "7200000"},
             {"m_entries", "0", "0"}}),
      Rows("SELECT entry_table, row_b_msec, row_e_msec FROM mirrored_span_rows WHERE "
           "data_key=" +
           Number(ma) + " AND b_msec=" + Number(Msec(1, 0)) + " ORDER BY entry_table, row_b_msec"));

  ExecLocal(GetParam(), "DROP TABLE mirrored_span_rows");
  ExecLocal(GetParam(), "CREATE TABLE mirrored_span_rows (data_key BIGINT, note VARCHAR(20))");
  zolk::fixtures::ScopedEnv fails("OSTREL_FAIL_SERVERS", "127.0.0.1");
  Printed printed;
  int answer = 0;
  std::string incomplete;
  EXPECT_TRUE(Listed(ma, flags, &printed, Msec(1, 0), Msec(2, 0), &answer, &incomplete).empty());
  EXPECT_EQ(-1, answer);
  EXPECT_NE(std::string::npos,
            incomplete.find("the rows of its spans asked of a remote catalogue cannot be read "
                            "(mirrored_span_rows: "))
      << incomplete;
  EXPECT_NE(std::string::npos,
            printed.err.find("cannot be checked: the remote catalogue on 127.0.0.1 was not asked: "
                             "the local catalogue failed first ("))
      << printed.err;
}

// Only a missing record table means that nothing is recorded. A table of other columns cannot
// be read: a source with local rows in the span (MA) must have its span asked, which the mirror
// cannot do without its record; when the meta fetch program fails as well, the listing fails
// saying why. A source without local rows there (MB) lists none, as the catalogue says.
TEST_P(MirrorEngines, ARecordThatCannotBeReadIsNeverTakenForNone) {
  const DataKey ma = Key("MIR", "MA"), mb = Key("MIR", "MB");
  Use(GetParam(), {}, {SqlRow(ma, 2004, 5, Msec(1, 0), 2004, 5, Msec(1, 40))});
  MirrorRecord record = ReadMirrorRecord(ma);
  EXPECT_TRUE(record.readable);
  EXPECT_FALSE(record.mirrored);

  ExecLocal(GetParam(), "CREATE TABLE mirrored_spans (data_key BIGINT, note VARCHAR(20))");
  ExecLocal(GetParam(), "INSERT INTO mirrored_spans VALUES (" + Number(ma) + ", 'other columns')");
  record = ReadMirrorRecord(ma);
  EXPECT_FALSE(record.readable);
  EXPECT_EQ(0u, std::string(dbErrorMsg()).find("mirrored_spans: ")) << dbErrorMsg();

  zolk::fixtures::ScopedEnv fails("OSTREL_FAIL_SERVERS", "127.0.0.1");
  Printed printed;
  int answer = 0;
  std::string incomplete;
  EXPECT_TRUE(Listed(ma, LIST_HEADER, &printed, -1, -1, &answer, &incomplete).empty());
  EXPECT_EQ(-1, answer);
  EXPECT_EQ(0u, incomplete.find("The catalogue holds rows of MA from 2004/005 01:30:00 to "
                                "2004/005 01:45:00, but cannot say whether they are all there "
                                "are: its record of the spans asked of a remote catalogue cannot "
                                "be read (mirrored_spans: "))
      << incomplete;
  EXPECT_NE(std::string::npos, printed.err.find("MA from 2004/005 01:30:00 to 2004/005 01:45:00 "
                                                "cannot be checked"))
      << printed.err;
  EXPECT_TRUE(LocalRows("hd_entries", ma).size() == 1) << "the mirror wrote rows";

  EXPECT_TRUE(Listed(mb, LIST_HEADER, &printed, -1, -1, &answer, &incomplete).empty());
  EXPECT_EQ(0, answer);
  EXPECT_EQ("", incomplete);
  EXPECT_NE(std::string::npos, printed.err.find("MB from 2004/005 01:30:00 to 2004/005 01:45:00 "
                                                "cannot be checked"))
      << printed.err;
}

// The records of a mirrored source's spans are deleted to have them asked again: one of them,
// some of them, or all of them (and with the last record the source's rows, as the README says:
// a source without records is the local catalogue's own). Each time, the next job over the
// spans holds every row the remote has there, the rows the remote gained since it was asked
// among them.
TEST_P(MirrorEngines, DeletedRecordsAreAskedAgainWhetherOneSomeOrAllGo) {
  const DataKey ma = Key("MIR", "MA");
  const int flags = LIST_MUBE_BINARY | LIST_HEADER | LIST_DATA;
  const std::string key = Number(ma);
  // The README's statements for records that meet 01:00 to 01:59:59.999, the source's rows
  // deleted too when no record of it is left.
  const auto deleteRecords = [&](long from, long to) {
    ExecLocal(GetParam(), "DELETE FROM mirrored_spans WHERE data_key=" + key +
                              " AND (b_yr, b_day, b_msec) <= (2004, 5, " + Number(to) +
                              ") AND (e_yr, e_day, e_msec) >= (2004, 5, " + Number(from) + ")");
    for (const char *table : {"hd_entries", "m_entries"})
      ExecLocal(GetParam(),
                std::string("DELETE FROM ") + table + " WHERE data_key=" + key +
                    " AND NOT EXISTS (SELECT 1 FROM mirrored_spans WHERE data_key=" + key + ")");
  };
  struct Case {
    const char *what;
    long from, to;  // the span whose records go
  } cases[] = {
      {"one record", Msec(1, 0), Msec(1, 0)},
      {"some records", Msec(1, 0), Msec(1, 40)},
      {"all records", 0, Msec(23, 59)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Use(GetParam());
    // Three spans asked: 01:00-01:30, 01:30-01:45 and 01:45-02:30 (3 records).
    Listed(ma, flags, nullptr, Msec(1, 30), Msec(1, 45));
    Listed(ma, flags, nullptr, Msec(1, 0), Msec(2, 30));
    ASSERT_EQ(3u, Recorded(ma).size());
    ExecRemote(
        "INSERT INTO hd_entries (data_key, b_yr, b_day, b_msec, e_yr, e_day, e_msec) "
        "VALUES (" +
        Number(kRemoteMA) + ", 2004, 5, " + Number(Msec(1, 5)) + ", 2004, 5, " +
        Number(Msec(1, 10)) + ")");
    deleteRecords(c.from, c.to);
    Printed printed;
    const std::vector<std::string> listed = Listed(ma, flags, &printed, Msec(1, 0), Msec(2, 30));
    WriteRemote(RemoteCatalogue());
    EXPECT_EQ((std::vector<std::string>{"MA20040050000I", "MA20040050100H", "MA20040050100D",
                                        "MA20040050105H", "MA20040050105D", "MA20040050140H",
                                        "MA20040050140D"}),
              listed);
    EXPECT_EQ("", printed.out + printed.err);
    EXPECT_EQ(3u, LocalRows("hd_entries", ma).size());
    EXPECT_EQ(1u, LocalRows("m_entries", ma).size());
  }
  EXPECT_TRUE(harness::ReadCalls(CallLog()).empty()) << "the meta fetch program ran";
}

INSTANTIATE_TEST_SUITE_P(Local, MirrorEngines, testing::Values(Engine::MySQL, Engine::SQLite),
                         [](const testing::TestParamInfo<Engine> &info) {
                           return EngineName(info.param);
                         });

class MirrorSqlite : public MirrorTest {
 protected:
  void SetUp() override { Use(Engine::SQLite); }
};

TEST_F(MirrorSqlite, AnswersOfTheRemoteCopy) {
  struct Case {
    const char *what;
    DataKey key;
    std::vector<const char *> names;
    std::vector<zolk::fixtures::MirroredSpanRow> asked;
    const char *server;
    DBPromoteStatus answer;
    size_t hdRows;
    std::vector<zolk::fixtures::CatalogueEntry> rows;  // the local rows
  } cases[] = {
      {"by names", 0, {"SPACE", "M1", "E1", "MIR", "MA"}, {}, "127.0.0.1", META_COPIED, 2, {}},
      {"description rows only", Key("MIR", "MB"), {}, {}, "127.0.0.1", META_NO_ROWS, 0, {}},
      {"no rows of the source", Key("MIR", "MC"), {}, {}, "127.0.0.1", META_NO_ROWS, 0, {}},
      {"a key without names", UnknownKey(), {}, {}, "127.0.0.1", META_NOT_COPIED, 0, {}},
      {"names without a key",
       0,
       {"SPACE", "M1", "E1", "MIR", "NOPE"},
       {},
       "127.0.0.1",
       META_NOT_COPIED,
       0,
       {}},
      // Nothing is left to ask (both tables hold rows there), so the server that does not
      // answer is not connected to.
      {"every part asked before",
       Key("MIR", "MA"),
       {},
       {Asked(Key("MIR", "MA"), Msec(1, 0), Msec(1, 40), 1),
        Asked(Key("MIR", "MA"), Msec(1, 40), Msec(2, 0), 0)},
       "127.0.0.2",
       META_NO_ROWS,
       1,
       {SqlRow(Key("MIR", "MA"), 2004, 5, Msec(1, 0), 2004, 5, Msec(1, 40)),
        SqlRow(Key("MIR", "MA"), 2004, 5, 0, 2004, 6, 0, true)}},
  };
  for (const Case &c : cases) {
    Use(Engine::SQLite, c.asked, c.rows);
    auto job = Job({});
    DBPromoteStatus answer = -1;
    Printed printed = Capture([&] {
      answer = c.names.empty()
                   ? job->PromoteMetaForSource_MYSQL(c.server, c.key, nullptr, nullptr, nullptr,
                                                     nullptr, nullptr)
                   : job->PromoteMetaForSource_MYSQL(c.server, 0, c.names[0], c.names[1],
                                                     c.names[2], c.names[3], c.names[4]);
    });
    EXPECT_EQ(c.answer, answer) << c.what;
    EXPECT_EQ("", printed.out + printed.err) << c.what;
    EXPECT_EQ(std::to_string(c.hdRows), Rows("SELECT COUNT(*) FROM hd_entries")[0][0]) << c.what;
  }
  auto job = Job({});
  EXPECT_DEATH(job->PromoteMetaForSource_MYSQL("127.0.0.1", Key("MIR", "MA"), "SPACE", "M1", "E1",
                                               "MIR", "MA"),
               "local_data_key != 0");
}

TEST_P(MirrorEngines, AWrongDatabaseOrAMissingRemoteTableCopiesNothing) {
  // A database the login may not use: the connection fails, the query throws.
  Printed printed = Capture([] {
    MirrorDatabase mirror("127.0.0.1", "nosuch");
    mirror.SetRemoteQuery("SELECT 1");
    try {
      mirror.RemoteExecute();
      ADD_FAILURE() << "no throw";
    } catch (const MirrorError &error) {
      EXPECT_STREQ("MirrorDatabase::RemoteExecute() - Database not connected\n", error.what());
    }
  });
  EXPECT_EQ(1u, Occurrences(printed.out, kConnectFailure)) << printed.out;
  EXPECT_NE(std::string::npos, printed.out.find("nosuch")) << printed.out;

  // A remote catalogue without hd_entries: the description rows copied before are taken back,
  // nothing is recorded, the answer is "nothing copied" (the meta fetch program runs next), and
  // the writer's lock is free again.
  ExecRemote("RENAME TABLE hd_entries TO hd_entries_away");
  DataKey ma = Key("MIR", "MA");
  auto job = Job({ma});
  DBPromoteStatus answer = -1;
  printed = Capture([&] {
    answer = job->PromoteMetaForSource_MYSQL("127.0.0.1", ma, nullptr, nullptr, nullptr, nullptr,
                                             nullptr);
  });
  ExecRemote("RENAME TABLE hd_entries_away TO hd_entries");
  EXPECT_EQ(META_NOT_COPIED, answer);
  EXPECT_EQ(0u, printed.err.find("PromoteMetaForSource_MySQL() Error: MirrorDatabase::"
                                 "RemoteExecute(): Table 'zolk.hd_entries' doesn't exist\n"))
      << printed.err;
  EXPECT_TRUE(LocalRows("m_entries", ma).empty());
  EXPECT_TRUE(LocalRows("hd_entries", ma).empty());
  EXPECT_TRUE(Recorded(ma).empty());
  EXPECT_EQ(WriterLockFree(GetParam()), OtherRunAnswer(GetParam(), WriterLockQuery(GetParam())));
}

TEST_F(MirrorSqlite, TheLoginIsASettingAndItsPasswordIsNeverPrinted) {
  setenv("ORMAK_MIRROR_USER", "intruder", 1);
  setenv("ORMAK_MIRROR_PASSWORD", "s3cret-word", 1);
  DataKey ma = Key("MIR", "MA");
  Printed printed;
  std::vector<std::string> listed = Listed(ma, LIST_HEADER, &printed);
  // Unset, the login is "nobody" without a password, the test server's own by default.
  const char *remoteUser = std::getenv("ZOLK_MYSQL_REMOTE_USER");
  const char *remotePassword = std::getenv("ZOLK_MYSQL_REMOTE_PASSWORD");
  if (remoteUser && std::string(remoteUser) == "nobody" && (!remotePassword || !*remotePassword)) {
    unsetenv("ORMAK_MIRROR_USER");
    unsetenv("ORMAK_MIRROR_PASSWORD");
    MirrorDatabase mirror("127.0.0.1", "zolk");
    mirror.SetRemoteQuery("SELECT CURRENT_USER()");
    EXPECT_EQ("", Thrown([&] { mirror.RemoteExecute(); }));
    EXPECT_STREQ("nobody@127.0.0.1", mirror.RemoteFieldValue(0));
  }
  UseRemoteLogin();
  EXPECT_NE(std::string::npos, printed.out.find("Access denied for user 'intruder'"))
      << printed.out;
  EXPECT_EQ(std::string::npos, (printed.out + printed.err).find("s3cret"));
  EXPECT_EQ((std::vector<std::string>{"MA20040050130H"}), listed);  // the meta fetch program's
  EXPECT_EQ((std::vector<Args>{Ostrel("127.0.0.1", "MIR", "MA")}), harness::ReadCalls(CallLog()));
}

TEST_F(MirrorSqlite, AValueWithANulCharacterIsRefusedNotCut) {
  ExecRemote("UPDATE hd_entries SET archive_label=CONCAT('a', CHAR(0), 'b') WHERE data_key=" +
             Number(kRemoteOQ));
  DataKey oq = Key("MIR", "O'Q");
  auto job = Job({oq});
  DBPromoteStatus answer = -1;
  Printed printed = Capture([&] {
    answer = job->PromoteMetaForSource_MYSQL("127.0.0.1", oq, nullptr, nullptr, nullptr, nullptr,
                                             nullptr);
  });
  WriteRemote(RemoteCatalogue());
  EXPECT_EQ(META_NOT_COPIED, answer);
  EXPECT_NE(std::string::npos,
            printed.err.find("RemoteFieldValue() - the value of archive_label holds a NUL"))
      << printed.err;
  EXPECT_TRUE(LocalRows("hd_entries", oq).empty());
}

TEST_F(MirrorSqlite, RemoteResultsAndLocalRows) {
  MirrorDatabase mirror("127.0.0.1", "zolk");
  EXPECT_STREQ("", mirror.RemoteFieldName(0));
  EXPECT_STREQ("", mirror.RemoteFieldValue(0));
  EXPECT_EQ(0, mirror.RemoteNumRows());
  EXPECT_EQ("MirrorDatabase::RemoteNextRow() = _remote_result = NULL\n",
            Thrown([&] { mirror.RemoteNextRow(); }));

  mirror.SetRemoteQuery(
      "SELECT b_yr, archive_label FROM hd_entries WHERE data_key=101 "
      "ORDER BY b_msec");
  ASSERT_NE(nullptr, mirror.RemoteExecute());
  EXPECT_EQ(3, mirror.RemoteNumRows());
  EXPECT_EQ(2, mirror.RemoteNumFields());
  EXPECT_STREQ("archive_label", mirror.RemoteFieldName(1));
  EXPECT_STREQ("", mirror.RemoteFieldName(2));
  EXPECT_TRUE(mirror.RemoteFieldIsNumeric(0));
  EXPECT_FALSE(mirror.RemoteFieldIsNumeric(1));
  EXPECT_STREQ("TAPE 7", mirror.RemoteFieldValue(1));
  mirror.RemoteNextRow();
  EXPECT_EQ(nullptr, mirror.RemoteFieldValue(1));  // SQL NULL
  mirror.RemoteNextRow();
  mirror.RemoteNextRow();
  EXPECT_STREQ("", mirror.RemoteFieldValue(0));  // past the last row

  mirror.SetRemoteQuery("SELECT * FROM nosuch");
  EXPECT_EQ(0u, Thrown([&] {
                  mirror.RemoteExecute();
                }).find("MirrorDatabase::RemoteExecute(): Table 'zolk.nosuch' doesn't exist"));

  // A row built by name: values are trimmed, a null text is SQL NULL.
  mirror.SetTables("hd_entries", nullptr);
  const char *const names[] = {"data_key", "b_yr",   "b_day",         "b_msec",      "e_yr",
                               "e_day",    "e_msec", "archive_label", "archive_date"};
  const char *const values[] = {" 77", "2004\t", "5",           "0",    "2004",
                                "5",   "1",      "\r\n x y \n", nullptr};
  for (int i = 0; i < 9; ++i) {
    mirror.AddField(names[i]);
    mirror.AddValue(values[i]);
  }
  mirror.LocalAddRow();
  EXPECT_EQ((Table{{"77", "2004", "5", "0", "2004", "5", "1", "NULL", "x y", "NULL"}}),
            LocalRows("hd_entries", 77));

  struct Refused {
    const char *what;
    std::vector<const char *> fields;
    size_t values;
    std::string thrown;
  } refused[] = {
      {"no fields", {}, 0, "MirrorDatabase::LocalAddRow() - ERROR: "},
      {"more fields than values",
       {"data_key", "b_yr"},
       1,
       "MirrorDatabase::LocalAddRow() - There should be the same number of fields and values "
       "used.\n"},
      {"a name that is not plain",
       {"data_key, b_yr) VALUES (1, 2); --"},
       1,
       "MirrorDatabase::LocalAddRow() - not a plain SQL name: "},
      {"a column the table lacks", {"nosuch"}, 1, "MirrorDatabase::LocalAddRow() - ERROR: "},
      {"a row without its times", {"data_key"}, 1, "MirrorDatabase::LocalAddRow() - ERROR: "},
  };
  for (const Refused &r : refused) {
    MirrorDatabase fresh("127.0.0.1", "zolk");
    fresh.SetTables("hd_entries", "");
    for (const char *field : r.fields) fresh.AddField(field);
    for (size_t i = 0; i < r.values; ++i) fresh.AddValue(1ul);
    EXPECT_EQ(0u, Thrown([&] { fresh.LocalAddRow(); }).find(r.thrown)) << r.what;
  }
  EXPECT_EQ(1u, LocalRows("hd_entries", 77).size());
}

TEST_F(MirrorSqlite, TablesAndSchemas) {
  ExecRemote("CREATE OR REPLACE TABLE keyed (a INT NOT NULL, b VARCHAR(20), KEY k (a, b))");
  MirrorDatabase mirror("127.0.0.1", "zolk");
  EXPECT_TRUE(mirror.LocalTableExists("hd_entries"));
  EXPECT_FALSE(mirror.LocalTableExists("keyed_copy"));

  // A plain key line: the table, then its index.
  EXPECT_EQ("", Thrown([&] { mirror.LocalAddTable("keyed", "keyed_copy"); }));
  EXPECT_EQ((Table{{"index", "keyed_copy_index1"}, {"table", "keyed_copy"}}),
            Rows("SELECT type, name FROM sqlite_master WHERE tbl_name='keyed_copy' ORDER BY "
                 "type"));
  // An existing table stays; the one-name form drops and makes it again.
  ExecLocal(Engine::SQLite, "INSERT INTO keyed_copy VALUES (1, 'x')");
  EXPECT_EQ("", Thrown([&] { mirror.LocalAddTable("keyed", "keyed_copy"); }));
  EXPECT_EQ((Table{{"1"}}), Rows("SELECT COUNT(*) FROM keyed_copy"));
  EXPECT_EQ("", Thrown([&] { mirror.LocalAddTable("keyed", ""); }));
  ExecLocal(Engine::SQLite, "INSERT INTO keyed VALUES (2, 'y')");
  EXPECT_EQ("", Thrown([&] { mirror.LocalAddTable("keyed"); }));
  EXPECT_EQ((Table{{"0"}}), Rows("SELECT COUNT(*) FROM keyed"));

  // The catalogue tables have primary keys, which the rewrite does not take.
  EXPECT_EQ(0u, Thrown([&] {
                  mirror.LocalAddTable("hd_entries", "hd_copy");
                }).find("MirrorDatabase::LocalAddTable() - "));
  EXPECT_FALSE(mirror.LocalTableExists("hd_copy"));
  EXPECT_EQ(0u, Thrown([&] {
                  mirror.LocalAddTable("nosuch", "x");
                }).find("MirrorDatabase::LocalAddTable() - mysql_query: "));

  // Same columns in the same order, by name.
  mirror.SetRemoteQuery("SELECT a, b FROM keyed");
  mirror.RemoteExecute();
  EXPECT_TRUE(mirror.SameSchemas("keyed_copy"));
  EXPECT_FALSE(mirror.SameSchemas("hd_entries"));
  mirror.SetRemoteQuery("SELECT b, a FROM keyed");
  mirror.RemoteExecute();
  EXPECT_FALSE(mirror.SameSchemas("keyed_copy"));
  EXPECT_EQ(0u, Thrown([&] {
                  mirror.SameSchemas("nosuch");
                }).find("MirrorDatabase::SameSchemas() - dbQuery: "));

  Capture([] {
    MirrorDatabase down("127.0.0.2", "zolk");
    EXPECT_EQ("MirrorDatabase::LocalAddTable() - Database not connected\n",
              Thrown([&] { down.LocalAddTable("keyed", ""); }));
  });
  ExecRemote("DROP TABLE keyed");
}

TEST_F(MirrorSqlite, TransactionStepsReportTheirFailures) {
  MirrorDatabase mirror("127.0.0.1", "zolk");
  Printed printed = Capture([&] {
    mirror.BeginTransaction();
    mirror.BeginTransaction();
    mirror.EndTransaction();
    mirror.EndTransaction();
  });
  EXPECT_EQ(0u, printed.out.find("MirrorDatabase::BeginTransaction - begin transaction error: "))
      << printed.out;
  EXPECT_NE(std::string::npos,
            printed.out.find("\nMirrorDatabase::EndTransaction - end transaction error: "))
      << printed.out;
  EXPECT_EQ(2u, Occurrences(printed.out, "\n"));
}

// Other runs see a mirror's rows all at once when it ends, never some of them, and a second
// mirror cannot write until the first has ended.
TEST_P(MirrorEngines, AMirrorsRowsBecomeVisibleTogetherWhenItEnds) {
  const Engine engine = GetParam();
  const std::string count = "SELECT COUNT(*) FROM hd_entries";
  const std::string otherWriter = WriterLockQuery(engine);
  MirrorDatabase mirror("127.0.0.1", "zolk");
  mirror.BeginTransaction();
  for (long msec : {0L, 1000L}) {
    AddRow(mirror, msec);
    EXPECT_EQ("0", OtherRunAnswer(engine, count)) << msec;
  }
  EXPECT_EQ(engine == Engine::MySQL ? "0" : "refused: database is locked",
            OtherRunAnswer(engine, otherWriter));
  Printed printed = Capture([&] { mirror.EndTransaction(); });
  EXPECT_EQ("", printed.out + printed.err);
  EXPECT_EQ("2", OtherRunAnswer(engine, count));
  EXPECT_EQ(WriterLockFree(engine), OtherRunAnswer(engine, otherWriter));
}

// A mirror deleted while any exception unwinds (one that is not a MirrorError as well) takes
// back what it wrote and lets the writer's lock go.
TEST_P(MirrorEngines, AnExceptionMidMirrorRollsBackAndLetsTheLockGo) {
  const Engine engine = GetParam();
  try {
    MirrorDatabase mirror("127.0.0.1", "zolk");
    ASSERT_TRUE(mirror.BeginTransaction());
    AddRow(mirror, 0);
    throw std::bad_alloc();
  } catch (const std::bad_alloc &) {
  }
  EXPECT_EQ((Table{{"0"}}), Rows("SELECT COUNT(*) FROM hd_entries"));
  EXPECT_EQ("0", OtherRunAnswer(engine, "SELECT COUNT(*) FROM hd_entries"));
  EXPECT_EQ(WriterLockFree(engine), OtherRunAnswer(engine, WriterLockQuery(engine)));
}

// A commit that SQLite refuses (here: a deferred foreign key that the transaction breaks) is
// rolled back: the rows are gone and other runs may write again.
TEST_F(MirrorSqlite, AFailedCommitIsRolledBack) {
  for (const char *sql :
       {"PRAGMA foreign_keys=ON", "CREATE TABLE parent (id INTEGER PRIMARY KEY)",
        "CREATE TABLE child (id INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)"})
    ASSERT_EQ(1, dbQueryExec(sql)) << sql << ": " << dbErrorMsg();
  MirrorDatabase mirror("127.0.0.1", "zolk");
  ASSERT_TRUE(mirror.BeginTransaction());
  AddRow(mirror, 0);
  ASSERT_EQ(1, dbQueryExec("INSERT INTO child VALUES (1)")) << dbErrorMsg();
  bool committed = true;
  Printed printed = Capture([&] { committed = mirror.EndTransaction(); });
  EXPECT_FALSE(committed);
  EXPECT_EQ(0u, printed.out.find("MirrorDatabase::EndTransaction - end transaction error: "))
      << printed.out;
  EXPECT_EQ((Table{{"0", "0"}}),
            Rows("SELECT (SELECT COUNT(*) FROM hd_entries), (SELECT COUNT(*) FROM child)"));
  EXPECT_EQ("", OtherRunAnswer(Engine::SQLite, "BEGIN IMMEDIATE TRANSACTION"));
}

// A local catalogue the program cannot write (the SQLite file immutable, which holds for the
// superuser too): a source's own rows are listed as they are; a mirror, which could neither
// write rows nor record its span, connects to no remote and leaves the source to the meta
// fetch program (whose rows cannot go in either, so it fails); and a span that must be asked
// for (a table without rows there, or a part of a mirrored source's span without a record)
// cannot be checked: a table without rows lists none, rows partly unchecked fail the listing.
TEST_F(MirrorSqlite, AReadOnlyCatalogueListsItsOwnRowsAndMirrorsNothing) {
  const DataKey ma = Key("MIR", "MA"), mb = Key("MIR", "MB"), mc = Key("MIR", "MC");
  zolk::fixtures::SqlCatalogue catalogue = LocalCatalogue({Asked(mc, Msec(1, 0), Msec(1, 35), 1)});
  catalogue.entries = {SqlRow(ma, 2004, 5, Msec(1, 0), 2004, 5, Msec(1, 40)),
                       SqlRow(mc, 2004, 5, Msec(1, 0), 2004, 5, Msec(1, 35))};
  UseLocal(Engine::SQLite, catalogue);
  const std::string file = zolk::fixtures::SqliteCatalogueFile(Root() + "/data").string();
  zolk::fixtures::ScopedImmutable immutable(file);
  if (!immutable.on()) GTEST_SKIP() << "the catalogue file cannot be made immutable";
  dbSwitchType(DB_SQLITE, "zolk");
  ASSERT_EQ(1, dbIsReadOnly());

  Printed printed;
  EXPECT_EQ((std::vector<std::string>{"MA20040050100H"}), Listed(ma, LIST_HEADER, &printed));
  EXPECT_EQ("", printed.out + printed.err);
  int answer = 0;
  std::string incomplete;
  EXPECT_TRUE(Listed(mb, LIST_HEADER, &printed, -1, -1, &answer, &incomplete).empty());
  EXPECT_EQ(0, answer);  // no rows: as the catalogue says, and the job finds no data
  EXPECT_EQ("", incomplete);
  EXPECT_EQ("", printed.out);
  EXPECT_NE(std::string::npos,
            printed.err.find("PromoteMetaForSource_MySQL() Error: the local catalogue zolk is "
                             "read-only: no rows can be mirrored into it\n"))
      << printed.err;
  EXPECT_NE(std::string::npos, printed.err.find("MB from 2004/005 01:30:00 to 2004/005 01:45:00 "
                                                "cannot be checked"))
      << printed.err;
  Listed(mc, LIST_HEADER, &printed, -1, -1, &answer, &incomplete);
  EXPECT_EQ(-1, answer);  // rows, but not all that might be there
  EXPECT_NE(std::string::npos, incomplete.find("parts of the span were never asked")) << incomplete;
  EXPECT_NE(std::string::npos, printed.err.find("MC from 2004/005 01:30:00 to 2004/005 01:45:00 "
                                                "cannot be checked"))
      << printed.err;
  EXPECT_EQ("", printed.out);
  EXPECT_EQ((std::vector<Args>{Ostrel("127.0.0.1", "MIR", "MB"), Ostrel("127.0.0.1", "MIR", "MC")}),
            harness::ReadCalls(CallLog()));
}

// An SQLite catalogue whose file another program holds locked beyond the bound of lock waits:
// neither the record nor the schema can be read, so whether the record table is there is not
// known. The record is unreadable (never none), and no table is made.
TEST_F(MirrorSqlite, ARecordTableThatCannotBeLookedForIsNotMissing) {
  const DataKey ma = Key("MIR", "MA");
  sqlite3 *other = nullptr;
  ASSERT_EQ(SQLITE_OK,
            sqlite3_open(zolk::fixtures::SqliteCatalogueFile(Root() + "/data").c_str(), &other));
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));
  CatalogueLockWaitReset();
  MirrorRecord record;
  bool made = false;
  {
    zolk::fixtures::ScopedEnv bound("ORMAK_CATALOGUE_LOCK_WAIT", "0");
    Capture([&] {
      record = ReadMirrorRecord(ma);
      made = MakeMirroredSpansTable();
    });
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  CatalogueLockWaitReset();
  EXPECT_FALSE(record.readable);
  EXPECT_TRUE(made) << "a table not known to be missing is left as it is";
  EXPECT_EQ("0", OtherRunAnswer(Engine::SQLite,
                                "SELECT COUNT(*) FROM sqlite_master WHERE "
                                "name='mirrored_spans'"));
  EXPECT_TRUE(ReadMirrorRecord(ma).readable) << "the table is missing once it can be looked for";
}

// A mirror into the MySQL catalogue waits for another run's mirror (its named lock) within the
// run's bound of lock waits, saying so when the wait begins: a lock let go ends the wait, a lock
// held beyond the bound fails the mirror, and the meta fetch program answers instead.
TEST_F(MirrorTest, AWaitForAnotherMirrorsLockIsSaidAndBounded) {
  const DataKey ma = Key("MIR", "MA");
  const std::string lock = "the MySQL catalogue's lock 'ZOLKtoPDS mirror into zolk'";
  std::string problem;
  MYSQL *other = ConnectTestServerAdmin(TestServer::Local, &problem);
  ASSERT_NE(other, nullptr) << problem;
  std::string held;
  for (const bool letGo : {true, false}) {
    SCOPED_TRACE(letGo ? "let go" : "held");
    Use(Engine::MySQL);
    CatalogueLockWaitReset();
    zolk::fixtures::ScopedEnv bound("ORMAK_CATALOGUE_LOCK_WAIT", letGo ? "600" : "1");
    ASSERT_TRUE(zolk::fixtures::QueryFirstValue(
        other, "SELECT GET_LOCK('ZOLKtoPDS mirror into zolk', 0)", &held, &problem));
    ASSERT_EQ("1", held);
    std::thread release([&] {
      if (!letGo) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      zolk::fixtures::QueryFirstValue(other, "DO RELEASE_LOCK('ZOLKtoPDS mirror into zolk')", &held,
                                      &problem);
    });
    Printed printed;
    const std::vector<std::string> listed = Listed(ma, LIST_HEADER, &printed);
    release.join();
    const std::string waiting = "Catalogue: waiting for " + lock +
                                ", which another process holds (" + (letGo ? "600" : "1") +
                                " s at most)\n";
    EXPECT_EQ(0u, printed.err.find(waiting)) << printed.err;
    if (letGo) {
      EXPECT_EQ((std::vector<std::string>{"MA20040050100H", "MA20040050140H"}), listed);
      EXPECT_EQ(waiting, printed.err);
      EXPECT_EQ("", printed.out);
      EXPECT_TRUE(harness::ReadCalls(CallLog()).empty()) << "the meta fetch program ran";
      continue;
    }
    zolk::fixtures::QueryFirstValue(other, "DO RELEASE_LOCK('ZOLKtoPDS mirror into zolk')", &held,
                                    &problem);
    EXPECT_EQ((std::vector<std::string>{"MA20040050130H"}), listed);  // the meta fetch program's
    EXPECT_NE(std::string::npos,
              printed.err.find("Catalogue: " + lock +
                               " is still held, and the run has waited 1 s for catalogue locks"))
        << printed.err;
    EXPECT_EQ("MirrorDatabase::BeginTransaction - begin transaction error: " + lock +
                  " is held by another run\n",
              printed.out);
    EXPECT_EQ((std::vector<Args>{Ostrel("127.0.0.1", "MIR", "MA")}), harness::ReadCalls(CallLog()));
    EXPECT_EQ(1u, LocalRows("hd_entries", ma).size()) << "more than the meta fetch program's row";
  }
  mysql_close(other);
  CatalogueLockWaitReset();
}

// A listing reads the record and the rows in one view. On InnoDB tables a snapshot gives it,
// and a mirror in progress (another connection holding the writers' lock) is not waited for; on
// MyISAM tables, which have no snapshot, the listing waits for the mirror to end before it reads.
// MA's record of 01:00-02:00 counts the three rows there: nothing is asked either way.
TEST_F(MirrorTest, AListingWaitsForAMirrorInProgressOnlyOnTablesWithoutTransactions) {
  const DataKey ma = Key("MIR", "MA");
  std::string problem, held;
  MYSQL *other = ConnectTestServerAdmin(TestServer::Local, &problem);
  ASSERT_NE(other, nullptr) << problem;
  const std::string waiting =
      "Catalogue: waiting for the MySQL catalogue's lock 'ZOLKtoPDS mirror into zolk', which "
      "another process holds (600 s at most)\n";
  for (const char *engine : {"InnoDB", "MyISAM", "InnoDB"}) {
    SCOPED_TRACE(engine);
    Use(Engine::MySQL, {Asked(ma, Msec(1, 0), Msec(2, 0), 3)},
        {SqlRow(ma, 2004, 5, 0, 2004, 6, 0, true),
         SqlRow(ma, 2004, 5, Msec(1, 0), 2004, 5, Msec(1, 40)),
         SqlRow(ma, 2004, 5, Msec(1, 40), 2004, 5, Msec(2, 0))});
    for (const char *table : {"hd_entries", "m_entries"})
      ExecLocal(Engine::MySQL, std::string("ALTER TABLE ") + table + " ENGINE=" + engine);
    CatalogueLockWaitReset();
    zolk::fixtures::ScopedEnv bound("ORMAK_CATALOGUE_LOCK_WAIT", "600");
    zolk::fixtures::QueryFirstValue(other, "SELECT GET_LOCK('ZOLKtoPDS mirror into zolk', 0)",
                                    &held, &problem);
    EXPECT_EQ("1", held) << problem;
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      zolk::fixtures::QueryFirstValue(other, "DO RELEASE_LOCK('ZOLKtoPDS mirror into zolk')", &held,
                                      &problem);
    });
    Printed printed;
    const std::vector<std::string> listed =
        Listed(ma, LIST_HEADER, &printed, Msec(1, 0), Msec(2, 0));
    release.join();
    EXPECT_EQ((std::vector<std::string>{"MA20040050100H", "MA20040050140H"}), listed);
    EXPECT_EQ(std::string(engine) == "MyISAM" ? waiting : "", printed.err);
    EXPECT_EQ("", printed.out);
  }
  EXPECT_TRUE(harness::ReadCalls(CallLog()).empty()) << "the meta fetch program ran";
  mysql_close(other);
  CatalogueLockWaitReset();
}

TEST_F(MirrorTest, OnAMySqlCatalogueTheDefinitionRunsUnchanged) {
  Use(Engine::MySQL);
  ExecLocal(Engine::MySQL, "DROP TABLE IF EXISTS keyed");
  ExecRemote("CREATE OR REPLACE TABLE keyed (a INT NOT NULL, b VARCHAR(20), KEY k (a, b))");
  Printed printed = Capture([] {
    MirrorDatabase mirror("127.0.0.1", "zolk");
    mirror.BeginTransaction();
    mirror.BeginTransaction();
    EXPECT_EQ("", Thrown([&] { mirror.LocalAddTable("keyed", ""); }));
    EXPECT_TRUE(mirror.LocalTableExists("keyed"));
    mirror.EndTransaction();
  });
  EXPECT_EQ("", printed.out + printed.err);
  ExecRemote("DROP TABLE keyed");
  ExecLocal(Engine::MySQL, "DROP TABLE keyed");
}

}  // namespace
