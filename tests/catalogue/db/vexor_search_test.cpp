// The dBase catalogue's file look-up over a catalogue written by the fixture writer: which
// entry covers a requested span, the paths built from it and the statuses of its failures.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalogue/db/db.h"
#include "catalogue/db/vexor.h"
#include "catalogue/dbf/dbf.h"
#include "tests/catalogue/db/test_installation.h"

namespace {

using testinst::Entry;
using testinst::Msec;

const int ABB = 1, ABC = 2, ABD = 3;

// INS's catalogue: ABC has three entries on day 7 (the second begins where the first ends, a
// gap of half an hour follows the second) and two overlapping ones on day 8; ABB and ABD
// have one entry each around them, ABD's inside ABC's gap.
std::vector<zolk::fixtures::CatalogueEntry> InsEntries() {
  return {
      Entry("ABB", 2004, 5, 0, 2004, 9, 0),
      Entry("ABC", 2004, 7, Msec(13, 5, 10), 2004, 7, Msec(14, 0)),
      Entry("ABC", 2004, 7, Msec(14, 0), 2004, 7, Msec(15, 0)),
      Entry("ABC", 2004, 7, Msec(15, 30), 2004, 7, Msec(16, 30)),
      Entry("ABC", 2004, 8, 0, 2004, 8, Msec(12, 0)),
      Entry("ABC", 2004, 8, Msec(6, 0), 2004, 8, Msec(18, 0)),
      Entry("ABD", 2004, 7, Msec(15, 0), 2004, 7, Msec(15, 30)),
      Entry("ABC", 2004, 7, Msec(13, 0), 2004, 7, Msec(23, 0), true),
  };
}

class VexorSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    testinst::Install();
    testinst::WriteInsCatalogue(InsEntries());
    unsetenv("USER_DATA");
  }
  void TearDown() override { testinst::RemoveInsCatalogue(); }

  // Header path of the look-up of ABC's span; the status in *status.
  std::string Look(int virtualNumber, int beginDay, long beginMsec, int endDay, long endMsec,
                   int *status, DbFileType type = _H_, const char *extension = "") {
    char path[DB_PATH_SIZE] = "";
    char dataPath[DB_PATH_SIZE] = "";
    *status =
        dbZOLKGetFile(testinst::InsKey(virtualNumber), 2004, beginDay, static_cast<int>(beginMsec),
                      2004, endDay, static_cast<int>(endMsec), type, extension, path, dataPath);
    return path;
  }

  std::string Post(const char *name) { return testinst::InsPostPath() + "/" + name; }
};

struct SpanCase {
  const char *what;
  int virtualNumber;
  int beginDay;
  long beginMsec;
  int endDay;
  long endMsec;
  int status;
  const char *file;  // the header file answered, for status 1
};

