// Indexes: loading, dbFind with its nearest-match answers, moving along an index, indexes that
// are shorter than their table or damaged, and the rewrite of a changed index.
#include "catalogue/dbf/dbf.h"
#include "tests/catalogue/dbf/dbf_test_support.h"
#include "tools/fixtures/dbf_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <functional>

using dbftest::TempDir;
using zolk::fixtures::DbfColumn;
using zolk::fixtures::DbfRow;

namespace {

const std::vector<DbfColumn> kColumns = {{"CODE", 'C', 4, 0}, {"N", 'N', 3, 0}};
// Rows out of key order, so index order and record order differ.
const std::vector<DbfRow> kRows = {{"FFFF", "3"}, {"BBBB", "1"}, {"HHHH", "4"}, {"DDDD", "2"}};
const size_t kEntrySize = 4 + 4;
const size_t kIndexHeader = 96;

// A table and its index opened for one test, closed at its end.
class Indexed {
 public:
  explicit Indexed(const TempDir &dir, const std::vector<DbfRow> &rows = kRows)
      : table_path(dir.file("K.DBF")), index_path(dir.file("K.NDX")) {
    zolk::fixtures::WriteIndexedTable(table_path, index_path, kColumns, rows, {"CODE"});
  }
  ~Indexed() {
    if (ndx > 0) CloseNdx(dbf, ndx);
    if (dbf > 0) CloseDbf(dbf);
    dbf_msg();
  }
  bool open() {
    return OpenDbf(&dbf, table_path.c_str(), O_RDONLY) == 1 &&
           OpenNdx(dbf, index_path.c_str(), &ndx) == 1;
  }
  std::string code() const {
    char text[8];
    return FieldGetN(dbf, "CODE", text, sizeof text) ? text : "?";
  }
  long position() const { return ndxHandle(dbf, ndx)->position; }

  std::string table_path, index_path;
  int dbf = 0, ndx = 0;
};

}  // namespace

TEST(DbfFind, ExactNearestAndOutside) {
  TempDir dir;
  Indexed t(dir);
  ASSERT_TRUE(t.open()) << dbf_msg();
  struct Case {
    const char *key;
    int nearest, result;
    const char *code;
    long position;
  } cases[] = {
      {"DDDD", 1, DBF_FOUND, "DDDD", 2},
      {"BBBB", 0, DBF_FOUND, "BBBB", 1},
      {"HHHH", 0, DBF_FOUND, "HHHH", 4},
      {"DD", 0, DBF_FOUND, "DDDD", 2},            // a shorter key compares its own length
      {"CCCC", 1, DBF_NEAREST_BELOW, "BBBB", 1},  // between: the last entry below
      {"EEEE", 1, DBF_NEAREST_ABOVE, "FFFF", 3},  // between: the first entry above
      {"AAAA", 1, DBF_NEAREST_ABOVE, "BBBB", 1},  // before the first
      {"ZZZZ", 1, DBF_NEAREST_BELOW, "HHHH", 4},  // after the last
      {"DDDDXX", 1, DBF_FOUND, "DDDD", 2},        // a longer key compares the key length
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(dbFind(t.dbf, t.ndx, c.key, c.nearest), c.result);
    EXPECT_EQ(t.code(), c.code);
    EXPECT_EQ(t.position(), c.position);
  }
  ASSERT_EQ(dbFind(t.dbf, t.ndx, "BBBB", 0), DBF_FOUND);
  EXPECT_EQ(dbFind(t.dbf, t.ndx, "CCCC", 0), DBF_NOT_FOUND);  // stays where it was
  EXPECT_EQ(t.code(), "BBBB");
  EXPECT_EQ(dbFind(t.dbf, t.ndx + 5, "CCCC", 0), 0);
  EXPECT_EQ(dbf_error_code(), DBF_UNKNOWN_HANDLE);
}

TEST(DbfFind, EmptyTableAndIndex) {
  TempDir dir;
  Indexed t(dir, {});
  ASSERT_TRUE(t.open()) << dbf_msg();
  EXPECT_EQ(dbfHandle(t.dbf)->current, -1);
  EXPECT_EQ(dbFind(t.dbf, t.ndx, "BBBB", 1), DBF_NOT_FOUND);
  EXPECT_EQ(Skip(t.dbf, t.ndx, 1), 0);
  EXPECT_EQ(dbf_error_code(), DBF_RECORD_TOO_HIGH);
  char text[8];
  EXPECT_EQ(FieldGetN(t.dbf, "CODE", text, sizeof text), 1);  // a blank record, no crash
  EXPECT_STREQ(text, "    ");
}

