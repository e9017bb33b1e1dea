// Tables: header and field reading, field values in the asked type, record moves, errors and
// their messages, damaged tables, and the record writing paths.
#include "catalogue/dbf/dbf.h"
#include "tests/catalogue/dbf/dbf_test_support.h"
#include "tools/fixtures/dbf_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

using dbftest::TempDir;
using zolk::fixtures::DbfColumn;
using zolk::fixtures::DbfRow;

namespace {

// Eight columns as name, type letter, length and decimals, one or more of each field type; WIDE's
// 200 bytes exceed what a signed byte holds, BIG's 12 digits exceed 32 bits, and together the
// fields fill 251 bytes of each record after its leading flag byte.
const std::vector<DbfColumn> kColumns = {
    {"NAME", 'C', 8, 0}, {"YEAR", 'N', 6, 0},  {"PRICE", 'N', 6, 2},  {"BORN", 'D', 8, 0},
    {"OK", 'L', 1, 0},   {"NOTE", 'M', 10, 0}, {"WIDE", 'C', 200, 0}, {"BIG", 'N', 12, 0}};

std::string Wide(char c) { return std::string(200, c); }

// The third row covers the edge cases: blank YEAR and BORN, a '?' logical, and BIG at its most
// negative 11-digit value.
const std::vector<DbfRow> kRows = {
    {"ABC", "2004", "12.50", "20040107", "T", "", Wide('a'), "99999999999"},
    {"DEF", "-17", "-3.25", "19991231", "F", "", Wide('b'), "1"},
    {"GHI", "", "0.01", "", "?", "", Wide('c'), "-99999999999"}};

// Every test writes its own fixture into its own directory; the default name T.DBF is the one that
// the error detail checks quote back.
std::string WriteSample(const TempDir &dir, const std::string &name = "T.DBF") {
  std::string path = dir.file(name);
  zolk::fixtures::WriteDbfTable(path, kColumns, kRows);
  return path;
}

// Opens, expecting success, and answers the handle.
int OpenOk(const std::string &path, int flags = O_RDONLY) {
  int handle = 0;
  EXPECT_EQ(OpenDbf(&handle, path.c_str(), flags), 1) << dbf_msg();
  return handle;
}

// The 256-byte buffer holds WIDE's 200 characters plus the terminator; a failed read is reported
// with the field's name.
std::string Text(int table, const char *field) {
  char text[256];
  EXPECT_EQ(FieldGetN(table, field, text, sizeof text), 1) << field;
  return text;
}

}  // namespace

TEST(DbfTable, ReadsHeaderAndEveryFieldType) {
  TempDir dir;
  int t = OpenOk(WriteSample(dir));
  DbfHandle *dbf = dbfHandle(t);
  ASSERT_NE(dbf, nullptr);
  // Opening reads the header and leaves record 1 loaded as the current record, so fields can be
  // read with no GoTo first.
  EXPECT_EQ(dbf->recordCount, 3u);
  EXPECT_EQ(dbf->fields.size(), kColumns.size());
  EXPECT_EQ(dbf->lastUpdate, " 1/07/04");
  EXPECT_EQ(dbf->current, 1);

  // FieldNo ignores case and counts from 0, so "wide" is the seventh column.
  EXPECT_EQ(FieldNo(t, "name"), 0);
  EXPECT_EQ(FieldNo(t, "wide"), 6);
  // Text comes back at full field width: character fields are padded with blanks on the right and
  // numbers are right-aligned, as in "  2004".
  EXPECT_EQ(Text(t, "NAME"), "ABC     ");
  EXPECT_EQ(Text(t, "YEAR"), "  2004");
  EXPECT_EQ(Text(t, "BORN"), "20040107");
  // Logical and memo fields come back as empty text through the text overload.
  EXPECT_EQ(Text(t, "OK"), "");
  EXPECT_EQ(Text(t, "NOTE"), "");
  EXPECT_EQ(Text(t, "WIDE"), Wide('a'));  // longer than a signed byte holds

  long year = 0;
  double price = 0;
  // The typed overloads convert the field's text, so "12.50" becomes the double 12.5.
  EXPECT_EQ(FieldGetN(t, "YEAR", &year), 1);
  EXPECT_EQ(year, 2004);
  EXPECT_EQ(FieldGetN(t, "PRICE", &price), 1);
  EXPECT_DOUBLE_EQ(price, 12.5);

  ASSERT_EQ(GoTo(t, 2), 1);
  EXPECT_EQ(Text(t, "NAME"), "DEF     ");
  EXPECT_EQ(FieldGetN(t, "YEAR", &year), 1);
  EXPECT_EQ(year, -17);
  ASSERT_EQ(GoTo(t, 3), 1);
  EXPECT_EQ(FieldGetN(t, "YEAR", &year), 1);  // blank numeric reads as 0
  EXPECT_EQ(year, 0);
  // After CloseDbf the number no longer resolves to a handle; the closing dbf_msg call clears the
  // pending message so the next test starts clean.
  EXPECT_EQ(CloseDbf(t), 1);
  EXPECT_EQ(dbfHandle(t), nullptr);
  dbf_msg();
}