TEST_F(VexorSearch, FindsTheEntryThatCoversTheSpan) {
  const SpanCase cases[] = {
      {"exact begin, whatever the end", ABC, 7, Msec(13, 5, 10), 7, Msec(1, 0), 1,
       "ABC20040071305H"},
      {"inside the first entry", ABC, 7, Msec(13, 30), 7, Msec(13, 40), 1, "ABC20040071305H"},
      {"exact begin of the entry that starts at the previous one's end", ABC, 7, Msec(14, 0), 7,
       Msec(14, 10), 1, "ABC20040071400H"},
      {"spanning two entries: the earlier", ABC, 7, Msec(13, 50), 7, Msec(14, 10), 1,
       "ABC20040071305H"},
      {"two covering entries: the earlier", ABC, 8, Msec(8, 0), 8, Msec(9, 0), 1,
       "ABC20040080000H"},
      {"only the later overlapping entry covers", ABC, 8, Msec(13, 0), 8, Msec(14, 0), 1,
       "ABC20040080600H"},
      {"before the first entry, reaching into it", ABC, 7, Msec(12, 0), 7, Msec(13, 30), 1,
       "ABC20040071305H"},
      {"before the first entry, ending at its begin", ABC, 7, Msec(12, 0), 7, Msec(13, 5, 10), 1,
       "ABC20040071305H"},
      {"before the first entry, not reaching it", ABC, 7, Msec(12, 0), 7, Msec(13, 0), DB_NO_DATA,
       nullptr},
      {"in the gap, where another virtual instrument has an entry", ABC, 7, Msec(15, 10), 7,
       Msec(15, 20), DB_NO_DATA, nullptr},
      {"gap reaching into the next entry", ABC, 7, Msec(15, 10), 7, Msec(15, 40), 1,
       "ABC20040071530H"},
      {"after the last entry of the name", ABC, 9, 0, 9, Msec(1, 0), DB_NO_DATA, nullptr},
      {"another virtual instrument's entry only", ABD, 7, Msec(13, 30), 7, Msec(13, 40), DB_NO_DATA,
       nullptr},
      {"the other virtual instrument's own entry", ABD, 7, Msec(15, 10), 7, Msec(15, 20), 1,
       "ABD20040071500H"},
      {"first virtual instrument of the table", ABB, 6, 0, 6, Msec(1, 0), 1, "ABB20040050000H"},
  };
  for (const SpanCase &c : cases) {
    int status = 0;
    std::string path = Look(c.virtualNumber, c.beginDay, c.beginMsec, c.endDay, c.endMsec, &status);
    EXPECT_EQ(status, c.status) << c.what;
    if (c.file) {
      EXPECT_EQ(path, Post(c.file)) << c.what;
    }
  }
}

TEST_F(VexorSearch, NoDataRecordsItsOwnText) {
  int status = 0;
  Look(ABC, 7, Msec(15, 10), 7, Msec(15, 20), &status);
  ASSERT_EQ(status, DB_NO_DATA);
  EXPECT_STREQ(db_msgs(status),
               "ERROR - dbZOLKGetFile - No data for requested time!  Must promote...");
}

TEST_F(VexorSearch, HeaderAndDataPairFromTheArchive) {
  char path[DB_PATH_SIZE], dataPath[DB_PATH_SIZE];
  ASSERT_EQ(dbZOLKGetFile(testinst::InsKey(ABC), 2004, 7, Msec(13, 30), 2004, 7, Msec(13, 40),
                          _H_AND_D_, "", path, dataPath),
            1);
  EXPECT_EQ(std::string(path), Post("ABC20040071305H"));
  EXPECT_EQ(std::string(dataPath), Post("ABC20040071305D"));
  ASSERT_EQ(dbZOLKGetFile(testinst::InsKey(ABC), 2004, 7, Msec(13, 30), 2004, 7, Msec(13, 40), _D_,
                          "", path, dataPath),
            1);
  EXPECT_EQ(std::string(path), Post("ABC20040071305D"));
}

TEST_F(VexorSearch, UsersOwnCopiesWithAnExtension) {
  char path[DB_PATH_SIZE], dataPath[DB_PATH_SIZE];
  setenv("USER_DATA", "/u", 1);
  ASSERT_EQ(dbZOLKGetFile(testinst::InsKey(ABC), 2004, 7, Msec(13, 5, 10), 2004, 7, Msec(13, 40),
                          _H_AND_D_, "A", path, dataPath),
            1);
  EXPECT_STREQ(path, "/u/ABC20040071305HA");
  EXPECT_STREQ(dataPath, "/u/ABC20040071305DA");

  unsetenv("USER_DATA");
  setenv("HOME", "/home/someone", 1);
  ASSERT_EQ(dbZOLKGetFile(testinst::InsKey(ABC), 2004, 7, Msec(13, 5, 10), 2004, 7, Msec(13, 40),
                          _H_, "XY", path, dataPath),
            1);
  EXPECT_STREQ(path, "/home/someone/ABC20040071305HXY");
}

TEST_F(VexorSearch, DescriptionFilesComeFromTheirOwnTable) {
  int status = 0;
  std::string path = Look(ABC, 7, Msec(14, 0), 7, Msec(14, 0), &status, _I_);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(path, Post("ABC20040071300I"));
  Look(ABC, 8, Msec(1, 0), 8, Msec(2, 0), &status, _I_);
  EXPECT_EQ(status, DB_NO_DATA);
}

