// Promotion lists over the SQL catalogues (SQLite, and MySQL on the local MariaDB test server):
// which rows become entries and in which order, the
// on-line test, the header/data pairs, the KEBO entry in front, the meta fetch when a source
// has no rows (the stand-in meta fetch program writing its rows through the catalogue), sources
// added by name, queries that fail, and the overlap listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/db/db.h"
#include "catalogue/promote/promote.h"
#include "tests/catalogue/promote/harness.h"
#include "tests/catalogue/promote/installation.h"
#include "tests/catalogue/promote/sql_installation.h"

namespace fs = std::filesystem;
using namespace promotetest;
using Args = std::vector<std::string>;
using Names = std::vector<std::string>;

namespace {

const int kEngineFlags = LIST_MUBE_BINARY | LIST_HEADER | LIST_DATA | LIST_KEBO;

// The listing tests, on the engine of the subclass.
class SqlListingBase : public testing::Test {
 protected:
  explicit SqlListingBase(Engine engine) : engine_(engine) {}

  static void SetUpTestSuite() { Install(); }
  static void TearDownTestSuite() { UseDBase(); }

  void SetUp() override {
    Reset();
    catalogue_.hierarchy = {SourceRow("MIR", "MA"), SourceRow("MIR", "MB"), SourceRow("MIR", "MC"),
                            SourceRow("MDOWN", "MD")};
    catalogue_.entries.clear();
  }

  // Writes the catalogue with rows and makes it the back end.
  void Catalogue(const std::vector<zolk::fixtures::CatalogueEntry> &rows) {
    catalogue_.entries = rows;
    UseLocal(engine_, catalogue_);
  }

  // The base names of the first count entries of job.
  static Names Listed(Promote &job, int count) {
    Names names;
    for (int i = 0; i < count; ++i)
      names.push_back(
          fs::path(job.GetEntry(static_cast<unsigned>(i))->GetFName()).filename().string());
    return names;
  }

  static zolk::fixtures::CatalogueEntry Pair(DataKey key, long from, long to) {
    return SqlRow(key, 2004, 5, from, 2004, 5, to);
  }

  static void Touch(const std::string &path) { harness::WriteFile(path, "on line\n"); }

