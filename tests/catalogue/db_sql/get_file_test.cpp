// The file look-up of the SQL back ends over fixture catalogues in both engines: the entry
// between_times finds, the paths built from it, and the statuses and texts of its failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/db/db.h"
#include "tests/catalogue/db/test_installation.h"
#include "tests/catalogue/db_sql/sql_test_support.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using sqltest::Engine;
using testinst::InsEntry;
using testinst::Msec;
using zolk::fixtures::ScopedEnv;

// These numbers go to testinst::InsKey to pick the data key of each of INS's virtual instruments.
const int ABB = 1, ABC = 2, ABD = 3;
const DataKey kQuotedKey = 4242;  // a source only the hierarchy table knows: A'B

// INS's usual entries and a source only the hierarchy knows, A'B, with one entry.
zolk::fixtures::SqlCatalogue InsCatalogue() {
  zolk::fixtures::SqlCatalogue catalogue;
  catalogue.hierarchy = sqltest::InstallationHierarchy();
  // The row is key, project, mission, experiment, instrument, virtual, so both names hold a quote.
  // The one entry for it covers all of day 7 of 2004.
  catalogue.hierarchy.push_back({kQuotedKey, "SPACE", "M1", "E1", "O'NEIL", "A'B"});
  catalogue.entries = testinst::InsDayEntries();
  zolk::fixtures::CatalogueEntry quoted = testinst::Entry("A'B", 2004, 7, 0, 2004, 8, 0);
  quoted.dataKey = kQuotedKey;
  catalogue.entries.push_back(quoted);
  return catalogue;
}

// Each test loads InsCatalogue into the engine of its parameter, and TearDown switches back to
// dBase.
class SqlGetFile : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    sqltest::Install();
    ASSERT_NO_FATAL_FAILURE(sqltest::Use(GetParam(), InsCatalogue()));
  }
  void TearDown() override { sqltest::UseDBase(); }

  // Both buffers are cleared first, so a failed look-up cannot leave the previous case's path
  // behind. The year is always 2004.
  int Look(DataKey key, int beginDay, long beginMsec, int endDay, long endMsec, DbFileType type,
           const char *extension = "") {
    path_[0] = dataPath_[0] = '\0';
    return dbZOLKGetFile(key, 2004, beginDay, static_cast<int>(beginMsec), 2004, endDay,
                         static_cast<int>(endMsec), type, extension, path_, dataPath_);
  }
  std::string Path() const { return path_; }
  std::string DataPath() const { return dataPath_; }
  // The path expected for an archived file: the installation's PostTimePath directory plus the
  // file name.
  std::string Post(const char *name) const { return testinst::InsPostPath() + "/" + name; }

 private:
  char path_[DB_PATH_SIZE];
  char dataPath_[DB_PATH_SIZE];
};