TEST_F(VexorSearch, RealTimeFilesNeedNoCatalogue) {
  testinst::RemoveInsCatalogue();
  char path[DB_PATH_SIZE], dataPath[DB_PATH_SIZE];
  ASSERT_EQ(dbZOLKGetFile(testinst::InsKey(ABC), -1, 0, 0, -1, 0, 0, _H_, "", path, dataPath), 1);
  EXPECT_STREQ(path, "/rt/ABCH");
  // The back end appends no extension to real-time names.
  ASSERT_EQ(
      dbZOLKGetFile(testinst::InsKey(ABC), -2, 0, 0, -2, 0, 0, _H_AND_D_, "X", path, dataPath), 1);
  EXPECT_STREQ(path, "/rt/ABCH");
  EXPECT_STREQ(dataPath, "/rt/ABCD");
  // The core's real-time look-up does.
  ASSERT_EQ(dbZOLKGetRealTimeFile(testinst::InsKey(ABC), _H_AND_D_, "", path, dataPath), 1);
  EXPECT_STREQ(path, "/rt/ABCH");
  EXPECT_STREQ(dataPath, "/rt/ABCD");
  ASSERT_EQ(dbZOLKGetRealTimeFile(testinst::InsKey(ABC), _H_AND_D_, "X", path, dataPath), 1);
  EXPECT_STREQ(path, "/rt/ABCHX");
  EXPECT_STREQ(dataPath, "/rt/ABCDX");
  ASSERT_EQ(dbZOLKGetRealTimeFile(testinst::InsKey(ABD), _I_, "", path, dataPath), 1);
  EXPECT_STREQ(path, "/rt/ABDI");
  ASSERT_EQ(Vexor_dbZOLKGetRealTimeFile(testinst::InsKey(ABD), _D_, "X", path, dataPath), 1);
  EXPECT_STREQ(path, "/rt/ABDD");
}

TEST_F(VexorSearch, MissingItemsAndFiles) {
  char path[DB_PATH_SIZE], dataPath[DB_PATH_SIZE];
  const DataKey bare = testinst::BareKey();
  EXPECT_EQ(dbZOLKGetFile(bare, 2004, 7, 0, 2004, 7, 1000, _H_AND_D_, "", path, dataPath),
            DB_NO_PATH);
  EXPECT_STREQ(db_msgs(DB_NO_PATH), "ERROR - dbZOLKGetFile - No DatabasePath for the source!");
  EXPECT_EQ(dbZOLKGetFile(bare, -1, 0, 0, -1, 0, 0, _H_, "", path, dataPath), DB_NO_PATH);
  EXPECT_STREQ(db_msgs(DB_NO_PATH), "ERROR - dbZOLKGetFile - No RealTimePath for the source!");
  EXPECT_EQ(dbZOLKGetRealTimeFile(bare, _H_, "", path, dataPath), DB_NO_REALTIME_PATH);
  EXPECT_STREQ(db_msgs(DB_NO_REALTIME_PATH),
               "ERROR - dbZOLKGetRealTimeFile - No RealTimePath for the source!");
  // A key whose levels the hierarchy lacks.
  EXPECT_EQ(dbZOLKGetFile(testinst::InsKey(99), 2004, 7, 0, 2004, 7, 1, _H_, "", path, dataPath),
            DB_NO_PATH);

  testinst::RemoveInsCatalogue();
  EXPECT_EQ(dbZOLKGetFile(testinst::InsKey(ABC), 2004, 7, Msec(13, 30), 2004, 7, Msec(14, 0),
                          _H_AND_D_, "", path, dataPath),
            DB_OPEN_FAILED);
  // The message names the whole path, however long.
  ASSERT_GT(testinst::InsStem().size(), 128u);
  EXPECT_EQ(std::string(db_msgs(DB_OPEN_FAILED)),
            "ERROR - dbZOLKGetFile - Catalogue did not open: dbf: file open error, '" +
                testinst::InsStem() + ".HD.DBF'");
}