  const Engine engine_;
  zolk::fixtures::SqlCatalogue catalogue_;
};

class SqlListing : public SqlListingBase, public testing::WithParamInterface<Engine> {
 protected:
  SqlListing() : SqlListingBase(GetParam()) {}
};

class SqliteListing : public SqlListingBase {
 protected:
  SqliteListing() : SqlListingBase(Engine::SQLite) {}
};

TEST_P(SqlListing, OnLineFilesAreNotListedAndDataFollowsItsHeader) {
  DataKey ma = Key("MIR", "MA"), mb = Key("MIR", "MB");
  Catalogue({Pair(ma, Msec(1, 0), Msec(1, 40)), Pair(ma, Msec(1, 40), Msec(3, 0)),
             Pair(ma, Msec(3, 0), Msec(4, 0)), Pair(mb, Msec(1, 0), Msec(2, 0)),
             SqlRow(ma, 2004, 5, 0, 2004, 6, 0, true)});
  Touch(Archive() + "/MA20040050100H");
  Touch(Archive() + "/MA20040050000I");
  auto job = Job({ma});
  int count = job->BuildDBList(kEngineFlags, FILE_OFFLINE, 1000);
  ASSERT_EQ(4, count);
  EXPECT_EQ((Names{"MA.kebo.v2", "MA20040050100D", "MA20040050140H", "MA20040050140D"}),
            Listed(*job, count));
  EXPECT_EQ(ZOLK_KEBO, job->GetEntry(0)->GetZOLKType());
  EXPECT_EQ(ZOLK_DATA, job->GetEntry(1)->GetZOLKType());
  EXPECT_EQ(ZOLK_HEADER, job->GetEntry(2)->GetZOLKType());
  EXPECT_EQ(Archive() + "/MA20040050140D", job->GetEntry(3)->GetFName());

  // With FILE_ANY every file of the span, on line or not; kinds one by one.
  auto all = Job({ma});
  count = all->BuildDBList(LIST_MUBE_BINARY | LIST_HEADER | LIST_DATA, FILE_ANY, 1000);
  EXPECT_EQ((Names{"MA20040050000I", "MA20040050100H", "MA20040050100D", "MA20040050140H",
                   "MA20040050140D"}),
            Listed(*all, count));
  EXPECT_EQ(FILE_ONLINE, all->GetEntry(0)->GetStatus());
  EXPECT_EQ(FILE_OFFLINE, all->GetEntry(2)->GetStatus());
  auto data = Job({ma});
  count = data->BuildDBList(LIST_DATA | LIST_MUBE_TEXT, FILE_ANY, 1000);
  EXPECT_EQ((Names{"MA20040050000V.v3", "MA20040050100D", "MA20040050140D"}), Listed(*data, count));
  EXPECT_TRUE(harness::ReadCalls(CallLog()).empty());
}

TEST_P(SqlListing, KeboEntriesGoInFrontAndTheLimitStopsTheNextSource) {
  DataKey ma = Key("MIR", "MA"), mb = Key("MIR", "MB");
  Catalogue({Pair(ma, Msec(1, 0), Msec(2, 0)), Pair(mb, Msec(1, 0), Msec(2, 0))});
  auto job = Job({ma, mb});
  int count = job->BuildDBList(LIST_KEBO | LIST_HEADER, FILE_OFFLINE, 1000);
  EXPECT_EQ((Names{"MB.kebo.v2", "MA.kebo.v2", "MA20040050100H", "MB20040050100H"}),
            Listed(*job, count));
  auto limited = Job({ma, mb});
  count = limited->BuildDBList(LIST_KEBO | LIST_HEADER, FILE_OFFLINE, 2);
  EXPECT_EQ((Names{"MA.kebo.v2", "MA20040050100H"}), Listed(*limited, count));
  EXPECT_EQ(1, limited->PromoteList());
  EXPECT_TRUE(harness::Exists(KeboDir() + "/MA.kebo.v2"));
}

TEST_P(SqlListing, MissingRowsAreFetchedByTheMetaFetchProgramAndListedOnTheRetry) {
  DataKey md = Key("MDOWN", "MD");
  Catalogue({});
  auto job = Job({md});
  int count = 0;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  count = job->BuildDBList(LIST_MUBE_BINARY | LIST_HEADER | LIST_DATA, FILE_OFFLINE, 1000);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ((Names{"MD20040050130I", "MD20040050130H", "MD20040050130D"}), Listed(*job, count));
  EXPECT_EQ((std::vector<Args>{{"Ostrel", "127.0.0.2", "2004:005:01:30:00", "2004:005:01:45:00",
                                "SPACE", "M1", "E1", "MDOWN", "MD"}}),
            harness::ReadCalls(CallLog()));
  // The program wrote its rows through the catalogue under the source's key.
  const std::string k = std::to_string(md);
  EXPECT_EQ((std::vector<Names>{{k, "2004", "5", "5400000", "2004", "5", "6300000"}}),
            Rows("SELECT data_key, b_yr, b_day, b_msec, e_yr, e_day, e_msec FROM hd_entries"));
  EXPECT_EQ((std::vector<Names>{{k}}), Rows("SELECT data_key FROM m_entries"));
}

TEST_P(SqlListing, NoRowsAfterTheFetchListNothingAndSkipTheOtherKinds) {
  DataKey md = Key("MDOWN", "MD"), ma = Key("MIR", "MA");
  Catalogue({Pair(ma, Msec(1, 0), Msec(2, 0)), SqlRow(ma, 2004, 5, 0, 2004, 6, 0, true)});
  setenv("OSTREL_ROWS", "none", 1);
  auto job = Job({md, ma});
  int count = 0;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  count = job->BuildDBList(LIST_MUBE_BINARY | LIST_HEADER | LIST_DATA, FILE_OFFLINE, 1000);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  // MD's description kind fetched once, its header/data kind skipped; MA is listed as
  // usual.
  EXPECT_EQ((Names{"MA20040050000I", "MA20040050100H", "MA20040050100D"}), Listed(*job, count));
  std::vector<Args> calls = harness::ReadCalls(CallLog());
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("MD", calls[0][8]);
  EXPECT_EQ(0u, std::string(job->GetLastError()).find("ERROR (no data, trying to promote it): "));

  // With auto meta off nothing is fetched.
  fs::remove(CallLog());
  auto quiet = Job({md});
  quiet->SetAutoPromoteMeta(0);
  EXPECT_EQ(0, quiet->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000));
  EXPECT_TRUE(harness::ReadCalls(CallLog()).empty());
}

