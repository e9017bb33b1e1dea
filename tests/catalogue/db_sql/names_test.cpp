// Keys and names of the SQL back ends in both engines: the hierarchy table first, the
// configuration for sources it lacks, names holding quotes, SQL NULL and long names, and the
// one-key memory of the name look-ups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "catalogue/db/db.h"
#include "catalogue/db/sql.h"
#include "tests/catalogue/db/test_installation.h"
#include "tests/catalogue/db_sql/sql_test_support.h"

namespace {

using sqltest::Engine;

const int ABC = 2, ABD = 3;
const DataKey kTableKeyOfAbc = 777;  // the table's key of SPACE/M1/E1/INS/ABC
const DataKey kQuoted = 500, kBackslash = 501, kNulls = 600, kLong = 601;
const std::string kLongName(200, 'L');

// Five name buffers of the size the look-ups fill, preset to show what was not written.
struct Names {
  char level[5][DB_NAME_SIZE];

  Names() {
    for (auto &name : level) std::strcpy(name, "untouched");
  }
  int Fill(DataKey key) {
    return dbKeyToStrings(key, level[0], level[1], level[2], level[3], level[4]);
  }
  std::string Joined() const {
    return std::string(level[0]) + "/" + level[1] + "/" + level[2] + "/" + level[3] + "/" +
           level[4];
  }
};

zolk::fixtures::SqlCatalogue Hierarchy() {
  zolk::fixtures::SqlCatalogue catalogue;
  catalogue.hierarchy = {
      {kTableKeyOfAbc, "SPACE", "M1", "E1", "INS", "ABC"},
      {testinst::InsKey(ABD), "SPACE", "M1", "E1", "INS", "ABD"},
      {kQuoted, "SPACE", "M1", "E1", "O'NEIL", "A'B"},
      {kBackslash, "SPACE", "M1", "E1", "BACK\\SLASH", "C\\'D"},
      {kLong, kLongName, kLongName, kLongName, kLongName, kLongName},
  };
  return catalogue;
}

class SqlNames : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    sqltest::Install();
    ASSERT_NO_FATAL_FAILURE(sqltest::Use(GetParam(), Hierarchy()));
  }
  void TearDown() override { sqltest::UseDBase(); }
};

TEST_P(SqlNames, KeysOfTheTableWinOverTheConfiguration) {
  EXPECT_EQ(dbGetDataKey("SPACE", "M1", "E1", "INS", "ABC"), kTableKeyOfAbc);
  // Not in the table: the configuration's key.
  sqltest::ExecBehind(GetParam(), "DELETE FROM hierarchy WHERE virtual='ABD';");
  EXPECT_EQ(dbGetDataKey("SPACE", "M1", "E1", "INS", "ABD"), testinst::InsKey(ABD));
  EXPECT_EQ(dbGetDataKey("SPACE", "M1", "E1", "INS", "NONE"), 0u);
  DataKey key = 1;
  EXPECT_EQ(get_data_key("SPACE", "M1", "E1", "INS", "NONE", &key), DB_BAD_VIRTUAL);
  EXPECT_EQ(key, 0u);
  EXPECT_EQ(dbGetDataKey("SPACE", "M1", "E1", "INS", nullptr), 0u);
}

TEST_P(SqlNames, NamesHoldingQuotesFindTheirRows) {
  EXPECT_EQ(dbGetDataKey("SPACE", "M1", "E1", "O'NEIL", "A'B"), kQuoted);
  EXPECT_EQ(dbGetDataKey("SPACE", "M1", "E1", "BACK\\SLASH", "C\\'D"), kBackslash);
  // A name written to change the statement's meaning is only a name that no row holds.
  EXPECT_EQ(dbGetDataKey("SPACE", "M1", "E1", "O'NEIL", "x' OR '1'='1"), 0u);
  EXPECT_EQ(dbGetDataKey("SPACE", "M1", "E1", "O'NEIL", "A'B'; DELETE FROM hierarchy; --"), 0u);
  EXPECT_EQ(sqltest::Rows("SELECT COUNT(*) FROM hierarchy;")[0][0], "5");

  Names names;
  EXPECT_EQ(names.Fill(kQuoted), 1);
  EXPECT_EQ(names.Joined(), "SPACE/M1/E1/O'NEIL/A'B");
  EXPECT_STREQ(dbVirtualName(kBackslash), "C\\'D");
  EXPECT_STREQ(dbHierarchyString(kBackslash), "SPACE/M1/E1/BACK\\SLASH/C\\'D");
}

TEST_P(SqlNames, QuotedTextsComeBackUnchanged) {
  for (const char *text : {"O'Neil", "''", "back\\slash", "\\'", "trailing\\", "%_*", "\"double\"",
                           "two\nlines", "tab\there", "caf\xc3\xa9", ""}) {
    const auto rows = sqltest::Rows("SELECT " + dbQuoteText(text) + ";");
    ASSERT_EQ(rows.size(), 1u) << text;
    EXPECT_EQ(rows[0][0], text);
  }
  EXPECT_EQ(dbQuoteText(nullptr), "NULL");
}