// A table whose index did not open is closed again: the look-ups leave no handle behind.
TEST_F(VexorSearch, MissingIndexLeavesNoHandle) {
  std::remove((testinst::InsStem() + ".HD.NDX").c_str());
  int status = 0;
  Look(ABC, 7, Msec(13, 30), 7, Msec(13, 40), &status);
  EXPECT_EQ(status, DB_OPEN_FAILED);
  const std::string text = db_msgs(status);
  EXPECT_EQ(text.rfind("ERROR - dbZOLKGetFile - Catalogue did not open: ", 0), 0u) << text;
  const std::string ending = "'" + testinst::InsStem() + ".HD.NDX'";
  ASSERT_GE(text.size(), ending.size()) << text;
  EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
  int table = 0;
  ASSERT_EQ(OpenDbf(&table, (testinst::InsStem() + ".HD.DBF").c_str(), O_RDONLY), 1);
  EXPECT_EQ(table, 1);
  CloseDbf(table);
}

// A text recorded for an earlier failure is never shown for a later status.
TEST_F(VexorSearch, EveryStatusShowsItsOwnText) {
  EXPECT_EQ(dbGetDataKey("SPACE", "M1", "E1", "INS", "NOPE"), 0u);
  EXPECT_STREQ(db_msgs(DB_BAD_VIRTUAL), "server: Invalid virtual instrument!");
  int status = 0;
  Look(ABC, 7, Msec(15, 10), 7, Msec(15, 20), &status);
  EXPECT_EQ(status, DB_NO_DATA);
  EXPECT_STRNE(db_msgs(status), "server: Invalid virtual instrument!");
}

// find_entry positions the table on the entry it answers.
TEST_F(VexorSearch, FindEntryPositionsTheTable) {
  int table = 0, index = 0;
  ASSERT_EQ(OpenDbf(&table, (testinst::InsStem() + ".HD.DBF").c_str(), O_RDONLY), 1);
  ASSERT_EQ(OpenNdx(table, (testinst::InsStem() + ".HD.NDX").c_str(), &index), 1);
  long msec = 0;
  ASSERT_EQ(find_entry(table, index, "ABC", 2004, 8, Msec(8, 0), 2004, 8, Msec(9, 0), 1), 1);
  ASSERT_EQ(FieldGetN(table, "B_MSEC", &msec), 1);
  EXPECT_EQ(msec, 0);
  ASSERT_EQ(find_entry(table, index, "ABC", 2004, 8, Msec(13, 0), 2004, 8, Msec(14, 0), 1), 1);
  ASSERT_EQ(FieldGetN(table, "B_MSEC", &msec), 1);
  EXPECT_EQ(msec, Msec(6, 0));
  // Without the nearest-match option only an exact begin is found.
  EXPECT_EQ(find_entry(table, index, "ABC", 2004, 7, Msec(13, 30), 2004, 7, Msec(13, 40), 0), 0);
  EXPECT_EQ(find_entry(table, index, "ABC", 2004, 7, Msec(14, 0), 2004, 7, Msec(14, 1), 0), 1);
  CloseNdx(table, index);
  CloseDbf(table);
}

// A table without B_MSEC: the exact index match is found, its begin time cannot be read.
TEST_F(VexorSearch, UnreadableBeginTime) {
  const std::vector<zolk::fixtures::DbfColumn> columns = {
      {"V_INST", 'C', 8, 0}, {"B_YR", 'N', 4, 0}, {"B_DAY", 'N', 3, 0}, {"B_MS", 'N', 8, 0}};
  zolk::fixtures::WriteIndexedTable(
      testinst::InsStem() + ".HD.DBF", testinst::InsStem() + ".HD.NDX", columns,
      {{"ABC", "2004", "7", "1000"}}, {"V_INST", "B_YR", "B_DAY", "B_MS"});
  int status = 0;
  Look(ABC, 7, 1000, 7, 2000, &status);
  EXPECT_EQ(status, DB_FIELD_FAILED);
  EXPECT_STREQ(db_msgs(status),
               "ERROR - dbZOLKGetFile - Begin time of the catalogue entry is unreadable!");
  // Without the exact match the entry's times are read for the cover test: no data.
  Look(ABC, 7, 1500, 7, 2000, &status);
  EXPECT_EQ(status, DB_NO_DATA);
}

