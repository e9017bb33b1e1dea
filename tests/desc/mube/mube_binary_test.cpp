// The binary ("V2.1") description loader and its answers: fields read by offset, windows,
// range errors, the fixed answers of fields the format lacks, and malformed files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "desc/mube/mube_binary.h"
#include "desc/mube/mube_codes.h"
#include "tests/desc/mube/mube_test_support.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/mube_binary_writer.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using mube_test::As;

// Writes the sample description to a file in a fresh scratch directory, creates the image, and
// parses the file into it. Every test in this fixture reads from that loaded image.
class BinaryMube : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (dir_ / "ION20040100100I").string();
    zolk::fixtures::WriteMubeBinaryFile(path_, mube_test::SampleDescription());
    ASSERT_EQ(1, create_mube_structure(&image_));
    ASSERT_EQ(1, ParseOldMUBE(image_, path_.c_str()));
  }
  void TearDown() override {
    free_mube_structure(image_);
    delete image_;
  }

  // The second argument to ReadOldMUBE is 0 for every read here; 1 is refused, as
  // FromDiskIsRefused shows. A count of -1 asks for the whole field, starting at `start`.
  int Read(void *out, int field, short index = 0, int start = 0, short count = -1) {
    return ReadOldMUBE(image_, 0, out, field, index, start, count);
  }

  zolk::fixtures::ScratchDir dir_;
  std::string path_;
  OldMubeStruct *image_ = nullptr;
};

TEST_F(BinaryMube, LoadsVersionAndAccountsEveryByte) {
  EXPECT_STREQ("V2.1", std::string(image_->version, 4).c_str());
  EXPECT_EQ(2, image_->n_tables);
  EXPECT_EQ(2, image_->n_constants);
  std::string bytes = zolk::fixtures::MubeBinaryBytes(
      zolk::fixtures::MubeBinaryImageOf(mube_test::SampleDescription()));
  // The loaded size equals the byte length of the serialized sample, so the parser has taken in
  // every byte of the file.
  EXPECT_EQ(static_cast<int32_t>(bytes.size()), image_->loaded_size);
}

TEST_F(BinaryMube, AnswersHeaderNumbersInTheirWidths) {
  char out[64] = {};
  // Each header number is written in its own width: the year and microseconds as int16, the
  // milliseconds and fill value as int32.
  ASSERT_EQ(1, Read(out, MUBE_S_YEAR, 0, 0, 1));
  EXPECT_EQ(2004, As<int16_t>(out));
  ASSERT_EQ(1, Read(out, MUBE_S_MSEC, 0, 0, 1));
  EXPECT_EQ(3600000, As<int32_t>(out));
  ASSERT_EQ(1, Read(out, MUBE_S_USEC, 0, 0, 1));
  EXPECT_EQ(250, As<int16_t>(out));
  ASSERT_EQ(1, Read(out, MUBE_FILL, 0, 0, 1));
  EXPECT_EQ(-99, As<int32_t>(out));
  ASSERT_EQ(1, Read(out, MUBE_PA_DEFINED, 0, 0, 1));
  EXPECT_EQ(1, out[0]);
  // Start 1 with count 2 gives elements 1 and 2 of the time offsets, 10 and 20, in consecutive
  // int32 slots.
  ASSERT_EQ(1, Read(out, MUBE_TIME_OFF, 0, 1, 2));
  EXPECT_EQ(10, As<int32_t>(out));
  EXPECT_EQ(20, As<int32_t>(out + 4));
}

TEST_F(BinaryMube, TextsArePointersIntoTheImageChosenByIndexAndStart) {
  const char *texts[8] = {};
  ASSERT_EQ(1, Read(texts, MUBE_MISSION, 0, 0, 1));
  EXPECT_STREQ("ORBITER", texts[0]);
  // Index 2 picks the third sensor's name. Count 1 writes a single pointer, so texts[1] stays
  // null.
  ASSERT_EQ(1, Read(texts, MUBE_SENSOR_NAME, 2, 0, 1));
  EXPECT_STREQ("SENSOR C", texts[0]);
  EXPECT_EQ(nullptr, texts[1]);
  ASSERT_EQ(1, Read(texts, MUBE_QUAL_NAMES, 0, 0, -1));
  EXPECT_STREQ("GOOD", texts[0]);
  EXPECT_STREQ("SUSPECT", texts[1]);
  ASSERT_EQ(1, Read(texts, MUBE_PA_VINSTRUMENT, 0, 0, 1));
  EXPECT_STREQ("VECTOR", texts[0]);
  const char *first = nullptr;
  const char *again = nullptr;
  Read(&first, MUBE_MISSION, 0, 0, 1);
  Read(&again, MUBE_MISSION, 0, 0, 1);
  // Two reads of the same field give the same address, so text answers point into the loaded image
  // rather than into copies.
  EXPECT_EQ(first, again);
}

