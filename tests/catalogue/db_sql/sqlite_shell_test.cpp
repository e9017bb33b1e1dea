// Cross-checks with the sqlite3 shell: a catalogue written by the fixture writer reads right in
// the shell, and a catalogue the shell makes from the writer's schema reads right in the SQLite
// back end.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/db/db.h"
#include "tests/catalogue/db_sql/child_process.h"
#include "tests/catalogue/db_sql/sql_test_support.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

// The shell's output of sql on file, as "|"-separated lines.
std::string Shell(const std::string &file, const std::string &sql) {
  const sqltest::ChildOutcome outcome =
      sqltest::RunChild({"sqlite3", "-batch", "-bail", "-noheader", "-list", file, sql});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  return outcome.out;
}

TEST(SqliteShell, ReadsTheWritersCatalogue) {
  zolk::fixtures::ScratchDir dir;
  const std::string file = (dir / "zolk.db3").string();
  zolk::fixtures::SqlCatalogue catalogue;
  // The quotes in O'NEIL and A'B check escaping, and the second row's key 0 reads back below as
  // 8921218 plus one.
  catalogue.hierarchy = {{8921218, "SPACE", "M1", "E1", "INS", "ABC"},
                         {0, "SPACE", "M1", "E1", "O'NEIL", "A'B"}};
  zolk::fixtures::CatalogueEntry header;
  header.dataKey = 8921218;
  header.begin = {2004, 7, 47110000};
  header.end = {2004, 7, 50400000};
  header.size = 123456;
  header.archiveLabel = "TAPE0001";
  header.archiveDate = "20040108";
  zolk::fixtures::CatalogueEntry description = header;
  description.kind = zolk::fixtures::CatalogueFileKind::Description;
  // The description entry lands in m_entries with cleared archive fields, which the shell then
  // reports as NULL (1|1).
  description.archiveLabel.clear();
  description.archiveDate.clear();
  catalogue.entries = {header, description};
  zolk::fixtures::WriteSqliteCatalogue(file, catalogue);

  EXPECT_EQ(Shell(file, "SELECT * FROM hierarchy ORDER BY data_key;"),
            "8921218|SPACE|M1|E1|INS|ABC\n8921219|SPACE|M1|E1|O'NEIL|A'B\n");
  // The header entry's archive date 20040108 comes back as the timestamp 2004-01-08 00:00:00.
  EXPECT_EQ(Shell(file, "SELECT * FROM hd_entries;"),
            "8921218|2004|7|47110000|2004|7|50400000|123456|TAPE0001|2004-01-08 00:00:00\n");
  EXPECT_EQ(Shell(file,
                  "SELECT data_key, b_msec, archive_label IS NULL, archive_date IS NULL "
                  "FROM m_entries;"),
            "8921218|47110000|1|1\n");
  EXPECT_EQ(Shell(file,
                  "SELECT typeof(data_key), typeof(b_yr), typeof(virtual) FROM "
                  "hd_entries JOIN hierarchy USING (data_key);"),
            "integer|integer|text\n");
  EXPECT_EQ(Shell(file, "PRAGMA integrity_check;"), "ok\n");
}

TEST(SqliteShell, ItsCatalogueReadsRightInTheBackEnd) {
  sqltest::Install();
  sqltest::UseDBase();
  const std::string file = sqltest::DataDir() + "/zolk.db3";
  // The file is removed so the shell builds it from the schema alone; a failed remove of an absent
  // file is ignored.
  std::remove(file.c_str());
  Shell(file, std::string(zolk::fixtures::SqliteCatalogueSchema()) +
                  "INSERT INTO hierarchy VALUES (8921218, 'SPACE', 'M1', 'E1', 'INS', 'ABC');"
                  "INSERT INTO hd_entries VALUES (8921218, 2004, 7, 47110000, 2004, 7, "
                  "50400000, 1, 'T', NULL);");
  dbSwitchType(DB_SQLITE, "zolk");
  ASSERT_EQ(dbIsOpen(), 1) << dbErrorMsg();
  char path[DB_PATH_SIZE], dataPath[DB_PATH_SIZE];
  zolk::fixtures::ScopedEnv userData("USER_DATA", "/u");
  EXPECT_EQ(dbGetDataKey("SPACE", "M1", "E1", "INS", "ABC"), 8921218u);
  ASSERT_EQ(
      dbZOLKGetFile(8921218, 2004, 7, 47200000, 2004, 7, 47300000, _H_AND_D_, "X", path, dataPath),
      1);
  // The name carries 1305, the entry's begin 47110000 ms (13:05), not the asked 47200000, and the
  // two paths differ only in H and D.
  EXPECT_STREQ(path, "/u/ABC20040071305HX");
  EXPECT_STREQ(dataPath, "/u/ABC20040071305DX");
  // Restoring dBase keeps later tests in this process off the SQLite back end.
  sqltest::UseDBase();
}

}  // namespace