TEST_P(SqlNames, SqlNullGivesEmptyNamesAndLongNamesAreCut) {
  sqltest::ExecBehind(GetParam(), "INSERT INTO hierarchy VALUES (" + std::to_string(kNulls) +
                                      ", NULL, NULL, NULL, NULL, NULL);");
  Names names;
  EXPECT_EQ(names.Fill(kNulls), 1);
  EXPECT_EQ(names.Joined(), "////");
  EXPECT_STREQ(dbVirtualName(kNulls), "");

  Names cut;
  EXPECT_EQ(cut.Fill(kLong), 1);
  const std::string fitting(DB_NAME_SIZE - 1, 'L');
  for (const auto &level : cut.level) EXPECT_EQ(level, fitting);
  EXPECT_EQ(dbVirtualName(kLong), fitting);
}

// A key without a row: the name look-ups fail, the virtual name and the hierarchy text keep
// what the last key found left.
TEST_P(SqlNames, AKeyWithoutARowKeepsTheLastNames) {
  Names abc;
  ASSERT_EQ(abc.Fill(kTableKeyOfAbc), 1);
  EXPECT_EQ(abc.Joined(), "SPACE/M1/E1/INS/ABC");
  EXPECT_STREQ(dbVirtualName(kTableKeyOfAbc), "ABC");
  EXPECT_STREQ(dbHierarchyString(kTableKeyOfAbc), "SPACE/M1/E1/INS/ABC");

  // Neither the table nor the configuration knows project 9.
  DataKeyFields fields = {9, 1, 1, 1, 1};
  DataKey unknown = 0;
  ASSERT_EQ(fields_to_key(&fields, &unknown), 1);
  Names none;
  EXPECT_EQ(none.Fill(unknown), 0);
  EXPECT_STRNE(none.level[4], "ABC");
  EXPECT_STREQ(dbVirtualName(unknown), "ABC");
  EXPECT_STREQ(dbHierarchyString(unknown), "SPACE/M1/E1/INS/ABC");
  EXPECT_EQ(none.Fill(0), 0);
  EXPECT_STREQ(dbHierarchyString(0), "SPACE/M1/E1/INS/ABC");

  // Only the configuration knows this key: its names.
  sqltest::ExecBehind(GetParam(), "DELETE FROM hierarchy WHERE virtual='ABD';");
  Names abd;
  EXPECT_EQ(abd.Fill(testinst::InsKey(ABD)), 1);
  EXPECT_EQ(abd.Joined(), "SPACE/M1/E1/INS/ABD");
  EXPECT_STREQ(dbVirtualName(testinst::InsKey(ABD)), "ABD");
}

// The look-ups remember the last key found: asking again runs no query (a change behind the
// back end's back is not seen), asking for another key runs one.
TEST_P(SqlNames, SameKeyTwiceRunsOneQuery) {
  Names first;
  ASSERT_EQ(first.Fill(kQuoted), 1);
  ASSERT_STREQ(dbVirtualName(kQuoted), "A'B");
  sqltest::ExecBehind(GetParam(),
                      "UPDATE hierarchy SET instrument='NEW', virtual='NEWV' "
                      "WHERE data_key=" +
                          std::to_string(kQuoted) + ";");
  Names again;
  EXPECT_EQ(again.Fill(kQuoted), 1);
  EXPECT_EQ(again.Joined(), "SPACE/M1/E1/O'NEIL/A'B");
  EXPECT_STREQ(dbVirtualName(kQuoted), "A'B");

  Names other;
  EXPECT_EQ(other.Fill(kTableKeyOfAbc), 1);
  EXPECT_STREQ(dbVirtualName(kTableKeyOfAbc), "ABC");
  Names fresh;
  EXPECT_EQ(fresh.Fill(kQuoted), 1);
  EXPECT_EQ(fresh.Joined(), "SPACE/M1/E1/NEW/NEWV");
  EXPECT_STREQ(dbVirtualName(kQuoted), "NEWV");
}

// A back end opened afresh may be another database: it forgets what it remembered.
TEST_P(SqlNames, ReopeningForgetsTheRememberedNames) {
  Names first;
  ASSERT_EQ(first.Fill(kQuoted), 1);
  ASSERT_STREQ(dbVirtualName(kQuoted), "A'B");
  sqltest::ExecBehind(GetParam(), "UPDATE hierarchy SET virtual='NEWV' WHERE data_key=" +
                                      std::to_string(kQuoted) + ";");
  dbSwitchType(GetParam() == Engine::SQLite ? DB_SQLITE : DB_MYSQL, "zolk");
  ASSERT_EQ(dbIsOpen(), 1);
  Names fresh;
  EXPECT_EQ(fresh.Fill(kQuoted), 1);
  EXPECT_STREQ(fresh.level[4], "NEWV");
  EXPECT_STREQ(dbVirtualName(kQuoted), "NEWV");
}

INSTANTIATE_TEST_SUITE_P(Engines, SqlNames, ::testing::Values(Engine::SQLite, Engine::MySQL),
                         [](const auto &info) { return sqltest::EngineName(info.param); });

}  // namespace
