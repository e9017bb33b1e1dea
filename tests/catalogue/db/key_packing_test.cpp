// Data key packing and unpacking, and the file names built from catalogue entries.
#include <gtest/gtest.h>

#include <cstring>

#include "catalogue/db/db.h"

namespace {

struct PackCase {
  DataKeyFields fields;
  DataKey key;
};

TEST(KeyPacking, PacksAndUnpacksEveryLevel) {
  const PackCase cases[] = {
      {{1, 1, 1, 1, 1}, 8921217u},  // 0x882081
      {{0, 0, 0, 0, 1}, 1u},
      {{0, 0, 0, 1, 0}, 128u},
      {{0, 0, 1, 0, 0}, 128u * 64},
      {{0, 1, 0, 0, 0}, 128u * 64 * 64},
      {{1, 0, 0, 0, 0}, 128u * 64 * 64 * 16},
      {{2, 0, 0, 0, 0}, 2u * 128 * 64 * 64 * 16},
      {{511, 15, 63, 63, 127}, 0xFFFFFFFFu},
      {{3, 7, 12, 40, 99}, (((3u * 16 + 7) * 64 + 12) * 64 + 40) * 128 + 99},
  };
  for (const PackCase &c : cases) {
    DataKey key = 12345;
    EXPECT_EQ(fields_to_key(&c.fields, &key), 1);
    EXPECT_EQ(key, c.key);
    DataKeyFields back;
    key_to_fields(c.key, &back);
    EXPECT_EQ(back.project, c.fields.project);
    EXPECT_EQ(back.mission, c.fields.mission);
    EXPECT_EQ(back.experiment, c.fields.experiment);
    EXPECT_EQ(back.instrument, c.fields.instrument);
    EXPECT_EQ(back.virtualInstrument, c.fields.virtualInstrument);
  }
}

// A number that does not fit its field would alias another source (mission 16 of project 1
// would be mission 0 of project 2): it fails as that level, with no key.
TEST(KeyPacking, RefusesNumbersThatDoNotFitTheirField) {
  struct BadCase {
    DataKeyFields fields;
    int status;
  };
  const BadCase cases[] = {
      {{512, 1, 1, 1, 1}, DB_BAD_PROJECT},   {{1, 16, 1, 1, 1}, DB_BAD_MISSION},
      {{1, 1, 64, 1, 1}, DB_BAD_EXPERIMENT}, {{1, 1, 1, 64, 1}, DB_BAD_INSTRUMENT},
      {{1, 1, 1, 1, 128}, DB_BAD_VIRTUAL},   {{-1, 1, 1, 1, 1}, DB_BAD_PROJECT},
      {{1, 1, 1, 1, -5}, DB_BAD_VIRTUAL},    {{1, 16, 64, 1, 1}, DB_BAD_MISSION},
  };
  for (const BadCase &c : cases) {
    DataKey key = 77;
    EXPECT_EQ(fields_to_key(&c.fields, &key), c.status);
    EXPECT_EQ(key, 0u);
  }
}

TEST(KeyPacking, ServerErrorTexts) {
  char text[64];
  const struct {
    int code;
    const char *text;
  } cases[] = {{DB_BAD_PROJECT, "server: Invalid project!"},
               {DB_BAD_MISSION, "server: Invalid mission!"},
               {DB_BAD_EXPERIMENT, "server: Invalid experiment!"},
               {DB_BAD_INSTRUMENT, "server: Invalid instrument!"},
               {DB_BAD_VIRTUAL, "server: Invalid virtual instrument!"},
               {-150, ""},
               {1, ""}};
  for (const auto &c : cases) {
    server_error_string(c.code, text);
    EXPECT_STREQ(text, c.text) << c.code;
  }
}

TEST(FileNames, NameOfAnEntryFromItsBeginTime) {
  const int msec1305 = (13 * 3600 + 5 * 60 + 10) * 1000;
  EXPECT_STREQ(MakeFileName("ABC", 2004, 7, msec1305, 'H'), "ABC20040071305H");
  EXPECT_STREQ(MakeFileName("ABC", 2004, 7, 86399999, 'D'), "ABC20040072359D");
  EXPECT_STREQ(MakeFileName("XY", 1999, 365, 0, 'I'), "XY19993650000I");
  EXPECT_EQ(dbKindLetter(_H_AND_D_), 'H');
  EXPECT_EQ(dbKindLetter(_H_), 'H');
  EXPECT_EQ(dbKindLetter(_D_), 'D');
  EXPECT_EQ(dbKindLetter(_I_), 'I');
}

TEST(FileNames, LongNamesStayInTheBuffer) {
  std::string longName(300, 'N');
  const char *name = MakeFileName(longName.c_str(), 2004, 7, 0, 'H');
  EXPECT_EQ(std::strlen(name), 127u);
}

// The data file of a header: the kind letter before the extension becomes 'D', even when the
// name or the extension holds an 'H'.
TEST(FileNames, DataPathOfHeader) {
  char dataPath[DB_PATH_SIZE];
  dbDataPathOfHeader("/u/ABC20040071305HA", "A", dataPath);
  EXPECT_STREQ(dataPath, "/u/ABC20040071305DA");
  dbDataPathOfHeader("/H/HAH20040071305H", "", dataPath);
  EXPECT_STREQ(dataPath, "/H/HAH20040071305D");
  dbDataPathOfHeader("/rt/ABCHH", "H", dataPath);
  EXPECT_STREQ(dataPath, "/rt/ABCDH");
}

}  // namespace