TEST(DbfTable, NumericWithDecimalsIntoIntegerSlotStaysInsideIt) {
  TempDir dir;
  int t = OpenOk(WriteSample(dir));
  // The guard sits right after the int and holds a fixed pattern, so a conversion that wrote a
  // long or a double into the int slot would change it.
  struct {
    int value;
    int guard;
  } slot = {0, 0x5A5A5A5A};
  EXPECT_EQ(FieldGetN(t, "PRICE", &slot.value), 1);
  // The decimals are dropped toward zero: 12.50 gives 12 and -3.25 gives -3, never -4.
  EXPECT_EQ(slot.value, 12);
  EXPECT_EQ(slot.guard, 0x5A5A5A5A);
  ASSERT_EQ(GoTo(t, 2), 1);
  EXPECT_EQ(FieldGetN(t, "PRICE", &slot.value), 1);
  EXPECT_EQ(slot.value, -3);

  double born = 0;
  // Only numeric fields convert to numbers; both a character field and a date field are refused
  // with DBF_FIELD_VALUE_ERROR.
  EXPECT_EQ(FieldGetN(t, "NAME", &slot.value), 0);  // not numeric
  EXPECT_EQ(dbf_error_code(), DBF_FIELD_VALUE_ERROR);
  EXPECT_EQ(FieldGetN(t, "BORN", &born), 0);
  EXPECT_EQ(dbf_error_code(), DBF_FIELD_VALUE_ERROR);

  ASSERT_EQ(GoTo(t, 1), 1);
  long big = 0;
  // 99999999999 does not fit an int, so the read into the int fails, while the same field read
  // into a long succeeds.
  EXPECT_EQ(FieldGetN(t, "BIG", &slot.value), 0);  // beyond 32 bits
  EXPECT_EQ(dbf_error_code(), DBF_FIELD_VALUE_ERROR);
  EXPECT_EQ(FieldGetN(t, "BIG", &big), 1);
  EXPECT_EQ(big, 99999999999L);
  EXPECT_EQ(slot.guard, 0x5A5A5A5A);
  EXPECT_EQ(CloseDbf(t), 1);
  dbf_msg();
}

