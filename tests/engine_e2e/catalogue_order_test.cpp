// The sample converted over SQL catalogues whose entry tables have no keys (as the catalogue's
// tables may be made: columns, no key), their rows stored in time order, latest first or
// shuffled: the SQLite file and the local MariaDB test server's catalogue (written here: this
// test holds zolk_mariadb_local). Every job gives the dBase catalogue's products, byte for byte
// (creation time masked), without asking a remote catalogue: the catalogue answers by time,
// whatever order its rows stand in and whatever type its time columns have.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/engine_e2e/conversion_installation.h"
#include "tests/engine_e2e/product.h"
#include "tests/engine_e2e/program_run.h"
#include "tests/engine_e2e/sample_setup.h"
#include "tools/fixtures/instrument_sources.h"
#include "tools/fixtures/mariadb_test_server.h"
#include "tools/fixtures/sql_catalogue_writer.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;
namespace fs = std::filesystem;

// Writes catalogue as the back end's local catalogue (SQLite: in the directory data): "" or the
// problem.
std::string WriteLocalCatalogue(const std::string &backEnd, const fs::path &data,
                                const SqlCatalogue &catalogue) {
  if (backEnd == "SQLite") {
    fs::create_directories(data);
    WriteSqliteCatalogue(SqliteCatalogueFile(data), catalogue);
    return "";
  }
  std::string problem;
  MYSQL *connection = ConnectTestServerAdmin(TestServer::Local, &problem);
  if (!connection) return problem;
  WriteMySqlCatalogue(connection, catalogue);
  mysql_close(connection);
  return "";
}

class CatalogueOrder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sample_ = new SampleSetup; }
  static void TearDownTestSuite() { delete sample_; }

  // Writes catalogue as the back end's local catalogue: "" or the problem.
  static std::string Write(const std::string &backEnd, const SqlCatalogue &catalogue) {
    return WriteLocalCatalogue(backEnd, sample_->Home() / "data", catalogue);
  }

  // Converts the sample's job over the back end ("" dBase) in a fresh directory named run.
  // More arguments may follow the job's name.
  static RunResult Convert(const std::string &job, const std::string &backEnd,
                           const std::string &run, fs::path *dir,
                           const std::vector<std::string> &more = {}) {
    *dir = sample_->root() / "runs" / run;
    fs::create_directories(*dir);
    fs::copy_file(sample_->Home() / "work" / (job + ".Z2P"), *dir / (job + ".Z2P"));
    std::vector<std::string> arguments = {"-FName", job};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunProgram(*dir, *dir, arguments, sample_->Environment(backEnd));
  }

  static SampleSetup *sample_;
};

SampleSetup *CatalogueOrder::sample_ = nullptr;

TEST_F(CatalogueOrder, EveryJobGivesTheDBaseProductsWhateverOrderTheRowsStandIn) {
  const std::vector<std::pair<std::string, SqlCatalogue>> orders =
      KeylessEntryOrders(sample_->catalogue());
  for (const char *job : {"elec", "ions", "pitch"}) {
    fs::path dir;
    const RunResult alone = Convert(job, "", std::string(job) + "-dBase", &dir);
    ASSERT_EQ(alone.status, 0) << alone.out << alone.err;
    const std::map<std::string, std::string> expected = Products(dir);
    ASSERT_EQ(expected.size(), 2u);
    for (size_t order = 0; order < orders.size(); ++order) {
      for (const std::string backEnd : {"SQLite", "MySQL"}) {
        SCOPED_TRACE(std::string(job) + " over " + backEnd + ", rows " + orders[order].first);
        ASSERT_EQ(Write(backEnd, orders[order].second), "");
        const RunResult run =
            Convert(job, backEnd, job + ("-" + backEnd + "-") + std::to_string(order), &dir);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ((run.out + run.err).find("Mirror"), std::string::npos) << run.out << run.err;
        EXPECT_TRUE(Products(dir) == expected) << "the products differ from the dBase catalogue's";
      }
    }
  }
}