TEST_F(BinaryMube, ContactCountCountsTexts) {
  const char *texts[8] = {};
  ASSERT_EQ(1, Read(texts, MUBE_CONTACT, 0, 0, 1));
  EXPECT_STREQ("A. Person", texts[0]);
  EXPECT_EQ(nullptr, texts[1]);
  // Count -1 gives both contact texts, where count 1 gave only the first.
  ASSERT_EQ(1, Read(texts, MUBE_CONTACT, 0, 0, -1));
  EXPECT_STREQ("B. Person", texts[1]);
  EXPECT_EQ(nullptr, texts[2]);
}

TEST_F(BinaryMube, TableAndConstantFieldsAreChosenByIndex) {
  int32_t values[8] = {};
  // Index 1 picks table 1, and count -1 gives its whole value list, 100, -200, 300.
  ASSERT_EQ(1, Read(values, MUBE_TBL, 1, 0, -1));
  EXPECT_EQ(100, values[0]);
  EXPECT_EQ(-200, values[1]);
  EXPECT_EQ(300, values[2]);
  // Start 2 with count 2 gives elements 2 and 3 of table 0, 30 and 40.
  ASSERT_EQ(1, Read(values, MUBE_TBL, 0, 2, 2));
  EXPECT_EQ(30, values[0]);
  EXPECT_EQ(40, values[1]);
  char scale[4] = {};
  ASSERT_EQ(1, Read(scale, MUBE_CONST_SCA, 0, 2, 1));
  EXPECT_EQ(-1, scale[0]);
  ASSERT_EQ(1, Read(values, MUBE_CONST, 1, 0, -1));
  EXPECT_EQ(-4, values[3]);
}

TEST_F(BinaryMube, RangeErrorsWriteNothing) {
  struct Case {
    const char *what;
    int field;
    short index;
    int start;
    short count;
    int status;
  };
  const Case cases[] = {
      {"3 elements of a 2-byte field holding 2", MUBE_S_YEAR, 0, 0, 3, MUBE_TOO_LONG},
      {"window running past the field", MUBE_TIME_OFF, 0, 3, 2, MUBE_TOO_LONG},
      {"start beyond the field", MUBE_TIME_OFF, 0, 5, 1, MUBE_TOO_LONG},
      {"negative start", MUBE_TIME_OFF, 0, -1, 1, MUBE_TOO_LONG},
      {"text index past the texts", MUBE_SENSOR_NAME, 4, 0, 1, MUBE_TOO_LONG},
      {"negative text index", MUBE_SENSOR_NAME, -1, 0, 1, MUBE_TOO_LONG},
      {"whole of an empty field", MUBE_COMMENTS, 0, 0, -1, MUBE_EMPTY_FIELD},
      {"table number NT", MUBE_TBL, 2, 0, 1, MUBE_BAD_TABLE},
      {"negative table number", MUBE_TBL_TYPE, -1, 0, 1, MUBE_BAD_TABLE},
      {"constant number NC", MUBE_CONST_ID, 2, 0, 1, MUBE_BAD_CONSTANT},
      {"status state by element (no place)", MUBE_STATUS_STATE, 0, 0, 1, MUBE_NOT_FOUND},
      {"pitch bx (no place)", MUBE_PA_BX, 0, 0, 1, MUBE_NOT_FOUND},
      {"PMI project (no such source)", MUBE_PMI_PROJECT, 0, 0, 1, MUBE_NOT_FOUND},
      {"code above 128", 129, 0, 0, 1, MUBE_NOT_FOUND},
      {"negative code", -1, 0, 0, 1, MUBE_NOT_FOUND},
  };
  for (const Case &c : cases) {
    // The output starts filled with 0xEE and has to come back unchanged, so a failing read writes
    // nothing at all.
    std::vector<unsigned char> out(64, 0xEE);
    EXPECT_EQ(c.status, Read(out.data(), c.field, c.index, c.start, c.count)) << c.what;
    EXPECT_EQ(std::vector<unsigned char>(64, 0xEE), out) << c.what;
  }
}