TEST(DbfTable, FieldErrors) {
  TempDir dir;
  int t = OpenOk(WriteSample(dir));
  char small[8];
  long value = 0;
  // NAME is 8 characters wide and needs 9 bytes with the terminator, so an 8-byte buffer is
  // refused rather than cut short.
  EXPECT_EQ(FieldGetN(t, "NAME", small, sizeof small), 0);  // needs 9 bytes
  EXPECT_EQ(dbf_error_code(), DBF_FIELD_VALUE_ERROR);
  // Field numbers run from 0 to count-1, so the column count itself, like -1, is out of range.
  EXPECT_EQ(FieldGet(t, int(kColumns.size()), &value), 0);
  EXPECT_EQ(dbf_error_code(), DBF_FIELD_ERROR);
  EXPECT_EQ(FieldGet(t, -1, &value), 0);
  EXPECT_EQ(FieldNo(t, "MISSING"), -1);
  EXPECT_EQ(dbf_error_code(), DBF_FIELD_ERROR);
  // The detail names both the field and the table's path.
  EXPECT_STREQ(dbf_error_detail(), ("'MISSING' in '" + dir.file("T.DBF") + "'").c_str());
  // Unlike FieldNo, dbField matches the name exactly, so "price" is not found and the error is
  // DBF_UNKNOWN_FIELD.
  DbfField key;
  std::strcpy(key.name, "PRICE");
  ASSERT_NE(dbField(t, &key), nullptr);
  EXPECT_EQ(dbField(t, &key)->decimals, 2u);
  std::strcpy(key.name, "price");
  EXPECT_EQ(dbField(t, &key), nullptr);
  EXPECT_EQ(dbf_error_code(), DBF_UNKNOWN_FIELD);
  // No table is open under t+1000, so the lookup fails before any field is checked.
  EXPECT_EQ(FieldGet(t + 1000, 0, &value), 0);
  EXPECT_EQ(dbf_error_code(), DBF_UNKNOWN_HANDLE);
  EXPECT_EQ(CloseDbf(t), 1);
  dbf_msg();
}

TEST(DbfTable, GoToAndSkipOutsideTheTable) {
  TempDir dir;
  int t = OpenOk(WriteSample(dir));
  // With 3 records, 4 is too high and 0 too low; both failed moves leave record 1 current.
  EXPECT_EQ(GoTo(t, 4), 0);
  EXPECT_EQ(dbf_error_code(), DBF_RECORD_TOO_HIGH);
  EXPECT_EQ(GoTo(t, 0), 0);
  EXPECT_EQ(dbf_error_code(), DBF_RECORD_TOO_LOW);
  EXPECT_EQ(dbfHandle(t)->current, 1);
  // From record 1, a skip of 2 lands on record 3; a further 1 would reach record 4 and fails.
  EXPECT_EQ(Skip(t, -1, 2), 1);
  EXPECT_EQ(Text(t, "NAME"), "GHI     ");
  EXPECT_EQ(Skip(t, -1, 1), 0);
  // A skip of -2 returns to record 1; one more step back would reach record 0 and fails.
  EXPECT_EQ(Skip(t, -1, -2), 1);
  EXPECT_EQ(Text(t, "NAME"), "ABC     ");
  EXPECT_EQ(Skip(t, -1, -1), 0);
  // The largest and smallest long counts fail instead of wrapping round to a record inside the
  // table.
  EXPECT_EQ(Skip(t, -1, LONG_MAX), 0);
  EXPECT_EQ(Skip(t, -1, LONG_MIN), 0);
  EXPECT_EQ(CloseDbf(t), 1);
  dbf_msg();
}

TEST(DbfErrors, MessageOfAMissingFileAndNoHandleLeft) {
  TempDir dir;
  std::string missing = dir.file("x.DBF");
  int handle = -7;
  // A failed open leaves the caller's handle variable as it was.
  EXPECT_EQ(OpenDbf(&handle, missing.c_str(), O_RDONLY), 0);
  EXPECT_EQ(handle, -7);
  // The open error carries no table code: after dbf_msg has read it, the code is 0 and the detail
  // is empty.
  EXPECT_EQ(std::string(dbf_msg()), "dbf: file open error, '" + missing + "'");
  EXPECT_EQ(dbf_error_code(), 0);
  EXPECT_STREQ(dbf_error_detail(), "");
  // The failed open used no handle number, so the next open that succeeds still receives 1.
  EXPECT_EQ(dbfHandle(1), nullptr);  // the failed open left nothing behind
  dbf_msg();

  int t = OpenOk(WriteSample(dir));
  EXPECT_EQ(t, 1);
  EXPECT_EQ(CloseDbf(t), 1);
}