TEST(DbfFind, IndexShorterThanItsHeaderSays) {
  TempDir dir;
  Indexed t(dir);
  // Header: 4 entries in use and in the file, but only two entries' bytes are there.
  dbftest::Truncate(t.index_path, kIndexHeader + 2 * kEntrySize + 3);
  ASSERT_TRUE(t.open()) << dbf_msg();
  NdxHandle *ndx = ndxHandle(t.dbf, t.ndx);
  EXPECT_EQ(ndx->inUse, 4u);
  EXPECT_EQ(ndx->loaded, 2u);
  EXPECT_EQ(dbFind(t.dbf, t.ndx, "ZZZZ", 1), DBF_NEAREST_BELOW);
  EXPECT_EQ(t.code(), "DDDD");
  EXPECT_EQ(dbFind(t.dbf, t.ndx, "HHHH", 0), DBF_NOT_FOUND);
  EXPECT_EQ(Skip(t.dbf, t.ndx, 1), 0);
  EXPECT_EQ(dbf_error_code(), DBF_RECORD_TOO_HIGH);
  EXPECT_EQ(t.position(), 2);
}

TEST(DbfFind, StaleIndexOfFewerOrMoreEntriesThanRecords) {
  TempDir dir;
  Indexed t(dir);
  // An index written for the first two rows only, with counts claiming many more entries.
  zolk::fixtures::WriteNdxIndex(t.index_path, {kColumns[0]}, {{"FFFF", 1}, {"BBBB", 2}});
  dbftest::PatchLE32(t.index_path, 4, 1000000);
  dbftest::PatchLE32(t.index_path, 8, 0xFFFFFFFFu);
  ASSERT_TRUE(t.open()) << dbf_msg();
  EXPECT_EQ(ndxHandle(t.dbf, t.ndx)->loaded, 2u);
  EXPECT_EQ(dbFind(t.dbf, t.ndx, "HHHH", 1), DBF_NEAREST_BELOW);
  EXPECT_EQ(t.code(), "FFFF");
  EXPECT_EQ(dbFind(t.dbf, t.ndx, "AAAA", 1), DBF_NEAREST_ABOVE);
  EXPECT_EQ(t.code(), "BBBB");

  // An entry naming a record the table does not have.
  CloseNdx(t.dbf, t.ndx);
  zolk::fixtures::WriteNdxIndex(t.index_path, {kColumns[0]}, {{"BBBB", 2}, {"QQQQ", 9}});
  ASSERT_EQ(OpenNdx(t.dbf, t.index_path.c_str(), &t.ndx), 1);
  EXPECT_EQ(dbFind(t.dbf, t.ndx, "QQQQ", 0), DBF_FIND_READ_FAILED);
  EXPECT_EQ(dbf_error_code(), DBF_RECORD_TOO_HIGH);
  EXPECT_EQ(dbFind(t.dbf, t.ndx, "BBBB", 0), DBF_FOUND);
  EXPECT_EQ(Skip(t.dbf, t.ndx, 1), 0);
  EXPECT_EQ(t.position(), 1);
}

TEST(DbfSkip, WalksInKeyOrderAndStopsAtBothEnds) {
  TempDir dir;
  Indexed t(dir);
  ASSERT_TRUE(t.open()) << dbf_msg();
  ASSERT_EQ(dbFind(t.dbf, t.ndx, "BBBB", 0), DBF_FOUND);
  EXPECT_EQ(Skip(t.dbf, t.ndx, -1), 1);  // on the first entry: stays there
  EXPECT_EQ(t.code(), "BBBB");
  EXPECT_EQ(t.position(), 1);
  EXPECT_EQ(Skip(t.dbf, t.ndx, -100), 1);
  EXPECT_EQ(t.position(), 1);

  std::string walked = t.code();
  while (Skip(t.dbf, t.ndx, 1) == 1) walked += t.code();
  EXPECT_EQ(walked, "BBBBDDDDFFFFHHHH");
  EXPECT_EQ(dbf_error_code(), DBF_RECORD_TOO_HIGH);  // +1 on the last entry
  EXPECT_STREQ(dbf_error_detail(), ("'" + t.index_path + "'").c_str());
  EXPECT_EQ(t.position(), 4);
  EXPECT_EQ(t.code(), "HHHH");
  EXPECT_EQ(Skip(t.dbf, t.ndx, LONG_MAX), 0);
  EXPECT_EQ(Skip(t.dbf, t.ndx, LONG_MIN), 1);
  EXPECT_EQ(t.position(), 1);
  EXPECT_EQ(Skip(t.dbf, t.ndx, 2), 1);
  EXPECT_EQ(t.code(), "FFFF");
}