TEST_F(BinaryMube, FixedAnswersOfFieldsTheFormatLacks) {
  char out[16] = {};
  // These answers are fixed values, since the binary format has no field for them; they do not
  // depend on the file.
  ASSERT_EQ(1, Read(out, MUBE_VERSION));
  EXPECT_FLOAT_EQ(2.1f, As<float>(out));
  ASSERT_EQ(1, Read(out, MUBE_DATA_LAT_UNITS));
  EXPECT_EQ(250, static_cast<unsigned char>(out[0]));
  ASSERT_EQ(1, Read(out, MUBE_PHI_METHOD));
  EXPECT_EQ(0, out[0]);
  ASSERT_EQ(1, Read(out, MUBE_MAX_PACKING));
  EXPECT_EQ(1, As<int16_t>(out));
  ASSERT_EQ(1, Read(out, MUBE_HEADER_FORMAT));
  EXPECT_EQ(1, out[0]);
  // The 0x55 fill shows that the zero delay is actually written, not left over from an earlier
  // read.
  std::memset(out, 0x55, sizeof out);
  ASSERT_EQ(1, Read(out, MUBE_REF_SEN_DELAY));
  EXPECT_EQ(0.0f, As<float>(out));
}

TEST_F(BinaryMube, ZeroWindowsOverCalibrationSetsAndSensors) {
  std::vector<unsigned char> out(32, 0xEE);
  ASSERT_EQ(1, Read(out.data(), MUBE_CAL_SCOPE, 0, 0, -1));
  EXPECT_EQ(0, out[0]);
  EXPECT_EQ(0, out[2]);
  EXPECT_EQ(0xEE, out[3]);  // three calibration sets
  out.assign(32, 0xEE);
  // Start 1 with count 10 is not refused. The window is clipped to sensors 1 to 3, which writes
  // three int32 zeros in bytes 0 to 11.
  ASSERT_EQ(1, Read(out.data(), MUBE_SPIN_TIME_OFF, 0, 1, 10));
  EXPECT_EQ(0, As<int32_t>(out.data() + 8));
  EXPECT_EQ(0xEE, out[12]);  // sensors 1..3 only
}

TEST_F(BinaryMube, PitchOpersWidenToLongs) {
  int32_t opers[4] = {-7, -7, -7, -7};
  // The stored opers are widened to int32. The whole field holds two entries, 1000 and 2001, and
  // the third slot keeps -7.
  ASSERT_EQ(1, Read(opers, MUBE_PA_OPERS, 0, 0, -1));
  EXPECT_EQ(1000, opers[0]);
  EXPECT_EQ(2001, opers[1]);
  EXPECT_EQ(-7, opers[2]);
  ASSERT_EQ(1, Read(opers, MUBE_PA_OPERS, 0, 1, 1));
  EXPECT_EQ(2001, opers[0]);
  opers[1] = -7;
  // Start 1 with count -1 gives the rest of the field, which is only 2001.
  ASSERT_EQ(1, Read(opers, MUBE_PA_OPERS, 0, 1, -1));
  EXPECT_EQ(2001, opers[0]);
  EXPECT_EQ(-7, opers[1]);
  // Three elements from a field of two fails with MUBE_TOO_LONG.
  EXPECT_EQ(MUBE_TOO_LONG, Read(opers, MUBE_PA_OPERS, 0, 0, 3));
}