// The sample's elec job over keyed entry tables whose time columns hold no integers, as tables
// made by hand or by an import hold them (SQLite: no declared type, the times stored as texts,
// or TEXT; MariaDB: VARCHAR): the products of the integer tables, every row of the span.
TEST_F(CatalogueOrder, TimeColumnsOfOtherTypesGiveTheProductsOfIntegerOnes) {
  using TimeColumns = SqlCatalogue::TimeColumns;
  fs::path dir;
  ASSERT_EQ(Write("SQLite", sample_->catalogue()), "");
  const RunResult typed = Convert("elec", "SQLite", "elec-integer", &dir);
  ASSERT_EQ(typed.status, 0) << typed.out << typed.err;
  const std::map<std::string, std::string> expected = Products(dir);
  ASSERT_EQ(expected.size(), 2u);
  // Whole numbers written as reals ("2004.0") and decimals ("7.00") are the same numbers.
  const std::pair<const char *, TimeColumns> cases[] = {
      {"SQLite", TimeColumns::Untyped}, {"SQLite", TimeColumns::Text},
      {"MySQL", TimeColumns::Text},     {"SQLite", TimeColumns::Real},
      {"MySQL", TimeColumns::Real},     {"MySQL", TimeColumns::Decimal}};
  for (const char *job : {"elec", "ions"}) {
    const RunResult alone = Convert(job, "", std::string(job) + "-typed-dBase", &dir);
    ASSERT_EQ(alone.status, 0) << alone.out << alone.err;
    const std::map<std::string, std::string> expected = Products(dir);
    ASSERT_EQ(expected.size(), 2u);
    for (const auto &[backEnd, times] : cases) {
      SCOPED_TRACE(std::string(job) + " over " + backEnd + ", time columns of type " +
                   std::to_string(int(times)));
      SqlCatalogue catalogue = sample_->catalogue();
      catalogue.entryTimes = times;
      ASSERT_EQ(Write(backEnd, catalogue), "");
      const RunResult run = Convert(
          job, backEnd, std::string(job) + "-" + backEnd + std::to_string(int(times)), &dir);
      // The catalogue's integer types back for the other tests.
      ASSERT_EQ(Write(backEnd, sample_->catalogue()), "");
      ASSERT_EQ(run.status, 0) << run.out << run.err;
      EXPECT_EQ((run.out + run.err).find("Mirror"), std::string::npos) << run.out << run.err;
      EXPECT_TRUE(Products(dir) == expected) << "the products differ from the dBase catalogue's";
    }
  }
}

// A span that begins on day 0 of 2004 (the last day of 2003): the ions source with a row from
// 2003/365 00:00 to 2004/002 that serves it and 70 short rows later that day (past the rows the
// searches count back over). Keyed tables answer as keyless ones, naming that row's file, over
// SQLite and MariaDB.
TEST_F(CatalogueOrder, ASpanBeginningOnDayZeroIsAnsweredAsWithoutTheKey) {
  SqlCatalogue catalogue = sample_->catalogue();
  uint32_t ions = 0;
  for (const HierarchyRow &row : catalogue.hierarchy)
    if (row.virtualName == "IONS") ions = row.dataKey;
  ASSERT_NE(ions, 0u);
  CatalogueEntry serving;
  serving.dataKey = ions;
  serving.virtualName = "IONS";
  serving.begin = {2003, 365, 0};
  serving.end = {2004, 2, 0};
  catalogue.entries.push_back(serving);
  for (long minute = 1; minute <= 70; ++minute) {
    CatalogueEntry row = serving;
    row.begin = {2003, 365, minute * 60000};
    row.end = {2003, 365, minute * 60000 + 1000};
    catalogue.entries.push_back(row);
  }
  for (const std::string backEnd : {"SQLite", "MySQL"}) {
    std::string answers[2];
    for (bool keyed : {false, true}) {
      SCOPED_TRACE(backEnd + (keyed ? ", keyed" : ", keyless"));
      catalogue.keylessEntries = !keyed;
      ASSERT_EQ(Write(backEnd, catalogue), "");
      fs::path dir;
      const std::string run = "day0-" + backEnd + (keyed ? "-keyed" : "-keyless");
      const RunResult result =
          Convert("ions", backEnd, run, &dir,
                  {"-BTime", "2004/000:00:00:00", "-ETime", "2004/000:00:00:01"});
      std::string answer = std::to_string(result.status) + "\n" + result.out + result.err;
      for (size_t at; (at = answer.find(run)) != std::string::npos;)
        answer.replace(at, run.size(), "RUN");
      answers[keyed] = answer;
    }
    ASSERT_EQ(Write(backEnd, sample_->catalogue()), "");
    EXPECT_EQ(answers[1], answers[0]) << backEnd;
    // The row of 2003/365 names the header (the archive has no such file).
    EXPECT_NE(answers[1].find("IONS20033650000H"), std::string::npos) << answers[1];
  }
}