// When several entries serve a span, the earliest by begin answers. An entry that ends exactly
// where the request begins does not serve it. For example, 13:50 to 14:10 touches the 13:05 and
// 14:00 entries, and ABC20040071305H answers.
TEST_P(SqlGetFile, FindsTheEntryBetweenTimesSelects) {
  const struct {
    const char *what;
    int virtualNumber, beginDay;
    long beginMsec;
    int endDay;
    long endMsec;
    int status;
    const char *file;  // the header file answered, for status 1
  } cases[] = {
      {"inside the first entry", ABC, 7, Msec(13, 30), 7, Msec(13, 40), 1, "ABC20040071305H"},
      {"begins at the first entry's end: the next entry", ABC, 7, Msec(14, 0), 7, Msec(14, 10), 1,
       "ABC20040071400H"},
      {"spanning two entries: the earlier", ABC, 7, Msec(13, 50), 7, Msec(14, 10), 1,
       "ABC20040071305H"},
      {"two covering entries: the earlier", ABC, 8, Msec(8, 0), 8, Msec(9, 0), 1,
       "ABC20040080000H"},
      {"before the first entry, ending at its begin", ABC, 7, Msec(12, 0), 7, Msec(13, 5, 10), 1,
       "ABC20040071305H"},
      {"begins at the last entry's end", ABC, 7, Msec(16, 30), 7, Msec(17, 0), DB_NO_DATA, nullptr},
      {"in the gap, where another virtual instrument has an entry", ABC, 7, Msec(15, 10), 7,
       Msec(15, 20), DB_NO_DATA, nullptr},
      {"the other virtual instrument's own entry", ABD, 7, Msec(15, 10), 7, Msec(15, 20), 1,
       "ABD20040071500H"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(
        Look(testinst::InsKey(c.virtualNumber), c.beginDay, c.beginMsec, c.endDay, c.endMsec, _H_),
        c.status)
        << c.what;
    // The path is checked only for status 1; on failure it is not looked at.
    if (c.file) {
      EXPECT_EQ(Path(), Post(c.file)) << c.what;
    }
  }
}

// _H_AND_D_ fills both paths, while _D_ puts the data file into path. _I_ answers from the
// description entries: 14:00 on day 7 finds the description that begins at 13:00, and day 8 has
// none for 01:00 to 02:00.
TEST_P(SqlGetFile, HeaderAndDataPairAndDescriptionFromTheArchive) {
  ASSERT_EQ(Look(testinst::InsKey(ABC), 7, Msec(13, 30), 7, Msec(13, 40), _H_AND_D_), 1);
  EXPECT_EQ(Path(), Post("ABC20040071305H"));
  EXPECT_EQ(DataPath(), Post("ABC20040071305D"));
  ASSERT_EQ(Look(testinst::InsKey(ABC), 7, Msec(13, 30), 7, Msec(13, 40), _D_), 1);
  EXPECT_EQ(Path(), Post("ABC20040071305D"));
  ASSERT_EQ(Look(testinst::InsKey(ABC), 7, Msec(14, 0), 7, Msec(14, 0), _I_), 1);
  EXPECT_EQ(Path(), Post("ABC20040071300I"));
  EXPECT_EQ(Look(testinst::InsKey(ABC), 8, Msec(1, 0), 8, Msec(2, 0), _I_), DB_NO_DATA);
}

// A user's copy takes its directory from USER_DATA, and the extension is appended to the file
// name. The inner block ends the USER_DATA scope before the variable is set to nothing, after
// which HOME gives the directory.
TEST_P(SqlGetFile, UsersOwnCopiesLiveInUserDataOrHome) {
  {
    ScopedEnv userData("USER_DATA", "/u");
    ASSERT_EQ(Look(testinst::InsKey(ABC), 7, Msec(13, 5, 10), 7, Msec(13, 40), _H_AND_D_, "A"), 1);
    EXPECT_EQ(Path(), "/u/ABC20040071305HA");
    EXPECT_EQ(DataPath(), "/u/ABC20040071305DA");
    // A source only the hierarchy table knows, its name holding a quote.
    ASSERT_EQ(Look(kQuotedKey, 7, Msec(1, 0), 7, Msec(2, 0), _H_AND_D_, "X"), 1);
    EXPECT_EQ(Path(), "/u/A'B20040070000HX");
    EXPECT_EQ(DataPath(), "/u/A'B20040070000DX");
  }
  ScopedEnv userData("USER_DATA", nullptr);
  ScopedEnv home("HOME", "/home/someone");
  ASSERT_EQ(Look(testinst::InsKey(ABC), 7, Msec(13, 5, 10), 7, Msec(13, 40), _H_, "XY"), 1);
  EXPECT_EQ(Path(), "/home/someone/ABC20040071305HXY");
}

// The text for DB_NO_DATA must match character for character.
TEST_P(SqlGetFile, NoDataRecordsItsText) {
  ASSERT_EQ(Look(testinst::InsKey(ABC), 9, 0, 9, Msec(1, 0), _H_AND_D_), DB_NO_DATA);
  EXPECT_STREQ(db_msgs(DB_NO_DATA),
               "ERROR - dbZOLKGetFile - No data for requested time!  Must promote...");
}

// BareKey's source has an entry but no PostTimePath, so the look-up fails with DB_NO_PATH rather
// than building a path.
TEST_P(SqlGetFile, MissingPathsAreClearFailures) {
  // BARE/XYZ has an entry but no PostTimePath.
  sqltest::ExecBehind(GetParam(),
                      "INSERT INTO hd_entries (data_key, b_yr, b_day, b_msec, "
                      "e_yr, e_day, e_msec) VALUES (" +
                          std::to_string(testinst::BareKey()) + ", 2004, 7, 0, 2004, 8, 0);");
  EXPECT_EQ(Look(testinst::BareKey(), 7, 0, 7, 1, _H_), DB_NO_PATH);
  EXPECT_STREQ(db_msgs(DB_NO_PATH), "ERROR - dbZOLKGetFile - No PostTimePath for the source!");

  // A directory of DB_PATH_SIZE characters fills the buffer before any file name is added, so the
  // answer is DB_PATH_TOO_LONG.
  const std::string longDirectory(DB_PATH_SIZE, 'u');
  ScopedEnv userData("USER_DATA", longDirectory.c_str());
  EXPECT_EQ(Look(testinst::InsKey(ABC), 7, Msec(13, 30), 7, Msec(13, 40), _H_AND_D_, "A"),
            DB_PATH_TOO_LONG);
  EXPECT_STREQ(db_msgs(DB_PATH_TOO_LONG), "ERROR - Path of the catalogue file is too long!");
}

// For SQLite the scratch file loses m_entries. For MySQL a separate database holds hierarchy and
// hd_entries only. In both, an _I_ look-up then fails its query.
TEST_P(SqlGetFile, MissingTableFailsTheQuery) {
  if (GetParam() == Engine::SQLite) {
    sqltest::ExecBehind(Engine::SQLite, "DROP TABLE m_entries;");
  } else {
    // A database of its own that lacks the entry tables, so that "zolk" stays whole.
    sqltest::ExecBehind(Engine::MySQL, "DROP DATABASE IF EXISTS zolk_without_entries;");
    // DROP ... IF EXISTS just before the CREATE clears a database left over when an earlier run
    // stopped before its final DROP.
    sqltest::ExecBehind(Engine::MySQL, "CREATE DATABASE zolk_without_entries;");
    sqltest::ExecBehind(Engine::MySQL,
                        "CREATE TABLE zolk_without_entries.hierarchy LIKE zolk.hierarchy;");
    sqltest::ExecBehind(Engine::MySQL,
                        "CREATE TABLE zolk_without_entries.hd_entries LIKE "
                        "zolk.hd_entries;");
    // The catalogue now reads this database; TearDown's UseDBase switches away again.
    dbSwitchType(DB_MYSQL, "zolk_without_entries");
    ASSERT_EQ(dbIsOpen(), 1) << dbErrorMsg();
  }
  EXPECT_EQ(Look(testinst::InsKey(ABC), 7, Msec(14, 0), 7, Msec(14, 0), _I_), DB_OPEN_FAILED);
  EXPECT_STREQ(db_msgs(DB_OPEN_FAILED), "ERROR - dbZOLKGetFile - Query failed!");
  if (GetParam() == Engine::MySQL)
    sqltest::ExecBehind(Engine::MySQL, "DROP DATABASE zolk_without_entries;");
}

// Instantiated for both engines, each test name ending with the engine's name.
INSTANTIATE_TEST_SUITE_P(Engines, SqlGetFile, ::testing::Values(Engine::SQLite, Engine::MySQL),
                         [](const auto &info) { return sqltest::EngineName(info.param); });

// SQLite's columns take any value. The look-up reads each row's times as whole numbers however
// they are written, and refuses a row whose answer hangs on one that is none, naming the row.
TEST(SqliteGetFile, TimesAreReadAsWholeNumbersAndOthersAreRefused) {
  // times is inserted as raw SQL into a table with untyped columns, so each value keeps the type
  // it is written with.
  struct Case {
    const char *what;
    const char *times;        // the row's six values, as SQL
    long beginMsec, endMsec;  // the span, on day 7
    int status;
    const char *named;  // the file's begin, or the texts the failure names
  };
  // "2004.0, 7.0, 3600000.0" is read as 2004, day 7, msec 3600000, which begins before 12:00 and
  // ends on day 8, so it serves the span. 2147483648 is one past the largest 32-bit int and is
  // refused. A NULL shows as '' in the message.
  const Case cases[] = {
      {"reals", "2004.0, 7.0, 3600000.0, 2004.0, 8.0, 0.0", Msec(12, 0), Msec(13, 0), 1,
       "2004 7 3600000"},
      {"texts of decimals", "'2004.00', '007', '3600000.00', '2004', '8', '0'", Msec(12, 0),
       Msec(13, 0), 1, "2004 7 3600000"},
      {"negative milliseconds", "2004, 7, -3600000, 2004, 8, 0", Msec(12, 0), Msec(13, 0), 1,
       "2004 7 -3600000"},
      {"a NULL begin", "2004, 7, NULL, 2004, 8, 0", Msec(12, 0), Msec(13, 0), DB_FIELD_FAILED,
       "begin '2004', '7', ''; end '2004', '8', '0'"},
      {"a begin of words", "2004, 7, 'noon', 2004, 8, 0", Msec(12, 0), Msec(13, 0), DB_FIELD_FAILED,
       "begin '2004', '7', 'noon'; end '2004', '8', '0'"},
      {"an end that is no whole number", "2004, 7, 0, 2004, 100.7, 0", Msec(12, 0), Msec(13, 0),
       DB_FIELD_FAILED, "begin '2004', '7', '0'; end '2004', '100.7', '0'"},
      {"a begin beyond 32 bits", "2004, 7, 2147483648, 2004, 8, 0", Msec(12, 0), Msec(13, 0),
       DB_FIELD_FAILED, "begin '2004', '7', '2147483648'; end '2004', '8', '0'"},
      // A row that begins after the span serves it whatever its end: it is passed over.
      {"an unreadable end after the span", "2004, 7, 72000000, 2004, 'late', 0", Msec(12, 0),
       Msec(13, 0), DB_NO_DATA, ""},
  };
  sqltest::Install();
  const DataKey key = testinst::InsKey(ABD);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(sqltest::Use(Engine::SQLite, InsCatalogue()));
    // Each case reloads the whole catalogue, then replaces hd_entries with untyped columns holding
    // the single row.
    sqltest::ExecBehind(Engine::SQLite,
                        "DROP TABLE hd_entries;"
                        "CREATE TABLE hd_entries (data_key, b_yr, b_day, b_msec, e_yr, e_day, "
                        "e_msec);"
                        "INSERT INTO hd_entries VALUES (" +
                            std::to_string(key) + ", " + c.times + ");");
    char path[DB_PATH_SIZE] = "", dataPath[DB_PATH_SIZE] = "";
    ASSERT_EQ(dbZOLKGetFile(key, 2004, 7, static_cast<int>(c.beginMsec), 2004, 7,
                            static_cast<int>(c.endMsec), _H_AND_D_, "", path, dataPath),
              c.status)
        << dbErrorMsg();
    // named is read back into three integers, and MakeFileName builds the header file name the
    // answer must carry.
    if (c.status == 1) {
      int year = 0, day = 0, msec = 0;
      ASSERT_EQ(std::sscanf(c.named, "%d %d %d", &year, &day, &msec), 3);
      EXPECT_EQ(std::string(path),
                testinst::InsPostPath() + "/" + MakeFileName("ABD", year, day, msec, 'H'));
    }
    // The message names the source, its data key and the row's six values as texts.
    if (c.status == DB_FIELD_FAILED) {
      EXPECT_EQ(std::string(dbErrorMsg()),
                "ERROR - a row of hd_entries for ABD (data key " + std::to_string(key) +
                    ") holds a time that is no whole number: " + c.named);
    }
  }
  sqltest::UseDBase();
}