TEST(DbfErrors, MessagesHoldTheWholePath) {
  // A path of more than 3400 characters checks that neither the detail nor the message is cut to a
  // fixed buffer size.
  std::string longPath = "/nonexistent/" + std::string(200, 'p') + "/" + std::string(200, 'q') +
                         "/" + std::string(3000, 'r') + ".DBF";
  int handle = 0;
  EXPECT_EQ(OpenDbf(&handle, longPath.c_str(), O_RDONLY), 0);
  EXPECT_EQ(std::string(dbf_error_detail()), "'" + longPath + "'");
  EXPECT_EQ(std::string(dbf_msg()), "dbf: file open error, '" + longPath + "'");
  // dbf_msg clears what it reports, so a second call finds code 0 and an empty detail.
  EXPECT_EQ(std::string(dbf_msg()), "dbf: unknown error or warning code, ") << "cleared";
}

TEST(DbfErrors, TextsByCode) {
  EXPECT_EQ(CloseDbf(4242), 0);
  // _dbf_msg gives only the text for the code and keeps it; dbf_msg adds the detail and then
  // clears it.
  EXPECT_STREQ(_dbf_msg(), "dbf: unknown handle");
  EXPECT_STREQ(dbf_msg(), "dbf: unknown handle, table 4242");
  EXPECT_STREQ(_dbf_msg(), "dbf: unknown error or warning code");  // code 0 after dbf_msg
}

namespace {

// One damage case: its label, the patch made to a good fixture, the error code expected, and the
// exact text expected on standard error, which is empty for most of them.
struct DamagedTable {
  const char *what;
  std::function<void(const std::string &)> damage;
  int code;
  const char *printed;
};

}  // namespace

TEST(DbfErrors, DamagedTablesFailCleanlyWithoutAHandle) {
  using namespace dbftest;
  // 32 bytes of file header, one 32-byte descriptor per column and one end mark: 32 + 32*8 + 1 =
  // 289 bytes before record 1.
  const size_t headerLength = 32 + 32 * kColumns.size() + 1;
  // Offset 0 is the version byte, offsets 8-9 hold the header length and 10-11 the record length
  // (both little-endian), and each descriptor's type letter is its byte 11.
  const std::vector<DamagedTable> cases = {
      {"dBase III with memo by others", [](auto &p) { PatchByte(p, 0, 0x83); }, DBF_NOT_XBASE,
       "File Type: UNKNOWN\n"},
      {"dBase II", [](auto &p) { PatchByte(p, 0, 2); }, DBF_NOT_XBASE, "File Type: Dbase II\n"},
      {"dBase III with memo", [](auto &p) { PatchByte(p, 0, 4); }, DBF_NOT_XBASE,
       "File Type: Dbase III w/memo\n"},
      {"empty file", [](auto &p) { Truncate(p, 0); }, DBF_NOT_XBASE, "Not A Dbase File\n"},
      {"cut in the header", [](auto &p) { Truncate(p, 40); }, DBF_NOT_XBASE, "Not A Dbase File\n"},
      {"cut before 32 bytes", [](auto &p) { Truncate(p, 20); }, DBF_NOT_XBASE,
       "Not A Dbase File\n"},
      {"header length beyond the largest header", [](auto &p) { PatchLE32(p, 8, 0x2000); },
       DBF_NOT_XBASE, "Not A Dbase File\n"},
      {"header length below 32",
       [](auto &p) {
         // A header length of 20 is shorter than the 32-byte file header alone.
         PatchByte(p, 8, 20);
         PatchByte(p, 9, 0);
       },
       DBF_NOT_XBASE, "Not A Dbase File\n"},
      {"unknown field type", [](auto &p) { PatchByte(p, 32 + 11, 'X'); }, DBF_UNKNOWN_FIELD_TYPE,
       ""},
      {"fields longer than the record",
       [](auto &p) {
         // A record length of 20 is far below the 252 bytes that the flag byte and the fields
         // need.
         PatchByte(p, 10, 20);
         PatchByte(p, 11, 0);
       },
       DBF_FIELD_ERROR, ""},
      {"cut inside record 1", [headerLength](auto &p) { Truncate(p, headerLength + 5); },
       DBF_READ_ERROR, ""},
  };
  // Each case gets a fresh directory and fixture, so patches never add up from one case to the
  // next.
  for (const DamagedTable &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string path = WriteSample(dir);
    c.damage(path);
    int handle = 0;
    // Some refusals print the file type to standard error, and the captured text is compared
    // exactly.
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenDbf(&handle, path.c_str(), O_RDONLY), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
    EXPECT_EQ(dbf_error_code(), c.code);
    // Every refusal message names the damaged file's path, and no handle is left behind.
    EXPECT_NE(std::string(dbf_msg()).find(path), std::string::npos);
    EXPECT_EQ(dbfHandle(1), nullptr);
    dbf_msg();
  }
}