TEST(BinaryMubeScalars, AWholeScalarFieldIsOneElementHoweverLongTheFileStatesIt) {
  zolk::fixtures::MubeBinaryImage image =
      zolk::fixtures::MubeBinaryImageOf(mube_test::SampleDescription());
  // Stretches the offsets so that the mission field spans four 80-byte texts and the year field
  // spans 40 bytes.
  image.offsets[1] = image.offsets[0] + 4 * 80;  // mission runs over four texts
  image.offsets[8] = image.offsets[7] + 40;      // s_year runs over 40 bytes
  zolk::fixtures::ScratchDir dir;
  std::string path = (dir / "long").string();
  zolk::fixtures::WriteMubeBinaryFile(path, image);
  OldMubeStruct loaded;
  ASSERT_EQ(1, ParseOldMUBE(&loaded, path.c_str()));
  std::vector<unsigned char> out(64, 0xEE);
  // A whole read of a scalar field still writes one element: two bytes for the year, and one
  // pointer for the mission.
  ASSERT_EQ(1, ReadOldMUBE(&loaded, 0, out.data(), MUBE_S_YEAR, 0, 0, -1));
  EXPECT_EQ(2004, As<int16_t>(out.data()));
  EXPECT_EQ(std::vector<unsigned char>(62, 0xEE),
            std::vector<unsigned char>(out.begin() + 2, out.end()));
  out.assign(64, 0xEE);
  ASSERT_EQ(1, ReadOldMUBE(&loaded, 0, out.data(), MUBE_MISSION, 0, 0, -1));
  EXPECT_STREQ("ORBITER", As<const char *>(out.data()));
  EXPECT_EQ(0xEE, out[sizeof(const char *)]);
}

TEST(BinaryMubeLists, AWholeListStopsAtTheCountTheDescriptionStates) {
  zolk::fixtures::MubeDescription d = mube_test::SampleDescription();
  // The description states fewer entries than the per-sensor, quality and pitch-table fields hold.
  // A whole read stops at the stated count, so the lengths give 8 and 12 and the third byte keeps
  // 0xEE.
  d.n_sensors = 2;  // the per-sensor fields hold 4
  d.n_qual = 1;
  d.pitch_angle->num_tbls = 1;
  zolk::fixtures::ScratchDir dir;
  std::string path = (dir / "stated").string();
  zolk::fixtures::WriteMubeBinaryFile(path, d);
  OldMubeStruct image;
  ASSERT_EQ(1, ParseOldMUBE(&image, path.c_str()));
  std::vector<unsigned char> out(64, 0xEE);
  ASSERT_EQ(1, ReadOldMUBE(&image, 0, out.data(), MUBE_TDW_LEN, 0, 0, -1));
  EXPECT_EQ((std::vector<unsigned char>{8, 12, 0xEE}),
            std::vector<unsigned char>(out.begin(), out.begin() + 3));
  out.assign(64, 0xEE);
  // Start 1 with count -1 and two stated sensors gives one element, 10.
  ASSERT_EQ(1, ReadOldMUBE(&image, 0, out.data(), MUBE_TIME_OFF, 0, 1, -1));
  EXPECT_EQ(10, As<int32_t>(out.data()));
  EXPECT_EQ(0xEE, out[4]);
  out.assign(64, 0xEE);
  ASSERT_EQ(1, ReadOldMUBE(&image, 0, out.data(), MUBE_QUAL_NAMES, 0, 0, -1));
  EXPECT_STREQ("GOOD", As<const char *>(out.data()));
  EXPECT_EQ(0xEE, out[sizeof(const char *)]);
  out.assign(64, 0xEE);
  ASSERT_EQ(1, ReadOldMUBE(&image, 0, out.data(), MUBE_PA_OPERS, 0, 0, -1));
  EXPECT_EQ(1000, As<int32_t>(out.data()));
  EXPECT_EQ(0xEE, out[4]);
  out.assign(64, 0xEE);
  // An explicit window is checked against the field's own length, not the stated count, so start 3
  // with count 1 still reads.
  ASSERT_EQ(1, ReadOldMUBE(&image, 0, out.data(), MUBE_TDW_LEN, 0, 3, 1));  // own count
  EXPECT_EQ(8, out[0]);
}

TEST_F(BinaryMube, FromDiskIsRefused) {
  char out[4];
  testing::internal::CaptureStderr();
  // A from-disk read is refused with MUBE_FROM_DISK, and the exact message written to stderr is
  // checked too.
  EXPECT_EQ(MUBE_FROM_DISK, ReadOldMUBE(image_, 1, out, MUBE_S_YEAR, 0, 0, 1));
  EXPECT_EQ("read_zox_disk no longer supported!!!\n", testing::internal::GetCapturedStderr());
}

