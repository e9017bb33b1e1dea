// A table cut short inside a record: the move to that record fails and the current record,
// its bytes included, stays as it was.
#include "catalogue/dbf/dbf.h"
#include "tests/catalogue/dbf/dbf_test_support.h"
#include "tools/fixtures/dbf_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using zolk::fixtures::DbfColumn;
using zolk::fixtures::DbfRow;

const std::vector<DbfColumn> kColumns = {{"NAME", 'C', 8, 0}, {"YEAR", 'N', 4, 0}};
const std::vector<DbfRow> kRows = {{"FIRST", "2004"}, {"SECOND", "1999"}, {"THIRD", "1850"}};

std::string Name(int table) {
  char text[16];
  EXPECT_EQ(FieldGetN(table, "NAME", text, sizeof text), 1);
  return text;
}

}  // namespace

TEST(DbfCutRecord, FailedMovesKeepTheCurrentRecord) {
  dbftest::TempDir dir;
  const std::string path = dir.file("T.DBF");
  zolk::fixtures::WriteDbfTable(path, kColumns, kRows);
  const std::string bytes = dbftest::ReadBytes(path);
  const size_t headerLength = uint8_t(bytes[8]) | uint8_t(bytes[9]) << 8;
  const size_t recordLength = uint8_t(bytes[10]) | uint8_t(bytes[11]) << 8;
  // The third record keeps only its delete flag and three bytes of its name.
  dbftest::Truncate(path, headerLength + 2 * recordLength + 4);

  int t = 0;
  ASSERT_EQ(OpenDbf(&t, path.c_str(), O_RDONLY), 1) << dbf_msg();
  ASSERT_EQ(GoTo(t, 2), 1);
  EXPECT_EQ(GoTo(t, 3), 0);
  EXPECT_EQ(dbf_error_code(), DBF_READ_ERROR);
  EXPECT_EQ(dbfHandle(t)->current, 2);
  EXPECT_EQ(Name(t), "SECOND  ");
  int year = 0;
  EXPECT_EQ(FieldGetN(t, "YEAR", &year), 1);
  EXPECT_EQ(year, 1999);

  EXPECT_EQ(Skip(t, -1, 1), 0);
  EXPECT_EQ(Name(t), "SECOND  ");
  EXPECT_EQ(CloseDbf(t), 1);
  dbf_msg();
}