// A catalogue table that is not a dBase table fails as a catalogue that did not open.
TEST_F(VexorSearch, MalformedCatalogueTable) {
  FILE *table = std::fopen((testinst::InsStem() + ".HD.DBF").c_str(), "wb");
  ASSERT_NE(table, nullptr);
  std::fputs("not a table", table);
  std::fclose(table);
  int status = 0;
  testing::internal::CaptureStderr();
  Look(ABC, 7, Msec(13, 30), 7, Msec(13, 40), &status);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, DB_OPEN_FAILED);
}

TEST_F(VexorSearch, EmptyCatalogueHasNoData) {
  testinst::WriteInsCatalogue({});
  int status = 0;
  Look(ABC, 7, Msec(13, 5, 10), 7, Msec(13, 40), &status);
  EXPECT_EQ(status, DB_NO_DATA);
}

TEST_F(VexorSearch, LookUpBeforeInitialisationWarnsAndRuns) {
  dbClose();
  testing::internal::CaptureStdout();
  int status = 0;
  std::string path = Look(ABC, 7, Msec(13, 30), 7, Msec(13, 40), &status);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "You need to call dbInitialize!\n");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(path, Post("ABC20040071305H"));
  dbInitialize();
}

}  // namespace

// The first description time of a virtual instrument: the first of its entries in index order,
// whatever order the table rows have; never a neighbour's entry.
TEST_F(VexorSearch, FirstDescriptionTimeInIndexOrder) {
  testinst::WriteInsCatalogue({
      Entry("ABD", 2004, 1, 0, 2004, 2, 0, true),
      Entry("ABC", 2004, 8, Msec(1, 0), 2004, 9, 0, true),
      Entry("ABC", 2004, 7, Msec(13, 0), 2004, 8, 0, true),
      Entry("ABC", 2004, 7, Msec(12, 0), 2004, 7, Msec(13, 0), true),
      Entry("ABC", 2004, 6, 0, 2004, 6, Msec(1, 0)),  // a data file, not a description
  });
  struct Case {
    int virtualNumber;
    int status;
    short year, day;
    int msec;
  };
  const Case cases[] = {
      {ABC, 1, 2004, 7, static_cast<int>(Msec(12, 0))},
      {ABD, 1, 2004, 1, 0},
      {ABB, -1, 0, 0, 0},  // no description of its own, the neighbours have some
  };
  for (const Case &c : cases) {
    short year = 0, day = 0;
    int msec = 0;
    EXPECT_EQ(get_first_mube_times(testinst::InsKey(c.virtualNumber), &year, &day, &msec), c.status)
        << c.virtualNumber;
    EXPECT_EQ(year, c.year) << c.virtualNumber;
    EXPECT_EQ(day, c.day) << c.virtualNumber;
    EXPECT_EQ(msec, c.msec) << c.virtualNumber;
  }
}

// Without a description catalogue, or for a key that names no source, there is no time; the
// look-up leaves no handle open.
TEST_F(VexorSearch, FirstDescriptionTimeWithoutCatalogue) {
  short year = 0, day = 0;
  int msec = 0;
  EXPECT_EQ(get_first_mube_times(testinst::InsKey(99), &year, &day, &msec), -1);
  EXPECT_EQ(get_first_mube_times(testinst::BareKey(), &year, &day, &msec), -1);
  std::remove((testinst::InsStem() + ".I.NDX").c_str());
  EXPECT_EQ(get_first_mube_times(testinst::InsKey(ABC), &year, &day, &msec), -1);
  testinst::RemoveInsCatalogue();
  EXPECT_EQ(get_first_mube_times(testinst::InsKey(ABC), &year, &day, &msec), -1);
  int table = 0;
  testinst::WriteInsCatalogue(InsEntries());
  ASSERT_EQ(OpenDbf(&table, (testinst::InsStem() + ".I.DBF").c_str(), O_RDONLY), 1);
  EXPECT_EQ(table, 1);
  CloseDbf(table);
}