// A row in the span whose begin is no whole number fails the listing, naming the row, as it
// fails the file look-up: dropped, the job would convert the rest of its span with exit status 0.
TEST_F(SqliteListing, AFailedQuerySkipsItsKindAndARowWithoutTimesFailsTheListing) {
  DataKey ma = Key("MIR", "MA");
  Catalogue({Pair(ma, Msec(1, 0), Msec(2, 0))});
  ExecLocal(engine_,
            "DROP TABLE m_entries; INSERT INTO hd_entries (data_key, b_yr, "
            "b_day, b_msec, e_yr, e_day, e_msec) VALUES (" +
                std::to_string(ma) + ", 2004, 5, 'noon', 2004, 5, 6000000);");
  auto job = Job({ma});
  job->SetAutoPromoteMeta(0);
  testing::internal::CaptureStderr();
  int count = job->BuildDBList(LIST_MUBE_BINARY | LIST_HEADER | LIST_DATA, FILE_OFFLINE, 1000);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count, -1);
  const std::string row = "a row of hd_entries for MA (data key " + std::to_string(ma) +
                          ") holds a time that is no whole number: begin '2004', '5', 'noon'; "
                          "end '2004', '5', '6000000'";
  EXPECT_NE(job->IncompleteListing().find(row), std::string::npos) << job->IncompleteListing();
  EXPECT_NE(std::string::npos, err.find("Promote::MakeList: ERROR: ")) << err;
  EXPECT_NE(std::string::npos, err.find("no such table: m_entries")) << err;
  EXPECT_NE(std::string::npos, err.find(row)) << err;
}

// Time columns of text order as texts ('100' before '99', '10020000' before '9990000'): the list
// runs in the rows' time order whatever the table's order and types, and the limit keeps the
// earliest rows. Decimal texts ("2004.00") are the same whole numbers.
TEST_P(SqlListing, TextTimesListInTimeOrderAndTheLimitKeepsTheEarliest) {
  DataKey ma = Key("MIR", "MA");
  catalogue_.entryTimes = zolk::fixtures::SqlCatalogue::TimeColumns::Text;
  Catalogue({SqlRow(ma, 2004, 100, 9990000, 2004, 100, 10020000),
             SqlRow(ma, 2004, 100, 10020000, 2004, 100, 10050000),
             SqlRow(ma, 2004, 99, 86370000, 2004, 100, 0),
             SqlRow(ma, 2004, 100, 0, 2004, 100, 9990000)});
  ExecLocal(engine_, "UPDATE hd_entries SET b_yr='2004.00' WHERE b_msec='0';");
  auto job = Job({ma});
  job->SetBTime(2004, 99, 86380000);
  job->SetETime(2004, 100, 10030000);
  int count = job->BuildDBList(LIST_HEADER, FILE_ANY, 1000);
  EXPECT_EQ((Names{"MA20040992359H", "MA20041000000H", "MA20041000246H", "MA20041000247H"}),
            Listed(*job, count));
  auto limited = Job({ma});
  limited->SetBTime(2004, 99, 86380000);
  limited->SetETime(2004, 100, 10030000);
  count = limited->BuildDBList(LIST_HEADER, FILE_ANY, 2);
  EXPECT_EQ((Names{"MA20040992359H", "MA20041000000H"}), Listed(*limited, count));
}