TEST(DbfErrors, MoreThan128FieldsIsNotADbaseFile) {
  TempDir dir;
  std::vector<DbfColumn> columns;
  // 129 descriptors make a header longer than the largest one accepted.
  for (int i = 0; i < 129; ++i) columns.push_back({"F" + std::to_string(i), 'C', 1, 0});
  zolk::fixtures::WriteDbfTable(dir.file("W.DBF"), columns, {});
  int handle = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenDbf(&handle, dir.file("W.DBF").c_str(), O_RDONLY), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Not A Dbase File\n");
  dbf_msg();

  // 128 descriptors give a header of 32 + 128*32 + 1 = 4129 bytes, which is still accepted.
  columns.resize(128);  // exactly the largest header
  zolk::fixtures::WriteDbfTable(dir.file("W.DBF"), columns, {{std::vector<std::string>(128, "x")}});
  int t = OpenOk(dir.file("W.DBF"));
  EXPECT_EQ(Text(t, "F127"), "x");
  EXPECT_EQ(CloseDbf(t), 1);
}

TEST(DbfErrors, DescriptorsStopAtTheHeaderLength) {
  TempDir dir;
  std::string path = WriteSample(dir);
  // A header length that ends after two descriptors, without the end mark.
  dbftest::PatchByte(path, 8, 32 + 2 * 32);
  dbftest::PatchByte(path, 9, 0);
  int t = OpenOk(path);
  EXPECT_EQ(dbfHandle(t)->fields.size(), 2u);
  EXPECT_EQ(FieldNo(t, "PRICE"), -1);
  EXPECT_EQ(CloseDbf(t), 1);
  dbf_msg();
}

TEST(DbfErrors, HugeRecordCountFailsOnTheMissingRecords) {
  TempDir dir;
  std::string path = WriteSample(dir);
  // The header now claims 4294967295 records while the file holds 3.
  dbftest::PatchLE32(path, 4, 0xFFFFFFFFu);
  int t = OpenOk(path);
  EXPECT_EQ(dbfHandle(t)->recordCount, 0xFFFFFFFFu);
  EXPECT_EQ(GoTo(t, 3), 1);
  // The move is allowed by the claimed count, so it fails on the read (DBF_READ_ERROR), not as too
  // high, and record 3 stays current.
  EXPECT_EQ(GoTo(t, 5), 0);
  EXPECT_EQ(dbf_error_code(), DBF_READ_ERROR);
  EXPECT_EQ(GoTo(t, 0xFFFFFFFFL), 0);
  EXPECT_EQ(dbf_error_code(), DBF_READ_ERROR);
  EXPECT_EQ(dbfHandle(t)->current, 3);
  EXPECT_EQ(CloseDbf(t), 1);
  dbf_msg();
}