namespace {

struct DamagedIndex {
  const char *what;
  std::function<void(const std::string &)> damage;
  int code;
};

}  // namespace

TEST(DbfIndexErrors, DamagedIndexesFailCleanlyWithoutAHandle) {
  using namespace dbftest;
  const std::vector<DamagedIndex> cases = {
      {"cut in the header", [](auto &p) { Truncate(p, 50); }, DBF_READ_ERROR},
      {"empty file", [](auto &p) { Truncate(p, 0); }, DBF_READ_ERROR},
      {"another index format", [](auto &p) { PatchByte(p, 0, 1); }, DBF_NOT_XBASE},
      {"no key fields", [](auto &p) { PatchLE32(p, 12, 0); }, DBF_NOT_XBASE},
      {"six key fields", [](auto &p) { PatchLE32(p, 12, 6); }, DBF_NOT_XBASE},
      {"huge key field count", [](auto &p) { PatchLE32(p, 12, 0x80000000u); }, DBF_NOT_XBASE},
      {"key field the table lacks", [](auto &p) { PatchByte(p, 16, 'X'); }, DBF_UNKNOWN_FIELD},
      {"missing file", [](auto &p) { std::remove(p.c_str()); }, ENOENT},
  };
  for (const DamagedIndex &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Indexed t(dir);
    c.damage(t.index_path);
    ASSERT_EQ(OpenDbf(&t.dbf, t.table_path.c_str(), O_RDONLY), 1);
    int handle = -3;
    EXPECT_EQ(OpenNdx(t.dbf, t.index_path.c_str(), &handle), 0);
    EXPECT_EQ(handle, -3);
    EXPECT_EQ(dbf_error_code(), c.code);
    EXPECT_NE(std::string(dbf_error_detail()).find(dir.file("K.")), std::string::npos);
    EXPECT_TRUE(dbfHandle(t.dbf)->indexes.empty());
  }
}

TEST(DbfIndexErrors, HugeEntryCountLoadsOnlyWhatTheFileHolds) {
  TempDir dir;
  Indexed t(dir);
  dbftest::PatchLE32(t.index_path, 4, 0xFFFFFFFFu);
  dbftest::PatchLE32(t.index_path, 8, 0xFFFFFFFFu);
  ASSERT_TRUE(t.open()) << dbf_msg();
  NdxHandle *ndx = ndxHandle(t.dbf, t.ndx);
  EXPECT_EQ(ndx->loaded, 4u);
  EXPECT_EQ(ndx->entries.size(), 4 * kEntrySize);
  EXPECT_EQ(dbFind(t.dbf, t.ndx, "HHHH", 0), DBF_FOUND);
  EXPECT_EQ(Skip(t.dbf, t.ndx, 1), 0);
}

TEST(DbfIndex, HandlesAndChangedIndexRewrite) {
  TempDir dir;
  Indexed t(dir);
  ASSERT_TRUE(t.open()) << dbf_msg();
  int second = 0;
  ASSERT_EQ(OpenNdx(t.dbf, t.index_path.c_str(), &second), 1);
  EXPECT_EQ(second, t.ndx + 1);
  EXPECT_EQ(ItoR(ndxHandle(t.dbf, second), 1), 2);  // BBBB is record 2
  EXPECT_EQ(ItoR(ndxHandle(t.dbf, second), 5), 0);
  EXPECT_EQ(ItoR(ndxHandle(t.dbf, second), 0), 0);

  // A changed index is written back whole on close and reads the same again.
  std::string before = dbftest::ReadBytes(t.index_path);
  ndxHandle(t.dbf, second)->state = NDX_CHANGED;
  ASSERT_EQ(CloseNdx(t.dbf, second), 1);
  std::string after = dbftest::ReadBytes(t.index_path);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(4), before.substr(4));  // all but the date
  EXPECT_EQ(ndxHandle(t.dbf, second), nullptr);
  EXPECT_EQ(CloseNdx(t.dbf, second), 0);

  // Closing the table closes what is still open on it.
  ASSERT_EQ(CloseDbf(t.dbf), 1);
  EXPECT_EQ(dbfHandle(t.dbf), nullptr);
  t.dbf = t.ndx = 0;
}