TEST_P(SqlListing, SourcesByNamesGetTheirHierarchyRowOnce) {
  DataKey ma = Key("MIR", "MA");
  Catalogue({Pair(ma, Msec(1, 0), Msec(2, 0))});
  auto known = Job({});
  known->AddSource("SPACE", "M1", "E1", "MIR", "MA");
  EXPECT_EQ(1, known->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000));

  // Names the catalogue lacks: one new hierarchy row, quotes and all, whose key is the source.
  auto fresh = Job({});
  fresh->AddSource("SPACE", "M1", "E1", "MIR", "N'EW");
  fresh->AddSource("SPACE", "M1", "E1", "MIR", "N'EW");
  std::vector<Names> rows = Rows("SELECT data_key FROM hierarchy WHERE virtual='N''EW'");
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(rows[0][0], std::to_string(dbGetDataKey("SPACE", "M1", "E1", "MIR", "N'EW")));
  fresh->SetAutoPromoteMeta(0);
  EXPECT_EQ(0, fresh->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000));  // a source, no rows
  EXPECT_EQ(0u, std::string(fresh->GetLastError()).find("ERROR (no data, trying to promote it): "));
}

TEST_P(SqlListing, OverlapListsTheRowsOfTheFirstSourceThatOverlapTheOthers) {
  DataKey ma = Key("MIR", "MA"), mb = Key("MIR", "MB"), mc = Key("MIR", "MC");
  // MA's first row overlaps only MC's; its second overlaps both MB's and MC's; its third
  // overlaps none. Labels are longer than the answer table's column.
  zolk::fixtures::CatalogueEntry labelled = Pair(ma, Msec(1, 0), Msec(1, 20));
  labelled.archiveLabel = "TAPE 1";
  Catalogue({labelled, Pair(ma, Msec(1, 30), Msec(1, 40)), Pair(ma, Msec(1, 50), Msec(1, 55)),
             Pair(mb, Msec(1, 35), Msec(1, 36)), Pair(mc, Msec(1, 10), Msec(1, 15)),
             Pair(mc, Msec(1, 38), Msec(1, 39))});
  // The temporary tables are gone after each listing: a second one runs the same way.
  for (int run = 0; run < 2; ++run) {
    auto job = Job({ma, mb, mc});
    job->SetBTime(2004, 5, 1, 0, 0, 0);
    job->SetETime(2004, 5, 2, 0, 0, 0);
    int count = job->BuildDBListOverlap(LIST_HEADER, FILE_OFFLINE, 1000);
    Names listed = Listed(*job, count);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ((Names{"MA20040050100H", "MA20040050130H"}), listed) << "run " << run;
  }

  auto one = Job({ma});
  testing::internal::CaptureStdout();
  EXPECT_EQ(-1, one->BuildDBListOverlap(LIST_HEADER, FILE_OFFLINE, 1000));
  EXPECT_EQ("You must choose more than one source!\n", testing::internal::GetCapturedStdout());
  auto none = Job({});
  testing::internal::CaptureStderr();
  EXPECT_EQ(-1, none->BuildDBListOverlap(LIST_HEADER, FILE_OFFLINE, 1000));
  EXPECT_EQ("Karsk/BuildDBList: Invalid source!\n", testing::internal::GetCapturedStderr());
}

INSTANTIATE_TEST_SUITE_P(Local, SqlListing, testing::Values(Engine::SQLite, Engine::MySQL),
                         [](const testing::TestParamInfo<Engine> &info) {
                           return EngineName(info.param);
                         });

}  // namespace