TEST(DbfWrite, AppendAndChangedRecordsReachTheFile) {
  TempDir dir;
  std::string path = WriteSample(dir);
  int t = OpenOk(path, O_RDWR);
  DbfHandle *dbf = dbfHandle(t);
  // Byte 0 of the record buffer is the flag byte, so NAME's text starts at offset 1.
  std::memcpy(dbf->record.data() + 1, "XYZ", 3);
  // AppendDbf writes the buffer as a new last record and makes it current, which is record 4 here.
  ASSERT_EQ(AppendDbf(t), 1);
  EXPECT_EQ(dbf->recordCount, 4u);
  EXPECT_EQ(dbf->current, 4);
  ASSERT_EQ(GoTo(t, 2), 1);
  std::memcpy(dbf->record.data() + 1, "QQQ", 3);
  // Only the changed mark makes the next move write record 2 back before it reads the record it
  // moves to.
  dbf->recordState = DBF_RECORD_CHANGED;
  ASSERT_EQ(GoTo(t, 1), 1);  // writes record 2 before moving
  // Record numbers start at 1, so writing record 0 is refused.
  EXPECT_EQ(PutDbfRecord(t, 0), 0);
  EXPECT_EQ(CloseDbf(t), 1);

  t = OpenOk(path);
  EXPECT_EQ(dbfHandle(t)->recordCount, 4u);
  ASSERT_EQ(GoTo(t, 4), 1);
  EXPECT_EQ(Text(t, "NAME"), "XYZ     ");
  ASSERT_EQ(GoTo(t, 2), 1);
  EXPECT_EQ(Text(t, "NAME"), "QQQ     ");
  EXPECT_EQ(CloseDbf(t), 1);

  t = OpenOk(path);  // read-only: writing fails cleanly
  // The table is open read-only, so the append fails with DBF_WRITE_ERROR and the table keeps its
  // count.
  EXPECT_EQ(AppendDbf(t), 0);
  EXPECT_EQ(dbf_error_code(), DBF_WRITE_ERROR);
  EXPECT_EQ(CloseDbf(t), 1);
  dbf_msg();
}

// Records come back without a read while they are among the last two read: as the file holds
// them, whatever was done to the record buffer, and as written once they were written.
TEST(DbfWrite, ARecordComesBackAsTheFileHoldsIt) {
  TempDir dir;
  int t = OpenOk(WriteSample(dir), O_RDWR);
  DbfHandle *dbf = dbfHandle(t);
  ASSERT_EQ(GoTo(t, 2), 1);
  std::memcpy(dbf->record.data() + 1, "XYZ", 3);  // changed but not marked: never written
  ASSERT_EQ(GoTo(t, 1), 1);
  ASSERT_EQ(GoTo(t, 2), 1);
  EXPECT_EQ(Text(t, "NAME"), "DEF     ");
  ASSERT_EQ(GoTo(t, 1), 1);
  std::memcpy(dbf->record.data() + 1, "NEW", 3);
  // PutDbfRecord writes the buffer, which still holds record 1 with NEW in it, as record 2.
  ASSERT_EQ(PutDbfRecord(t, 2), 1);
  ASSERT_EQ(GoTo(t, 1), 1);
  // Record 1 comes back as the file holds it, not as the edited buffer held it.
  EXPECT_EQ(Text(t, "NAME"), "ABC     ");
  ASSERT_EQ(GoTo(t, 2), 1);
  EXPECT_EQ(Text(t, "NAME"), "NEW     ");
  EXPECT_EQ(CloseDbf(t), 1);
}

TEST(DbfText, TrimAndUpperCase) {
  struct Case {
    const char *in, *rtrimmed, *ltrimmed, *upper;
  };
  // The cases include an all-blank string and an empty one; ltrim, rtrim and to_upper work on the
  // buffer they are given and return it.
  for (const Case &c : {Case{"ab  ", "ab", "ab  ", "AB  "}, Case{"   ", " ", "", "   "},
                        Case{" v_inst ", " v_inst", "v_inst ", " V_INST "}, Case{"", "", "", ""}}) {
    char text[16];
    std::strcpy(text, c.in);
    EXPECT_STREQ(rtrim(text), c.rtrimmed);
    std::strcpy(text, c.in);
    EXPECT_STREQ(ltrim(text), c.ltrimmed);
    std::strcpy(text, c.in);
    EXPECT_STREQ(to_upper(text), c.upper);
  }
  // MakeLong reads four bytes and MakeInt two, least significant first; the high byte 0x84 checks
  // that no sign is extended into the result.
  const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x84};
  EXPECT_EQ(MakeLong(bytes), 0x84030201u);
  EXPECT_EQ(MakeInt(bytes), 0x0201u);
}
