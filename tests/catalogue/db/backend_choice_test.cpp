// The back-end choice from ORMAK_DB_TYPE, and what the dispatchers answer for an SQL back end
// whose database did not open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "catalogue/db/backend.h"
#include "catalogue/db/db.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

class BackendChoice : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("ORMAK_DB_TYPE");
    dbSwitchType(DB_VEXOR, "");
  }
};

TEST_F(BackendChoice, TheDispatchTableHasOneColumnPerType) {
  EXPECT_EQ(dbDispatchTable[DB_SQLITE], &dbSQLiteColumn);
  EXPECT_EQ(dbDispatchTable[DB_MYSQL], &dbMySQLColumn);
  EXPECT_EQ(dbDispatchTable[DB_VEXOR], &dbVexorColumn);
  EXPECT_EQ(dbGetType(), DB_VEXOR);
}

TEST_F(BackendChoice, NamesAreComparedWithoutCase) {
  const struct {
    const char *value;
    int type;
  } cases[] = {{"vexor", DB_VEXOR}, {"SQLITE", DB_SQLITE}, {"sqlite", DB_SQLITE},
               {"VEXOR", DB_VEXOR}, {"mysql", DB_MYSQL},   {"MySQL", DB_MYSQL}};
  for (const auto &c : cases) {
    setenv("ORMAK_DB_TYPE", c.value, 1);
    int opened = dbInitializeMsg();
    EXPECT_EQ(dbGetType(), c.type) << c.value;
    if (c.type == DB_VEXOR) {
      EXPECT_EQ(opened, 1) << c.value;
    }
  }
}

TEST_F(BackendChoice, UnknownOrUnsetKeepsTheCurrentType) {
  setenv("ORMAK_DB_TYPE", "Oracle", 1);
  testing::internal::CaptureStderr();
  dbInitialize();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Unknown database type defined in ormak.cfg!\n\n");
  EXPECT_EQ(dbGetType(), DB_VEXOR);
  EXPECT_EQ(dbIsVexor(), 1);

  unsetenv("ORMAK_DB_TYPE");
  dbInitialize();
  EXPECT_EQ(dbGetType(), DB_VEXOR);
}

// An SQL catalogue that does not open ends start-up with status -1 (an SQLite directory without
// the file here; the MySQL cases run in child processes of their own elsewhere) ...
TEST_F(BackendChoice, SqlCatalogueThatDoesNotOpenEndsStartUp) {
  zolk::fixtures::ScratchDir empty;
  zolk::fixtures::ScopedEnv data("ORMAK_DATA", empty.path().c_str());
  setenv("ORMAK_DB_TYPE", "SQLite", 1);
  EXPECT_EXIT(dbInitialize(), ::testing::ExitedWithCode(255), "");
}

// ... and every operation of a back end whose database did not open answers a failure, never
// a crash.
TEST_F(BackendChoice, UnopenedSqlBackEndAnswersFailures) {
  zolk::fixtures::ScratchDir empty;
  zolk::fixtures::ScopedEnv data("ORMAK_DATA", empty.path().c_str());
  // No zolk.db3 in ORMAK_DATA; no such database on the MySQL server (or no server).
  const char *databases[] = {"zolk", "zolk_no_such_database"};
  for (int type : {DB_SQLITE, DB_MYSQL}) {
    dbSwitchType(type, databases[type]);
    EXPECT_EQ(dbGetType(), type);
    EXPECT_EQ(dbIsSQLite(), type == DB_SQLITE);
    EXPECT_EQ(dbIsMySQL(), type == DB_MYSQL);
    EXPECT_EQ(dbIsOpen(), 0);
    EXPECT_EQ(dbIsDefault(), 1);
    EXPECT_EQ(dbIsReadOnly(), 0);
    EXPECT_STREQ(dbGetName(), databases[type]);
    EXPECT_EQ(dbPack(), 0);
    EXPECT_EQ(dbQuery("SELECT 1;"), nullptr);
    EXPECT_EQ(dbQueryStore("SELECT 1;"), nullptr);
    EXPECT_EQ(dbQueryExec("SELECT 1;"), 0);
    EXPECT_NE(dbBadQuery(), 0);
    EXPECT_EQ(dbFetchRow(nullptr), nullptr);
    EXPECT_EQ(dbNumRows(nullptr), 0);
    EXPECT_EQ(dbNumFields(nullptr), 0);
    EXPECT_EQ(dbFieldName(nullptr, 0), nullptr);
    dbFreeResult(nullptr);
    EXPECT_EQ(dbGetDataKey("A", "B", "C", "D", "E"), 0u);
    char names[5][DB_NAME_SIZE];
    EXPECT_EQ(dbKeyToStrings(1, names[0], names[1], names[2], names[3], names[4]), 0);
    EXPECT_NE(dbVirtualName(1), nullptr);
    EXPECT_NE(dbHierarchyString(1), nullptr);
    short year, day;
    int msec;
    EXPECT_EQ(get_first_mube_times(1, &year, &day, &msec), -1);
    char path[DB_PATH_SIZE], dataPath[DB_PATH_SIZE];
    EXPECT_EQ(dbZOLKGetFile(1, 2004, 1, 0, 2004, 1, 1, _H_AND_D_, "", path, dataPath),
              DB_OPEN_FAILED);
    EXPECT_STREQ(db_msgs(DB_OPEN_FAILED), "ERROR - dbZOLKGetFile - Query failed!");
  }
}

TEST_F(BackendChoice, TheDBaseBackEndRunsNoSql) {
  EXPECT_EQ(dbIsDefault(), 1);
  EXPECT_EQ(dbIsOpen(), 1);
  EXPECT_EQ(dbIsReadOnly(), 0);
  EXPECT_STREQ(dbGetName(), "");
  EXPECT_EQ(dbQuery("SELECT 1;"), nullptr);
  EXPECT_EQ(dbQueryStore("SELECT 1;"), nullptr);
  EXPECT_EQ(dbQueryExec("SELECT 1;"), 0);
  EXPECT_EQ(dbBadQuery(), 0);
  short year, day;
  int msec;
  EXPECT_EQ(get_first_mube_times(1, &year, &day, &msec), -1);
}

}  // namespace