// Sources whose files' begins order apart as texts and as numbers, converted over the dBase
// catalogue and over SQL catalogues of the same rows whose time columns hold texts (SQLite TEXT
// and no type, MariaDB VARCHAR): '100' sorts before '99', '10020000' before '9990000'. Each
// product is the dBase catalogue's, byte for byte.
class TextTimes : public ::testing::Test {
 protected:
  // Writes the catalogue of installation's entries for backEnd with time columns of times: ""
  // or the problem.
  static std::string Write(const Installation &installation, const std::string &backEnd,
                           SqlCatalogue::TimeColumns times) {
    SqlCatalogue catalogue;
    catalogue.entries = installation.Entries();
    catalogue.entryTimes = times;
    return WriteLocalCatalogue(backEnd, installation.root() / "data", catalogue);
  }

  // Converts job over backEnd ("" dBase): the run, and its products in *products.
  static RunResult Convert(const Installation &installation, const JobFileDesc &job,
                           const std::string &backEnd,
                           std::map<std::string, std::string> *products) {
    for (const auto &file : fs::directory_iterator(installation.Work()))
      if (file.path().extension() == ".CSV" || file.path().extension() == ".LBL")
        fs::remove(file.path());
    const RunResult run = installation.Convert(
        "span.Z2P", job,
        {{"ORMAK_DB_TYPE", backEnd},
         {"ORMAK_DATA", backEnd.empty() ? "" : (installation.root() / "data").string()}});
    *products = Products(installation.Work());
    return run;
  }

  // Expects the products of job over text time columns of every back end to be the dBase ones.
  static void ExpectTheDBaseProducts(const Installation &installation, const JobFileDesc &job) {
    std::map<std::string, std::string> expected, products;
    const RunResult alone = Convert(installation, job, "", &expected);
    ASSERT_EQ(alone.status, 0) << alone.out << alone.err;
    ASSERT_EQ(expected.size(), 2u);
    using TimeColumns = SqlCatalogue::TimeColumns;
    const std::pair<const char *, TimeColumns> cases[] = {{"SQLite", TimeColumns::Text},
                                                          {"SQLite", TimeColumns::Untyped},
                                                          {"MySQL", TimeColumns::Text}};
    for (const auto &[backEnd, times] : cases) {
      SCOPED_TRACE(std::string(backEnd) + ", time columns of type " + std::to_string(int(times)));
      ASSERT_EQ(Write(installation, backEnd, times), "");
      const RunResult run = Convert(installation, job, backEnd, &products);
      ASSERT_EQ(run.status, 0) << run.out << run.err;
      EXPECT_TRUE(products == expected) << "the products differ from the dBase catalogue's";
    }
  }
};

TEST_F(TextTimes, ASpanFromDay99IntoDay100) {
  Installation installation;
  SourceOptions options;
  options.day = 99;
  installation.Write(DailySource(options, 2, 10 * 60000));
  ExpectTheDBaseProducts(installation, Job("ABC", "2004099 23 00 00", 23 * 3600, "2004100 01 00 00",
                                           3600, {JobSensorItem(0)}));
}

TEST_F(TextTimes, MillisecondsOfSevenAndEightDigits) {
  Installation installation;
  // Files begin at 0, 9,990,000, 10,020,000 and 10,050,000 ms.
  installation.Write(RegularSource(SourceOptions{}, 12, 9960000, 10000, 4));
  ExpectTheDBaseProducts(installation, Job("ABC", "2004005 02 46 35", 9995, "2004005 02 47 55",
                                           10075, {JobSensorItem(0)}));
}

// A row whose end is no whole number fails the job over the span it may serve, naming the row,
// where the product would otherwise lack the row's data with exit status 0.
TEST_F(TextTimes, AnEndThatIsNoWholeNumberFailsTheJobNamingTheRow) {
  Installation installation;
  installation.Write(RegularSource(SourceOptions{}, 12, 9960000, 10000, 4));
  ASSERT_EQ(Write(installation, "SQLite", SqlCatalogue::TimeColumns::Integer), "");
  std::string value, problem;
  ASSERT_TRUE(QueryFirstValue(SqliteCatalogueFile(installation.root() / "data"),
                              "UPDATE hd_entries SET e_day=5.7 WHERE b_msec=9990000", &value,
                              &problem))
      << problem;
  std::map<std::string, std::string> products;
  const RunResult run =
      Convert(installation,
              Job("ABC", "2004005 02 46 35", 9995, "2004005 02 47 55", 10075, {JobSensorItem(0)}),
              "SQLite", &products);
  EXPECT_NE(run.status, 0);
  EXPECT_NE((run.out + run.err)
                .find("a row of hd_entries for ABC (data key " + std::to_string(KeyOf("ABC")) +
                      ") holds a time that is no whole number: begin '2004', '5', "
                      "'9990000'; end '2004', '5.7', '10011000'"),
            std::string::npos)
      << run.out << run.err;
  EXPECT_TRUE(products.empty());
}

}  // namespace
}  // namespace e2e