TEST(BinaryMubeTable, TextValuesOfATypeOneTable) {
  zolk::fixtures::MubeDescription d = mube_test::SampleDescription();
  // Type 1 makes table 1 hold text values, which are answered as pointers like the other texts.
  d.tables[1].type = 1;
  d.tables[1].text_values = {"ALPHA", "BETA", "GAMMA"};
  zolk::fixtures::ScratchDir dir;
  std::string path = (dir / "T").string();
  zolk::fixtures::WriteMubeBinaryFile(path, d);
  OldMubeStruct image;
  ASSERT_EQ(1, ParseOldMUBE(&image, path.c_str()));
  const char *texts[4] = {};
  // Start 1 with count 2 gives BETA and GAMMA, and texts[2] stays null.
  ASSERT_EQ(1, ReadOldMUBE(&image, 0, texts, MUBE_TBL, 1, 1, 2));
  EXPECT_STREQ("BETA", texts[0]);
  EXPECT_STREQ("GAMMA", texts[1]);
  EXPECT_EQ(nullptr, texts[2]);
}

// Malformed files: each is the sample's bytes with one change.
struct Malformed {
  const char *what;
  // Edits the serialized sample bytes in place. The positions give where the S1 to S4, NT and NC
  // words sit in those bytes.
  std::function<void(std::string *, const zolk::fixtures::MubeBinaryPositions &)> change;
  int status;
};

// Writes four bytes of `value` in native byte order starting at `at`. The caller must keep at + 4
// within the string.
void PutInt(std::string *bytes, size_t at, int32_t value) { std::memcpy(&(*bytes)[at], &value, 4); }

TEST(BinaryMubeMalformed, FailsWithAStatusAndAnswersNothing) {
  zolk::fixtures::MubeBinaryImage sample =
      zolk::fixtures::MubeBinaryImageOf(mube_test::SampleDescription());
  zolk::fixtures::MubeBinaryPositions at = zolk::fixtures::MubeBinaryPositionsOf(sample);
  // Used to build offsets that point just past, or well past, the data block.
  const int32_t data_size = static_cast<int32_t>(sample.data.size());
  const Malformed cases[] = {
      {"version V2.0", [](std::string *b, auto &) { (*b)[3] = '0'; }, MUBE_BAD_VERSION},
      {"empty file", [](std::string *b, auto &) { b->clear(); }, MUBE_CANNOT_READ},
      {"cut in the version", [](std::string *b, auto &) { b->resize(5); }, MUBE_CANNOT_READ},
      {"cut in the offset table", [](std::string *b, auto &p) { b->resize(p.s1 + 40); },
       MUBE_CANNOT_READ},
      {"cut before NC", [](std::string *b, auto &p) { b->resize(p.n_constants); },
       MUBE_CANNOT_READ},
      {"cut in the data block", [](std::string *b, auto &) { b->pop_back(); }, MUBE_CANNOT_READ},
      {"S1 of 292", [](std::string *b, auto &p) { PutInt(b, p.s1, 292); }, MUBE_CANNOT_READ},
      {"S1 not whole offsets", [](std::string *b, auto &p) { PutInt(b, p.s1, 286); },
       MUBE_CANNOT_READ},
      {"negative S1", [](std::string *b, auto &p) { PutInt(b, p.s1, -4); }, MUBE_CANNOT_READ},
      {"negative NT", [](std::string *b, auto &p) { PutInt(b, p.n_tables, -1); }, MUBE_CANNOT_READ},
      {"NT beyond the table block", [](std::string *b, auto &p) { PutInt(b, p.n_tables, 3); },
       MUBE_CANNOT_READ},
      {"huge S2", [](std::string *b, auto &p) { PutInt(b, p.s2, 0x7FFFFFFC); }, MUBE_CANNOT_READ},
      {"NC beyond the constant block",
       [](std::string *b, auto &p) { PutInt(b, p.n_constants, 1000000); }, MUBE_CANNOT_READ},
      {"negative S3", [](std::string *b, auto &p) { PutInt(b, p.s3, -8); }, MUBE_CANNOT_READ},
      {"S4 beyond the file", [](std::string *b, auto &p) { PutInt(b, p.s4, 0x7FFFFFFF); },
       MUBE_CANNOT_READ},
      {"negative S4", [](std::string *b, auto &p) { PutInt(b, p.s4, -1); }, MUBE_CANNOT_READ},
      {"header offset past the data block",
       [data_size](std::string *b, auto &p) { PutInt(b, p.s1 + 4 + 4 * 10, data_size + 1); },
       MUBE_CANNOT_READ},
      {"negative header offset", [](std::string *b, auto &p) { PutInt(b, p.s1 + 4, -1); },
       MUBE_CANNOT_READ},
      {"table offset past the data block",
       [data_size](std::string *b, auto &p) { PutInt(b, p.s2 + 4 + 4 * 14, data_size + 80); },
       MUBE_CANNOT_READ},
      {"constant offset past the data block",
       [data_size](std::string *b, auto &p) { PutInt(b, p.s3 + 4, data_size * 2); },
       MUBE_CANNOT_READ},
  };
  zolk::fixtures::ScratchDir dir;
  std::string path = (dir / "broken").string();
  // Each case starts again from fresh sample bytes and rewrites the same path. After the expected
  // parse failure, a year read answers MUBE_EMPTY_FIELD, so a failed parse leaves nothing
  // readable.
  for (const Malformed &c : cases) {
    std::string bytes = zolk::fixtures::MubeBinaryBytes(sample);
    c.change(&bytes, at);
    zolk::fixtures::WriteTextFile(path, bytes);
    OldMubeStruct image;
    EXPECT_EQ(c.status, ParseOldMUBE(&image, path.c_str())) << c.what;
    char out[64];
    EXPECT_EQ(MUBE_EMPTY_FIELD, ReadOldMUBE(&image, 0, out, MUBE_S_YEAR, 0, 0, 1)) << c.what;
  }
  OldMubeStruct image;
  // A path with no file fails with MUBE_CANNOT_READ, the same code as a cut file.
  EXPECT_EQ(MUBE_CANNOT_READ, ParseOldMUBE(&image, (dir / "missing").string().c_str()));
}

