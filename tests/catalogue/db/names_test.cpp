// Keys from hierarchy names and back, names and items of a key's source, through the dBase
// back end and the core's look-ups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "catalogue/db/db.h"
#include "catalogue/db/vexor.h"
#include "tests/catalogue/db/test_installation.h"

namespace {

// Each test starts from a freshly written test installation, so no test depends on what an earlier
// one looked up.
class Names : public ::testing::Test {
 protected:
  void SetUp() override { testinst::Install(); }
};

// Packs five level numbers into a key through fields_to_key, and fails the calling test if any
// number does not fit its field.
DataKey KeyOf(int project, int mission, int experiment, int instrument, int virtualNumber) {
  DataKeyFields fields = {static_cast<int16_t>(project), static_cast<int16_t>(mission),
                          static_cast<int16_t>(experiment), static_cast<int16_t>(instrument),
                          static_cast<int16_t>(virtualNumber)};
  DataKey key = 0;
  EXPECT_EQ(fields_to_key(&fields, &key), 1);
  return key;
}

TEST_F(Names, KeyOfNamesIsTheirPositions) {
  DataKey key = 0;
  // SPACE/M1/E1/INS/ABC sits at positions 1,1,1,1,2, which is the key Vexor_get_data_key returns
  // along with status 1.
  EXPECT_EQ(Vexor_get_data_key("SPACE", "M1", "E1", "INS", "ABC", &key), 1);
  EXPECT_EQ(key, KeyOf(1, 1, 1, 1, 2));
  EXPECT_EQ(dbGetDataKey("SPACE", "M1", "E1", "BARE", "XYZ"), KeyOf(1, 1, 1, 2, 1));
  // V127 is the largest virtual number the key's virtual field holds.
  EXPECT_EQ(dbGetDataKey("WIDE", "W1", "X1", "Y1", "V127"), KeyOf(2, 1, 1, 1, 127));
  DataKeyFields fields;
  // StrToKey reports success as 0, unlike Vexor_get_data_key's 1, and ABD is the third virtual
  // instrument.
  EXPECT_EQ(StrToKey("SPACE", "M1", "E1", "INS", "ABD", &fields), 0);
  EXPECT_EQ(fields.virtualInstrument, 3);
}

TEST_F(Names, UnknownOrUnpackableNamesFailAtTheirLevel) {
  struct Case {
    const char *names[5];
    int status;
  };
  // Each failure is reported at the first level that does not resolve. W16 and V128 exist as names
  // but fail because their numbers do not fit the mission and virtual fields.
  const Case cases[] = {
      {{"NONE", "M1", "E1", "INS", "ABC"}, DB_BAD_PROJECT},
      {{"SPACE", "M9", "E1", "INS", "ABC"}, DB_BAD_MISSION},
      {{"SPACE", "M1", "E9", "INS", "ABC"}, DB_BAD_EXPERIMENT},
      {{"SPACE", "M1", "E1", "NOPE", "ABC"}, DB_BAD_INSTRUMENT},
      {{"SPACE", "M1", "E1", "INS", "XYZ"}, DB_BAD_VIRTUAL},
      {{"SPACE", "M1", "E1", "INS", nullptr}, DB_BAD_VIRTUAL},
      // Numbers beyond their bit field would alias other sources.
      {{"WIDE", "W16", "X1", "Y1", "V001"}, DB_BAD_MISSION},
      {{"WIDE", "W1", "X1", "Y1", "V128"}, DB_BAD_VIRTUAL},
  };
  for (const Case &c : cases) {
    DataKey key = 55;
    EXPECT_EQ(Vexor_get_data_key(c.names[0], c.names[1], c.names[2], c.names[3], c.names[4], &key),
              c.status);
    // A failed lookup leaves the caller's key as it was (55). dbGetDataKey answers 0 instead, and
    // dbErrorMsg holds the same text server_error_string gives for the status.
    EXPECT_EQ(key, 55u);
    EXPECT_EQ(dbGetDataKey(c.names[0], c.names[1], c.names[2], c.names[3], c.names[4]), 0u);
    char text[64];
    server_error_string(c.status, text);
    EXPECT_STREQ(dbErrorMsg(), text);
    // get_data_key answers -149 for every unknown source.
    EXPECT_EQ(get_data_key(c.names[0], c.names[1], c.names[2], c.names[3], c.names[4], &key),
              DB_BAD_VIRTUAL);
    // Unlike Vexor_get_data_key, get_data_key zeroes the key on failure.
    EXPECT_EQ(key, 0u);
  }
}

TEST_F(Names, NamesOfAKey) {
  char names[5][DB_NAME_SIZE];
  // dbKeyToStrings fills one buffer per level and returns 1 when every level is known.
  ASSERT_EQ(dbKeyToStrings(KeyOf(1, 1, 1, 1, 2), names[0], names[1], names[2], names[3], names[4]),
            1);
  EXPECT_STREQ(names[0], "SPACE");
  EXPECT_STREQ(names[3], "INS");
  EXPECT_STREQ(names[4], "ABC");
  EXPECT_STREQ(dbVirtualName(KeyOf(2, 1, 1, 1, 128 - 1)), "V127");
  EXPECT_STREQ(Vexor_dbHierarchyString(KeyOf(1, 1, 1, 1, 2)), "SPACE/M1/E1/INS/ABC");

  // The levels above a missing one are copied; the missing one is reported.
  std::memset(names, 0, sizeof names);
  // Zeroing the buffers first shows which levels were written: E1 comes through while the unknown
  // instrument 9 stays empty and sets the instrument error text.
  EXPECT_EQ(dbKeyToStrings(KeyOf(1, 1, 1, 9, 1), names[0], names[1], names[2], names[3], names[4]),
            0);
  EXPECT_STREQ(names[2], "E1");
  EXPECT_STREQ(names[3], "");
  EXPECT_STREQ(dbErrorMsg(), "server: Invalid instrument!");
  DataKeyFields fields = {1, 1, 1, 1, 0};
  // A virtual number of 0 names no virtual instrument and fails as DB_BAD_VIRTUAL.
  EXPECT_EQ(KeysToStr(&fields, names[0], names[1], names[2], names[3], names[4]), DB_BAD_VIRTUAL);
}

// An unknown key leaves the virtual name buffer as the last known key left it.
TEST_F(Names, UnknownKeysKeepTheLastName) {
  EXPECT_STREQ(dbVirtualName(KeyOf(1, 1, 1, 1, 2)), "ABC");
  EXPECT_STREQ(dbVirtualName(KeyOf(1, 1, 1, 1, 9)), "ABC");
  EXPECT_STREQ(dbVirtualName(0), "ABC");
  EXPECT_STREQ(dbVirtualName(KeyOf(1, 1, 1, 1, 3)), "ABD");
  EXPECT_STREQ(Vexor_dbHierarchyString(KeyOf(1, 1, 1, 1, 2)), "SPACE/M1/E1/INS/ABC");
  // An unknown project gives the literal text "not found" rather than a null pointer.
  EXPECT_STREQ(Vexor_dbHierarchyString(KeyOf(3, 1, 1, 1, 1)), "not found");
  // The core's hierarchy text comes from the SQL hierarchy table, which the dBase back end
  // lacks: four slashes between no names.
  EXPECT_STREQ(dbHierarchyString(KeyOf(1, 1, 1, 1, 2)), "////");
  EXPECT_STREQ(dbHierarchyString(0), "////");
  short year = 0, day = 0;
  int msec = 0;
  // The dBase back end has no first times for a key and answers -1.
  EXPECT_EQ(get_first_mube_times(KeyOf(1, 1, 1, 1, 2), &year, &day, &msec), -1);
}

TEST_F(Names, ItemsOfAKeysSource) {
  const DataKey abc = KeyOf(1, 1, 1, 1, 2);
  // Items are read from the configuration of the key's source. DatabasePath has one entry, so
  // index 1 gives null. The bare instrument has no PostTimePath, and an unknown virtual number
  // gives null too.
  EXPECT_EQ(std::string(dbCfgPath(abc, "PostTimePath")), testinst::InsPostPath());
  EXPECT_STREQ(dbCfgPath(abc, "RealTimePath"), "/rt");
  EXPECT_EQ(std::string(dbCfgItem(abc, "DatabasePath", 0)), testinst::Root() + "/db");
  EXPECT_EQ(dbCfgItem(abc, "DatabasePath", 1), nullptr);
  EXPECT_EQ(dbCfgPath(KeyOf(1, 1, 1, 2, 1), "PostTimePath"), nullptr);
  EXPECT_EQ(dbCfgPath(KeyOf(1, 1, 1, 1, 9), "PostTimePath"), nullptr);
  EXPECT_STREQ(Vexor_dbCfgPath(abc, "RealTimePath"), "/rt");
  EXPECT_EQ(std::string(Vexor_dbCfgItem(abc, "DatabasePath", 0)), testinst::Root() + "/db");
}

TEST_F(Names, CatalogueStemOfAKey) {
  // The catalogue stem exists for the ABC source only: the bare instrument and virtual number 0
  // give null.
  EXPECT_EQ(std::string(dbFilename(KeyOf(1, 1, 1, 1, 2))), testinst::InsStem());
  EXPECT_EQ(dbFilename(KeyOf(1, 1, 1, 2, 1)), nullptr);
  EXPECT_EQ(dbFilename(KeyOf(1, 1, 1, 1, 0)), nullptr);
}

}  // namespace