// Time columns of text (SQLite TEXT, MySQL VARCHAR) order as texts: '100' before '99',
// '10000000' before '9990000', '2005' before 2004's day '366' nowhere. The look-up, the list's
// order and the first description go by the rows' times.
TEST(SqlGetFile, TextTimesAnswerByTimeNotByText) {
  // In each case first is earlier than second by time, but second sorts first as text ('100'
  // before '99', '2005' before '2004'). span lies after first's begin and before second's.
  struct Case {
    const char *what;
    zolk::fixtures::CatalogueTime first, second, span;
  };
  const Case cases[] = {
      {"day 99 to 100", {2004, 99, 86370000}, {2004, 100, 0}, {2004, 99, 86380000}},
      {"milliseconds of 7 and 8 digits",
       {2004, 7, 9990000},
       {2004, 7, 10020000},
       {2004, 7, 10000000}},
      {"a leap year's end", {2004, 366, 86370000}, {2005, 1, 0}, {2004, 366, 86380000}},
  };
  sqltest::Install();
  const DataKey key = testinst::InsKey(ABD);
  for (Engine engine : {Engine::SQLite, Engine::MySQL}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(sqltest::EngineName(engine) + ": " + c.what);
      zolk::fixtures::SqlCatalogue catalogue = InsCatalogue();
      // Text columns make the stored times order as texts in both engines.
      catalogue.entryTimes = zolk::fixtures::SqlCatalogue::TimeColumns::Text;
      catalogue.entries.clear();
      // The later row first and both ending well after the span, so that both serve it and a
      // table's order or the texts' order would name the later one.
      for (const auto &begin : {c.second, c.first}) {
        zolk::fixtures::CatalogueEntry entry =
            testinst::Entry("ABD", begin.year, begin.day, begin.msec, 2005, 10, 0);
        entry.dataKey = key;
        catalogue.entries.push_back(entry);
        entry.kind = zolk::fixtures::CatalogueFileKind::Description;
        catalogue.entries.push_back(entry);
      }
      ASSERT_NO_FATAL_FAILURE(sqltest::Use(engine, catalogue));
      char path[DB_PATH_SIZE] = "", dataPath[DB_PATH_SIZE] = "";
      // The request runs from span to 2005/1/0, so both entries serve it; only ordering by time
      // gives first.
      ASSERT_EQ(dbZOLKGetFile(key, static_cast<short>(c.span.year), static_cast<short>(c.span.day),
                              static_cast<int>(c.span.msec), 2005, 1, 0, _H_, "", path, dataPath),
                1)
          << dbErrorMsg();
      EXPECT_EQ(std::string(path),
                testinst::InsPostPath() + "/" +
                    MakeFileName("ABD", c.first.year, c.first.day, c.first.msec, 'H'));
      short year = 0, day = 0;
      int msec = 0;
      // The first description time must also be first's begin, not the one that sorts first as
      // text.
      ASSERT_EQ(get_first_mube_times(key, &year, &day, &msec), 1) << dbErrorMsg();
      EXPECT_EQ(std::vector<long>({year, day, msec}),
                std::vector<long>({c.first.year, c.first.day, c.first.msec}));
    }
  }
  // Switching back to dBase keeps this engine from carrying over into later tests.
  sqltest::UseDBase();
}

}  // namespace