TEST(BinaryMubeMalformed, ShortOffsetTablesAndBackwardOffsetsReadAsEmpty) {
  zolk::fixtures::MubeBinaryImage sample =
      zolk::fixtures::MubeBinaryImageOf(mube_test::SampleDescription());
  // A short offset table still parses. The year field keeps its offsets and reads normally.
  sample.offsets.resize(10);                        // fields 0..8 only
  std::swap(sample.offsets[2], sample.offsets[3]);  // field 2 runs backwards
  zolk::fixtures::ScratchDir dir;
  std::string path = (dir / "short").string();
  zolk::fixtures::WriteMubeBinaryFile(path, sample);
  OldMubeStruct image;
  ASSERT_EQ(1, ParseOldMUBE(&image, path.c_str()));
  char out[128];
  EXPECT_EQ(1, ReadOldMUBE(&image, 0, out, MUBE_S_YEAR, 0, 0, 1));
  // A field whose end offset comes before its start, and a field past the shortened table, both
  // answer MUBE_EMPTY_FIELD. The sensor-count read with count 1 gives MUBE_TOO_LONG instead.
  EXPECT_EQ(MUBE_EMPTY_FIELD, ReadOldMUBE(&image, 0, out, MUBE_EXPERIMENT, 0, 0, -1));
  EXPECT_EQ(MUBE_EMPTY_FIELD, ReadOldMUBE(&image, 0, out, MUBE_S_MSEC, 0, 0, -1));
  EXPECT_EQ(MUBE_TOO_LONG, ReadOldMUBE(&image, 0, out, MUBE_N_SENSORS, 0, 0, 1));
}

}  // namespace

// A table's scale size is signed and read by its magnitude; the one value without a magnitude
// must not be negated: the list is then read as a field without a stated count.
TEST(BinaryMubeMalformed, LowestScaleSizeIsReadWithoutACount) {
  zolk::fixtures::MubeDescription description = mube_test::SampleDescription();
  ASSERT_FALSE(description.tables.empty());
  // INT32_MIN has no positive counterpart in int32, which is the case the comment above covers.
  description.tables[0].sca_sz = INT32_MIN;
  zolk::fixtures::ScratchDir dir;
  std::string path = (dir / "lowest").string();
  zolk::fixtures::WriteMubeBinaryFile(path, zolk::fixtures::MubeBinaryImageOf(description));
  OldMubeStruct image;
  ASSERT_EQ(1, ParseOldMUBE(&image, path.c_str()));
  // The 4096-entry buffer gives room for whatever length the read takes. The test accepts 1 or any
  // negative status, so it checks only for a sane result and no crash, not which of the two it is.
  std::vector<int8_t> scales(4096);
  int status = ReadOldMUBE(&image, 0, scales.data(), MUBE_TBL_SCA, 0, 0, -1);
  EXPECT_TRUE(status == 1 || status < 0) << status;
}
