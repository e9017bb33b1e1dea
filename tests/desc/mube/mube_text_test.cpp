// Field answers of a text-format description: widths, defaults, presence answers, fields
// without support, window readers with their clamping, and the table-value cache.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "desc/desc_store.h"
#include "desc/mube/mube_cache.h"
#include "desc/mube/mube_codes.h"
#include "desc/mube/mube_text.h"
#include "tests/desc/mube/mube_test_support.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/mube_text_writer.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using mube_test::As;
using zolk::fixtures::MubeDescription;

// Fill byte for the answer buffer: any byte still equal to it after a read was not written by the
// reader.
constexpr unsigned char kUnwritten = 0xEE;

// Each test starts on the sample description, written as a text file and parsed into store_; Open
// and OpenText swap in another description, and Close releases the store.
class MubeText : public ::testing::Test {
 protected:
  void SetUp() override { Open(mube_test::SampleDescription()); }
  void TearDown() override { Close(); }

  // Closes the current store first, then rewrites and reparses the file, so every read after it
  // answers from d alone.
  void Open(const MubeDescription &d) {
    Close();
    std::string path = (dir_ / "ABCV.v3").string();
    zolk::fixtures::WriteMubeTextFile(path, d);
    ASSERT_EQ(1, ParseMUBE(&store_, path.c_str()));
  }
  void OpenText(const std::string &text) {
    Close();
    std::string path = (dir_ / "RAWV.v3").string();
    zolk::fixtures::WriteTextFile(path, text);
    ASSERT_EQ(1, ParseMUBE(&store_, path.c_str()));
  }
  void Close() {
    // Cache entries are looked up by store pointer, so they are dropped before the store they name
    // is deleted; after Close the cache holds nothing of it, as TableValuesAreCachedOncePerTable
    // checks.
    mube_table_cache.RemoveStore(store_);
    DeleteMUBEMap(store_);
    store_ = nullptr;
  }

  // Answers into a buffer preset to kUnwritten.
  int Read(int field, short index = 0, int start = 0, short count = -1) {
    // Sixty-four bytes cover every answer here, and presetting them lets Unwritten prove where the
    // reader stopped; the default count of -1 asks for the whole list up to its stated count.
    out_.assign(64, kUnwritten);
    return ReadNewMUBE(store_, out_.data(), field, index, start, count);
  }
  template <typename T>
  T At(size_t element) const {
    // Reads the element-th T at byte offset element * sizeof(T), so At<int32_t>(2) reads bytes 8
    // to 11.
    return As<T>(out_.data() + element * sizeof(T));
  }
  // Checks the half-open byte range [from, to).
  bool Unwritten(size_t from, size_t to) const {
    for (size_t i = from; i < to; ++i) {
      if (out_[i] != kUnwritten) return false;
    }
    return true;
  }

  zolk::fixtures::ScratchDir dir_;
  DescStore *store_ = nullptr;
  std::vector<unsigned char> out_;
};

// Each answer is checked in its own width, and the byte right after it must still be kUnwritten:
// S_YEAR fills 2 bytes, S_USEC 4 and SMP_ID 1.
TEST_F(MubeText, NumbersInTheirAnswerWidths) {
  ASSERT_EQ(1, Read(MUBE_S_YEAR));
  EXPECT_EQ(2004, At<int16_t>(0));
  EXPECT_TRUE(Unwritten(2, 3));
  ASSERT_EQ(1, Read(MUBE_S_USEC));  // a long
  EXPECT_EQ(250, At<int32_t>(0));
  EXPECT_TRUE(Unwritten(4, 5));
  ASSERT_EQ(1, Read(MUBE_E_USEC));  // a short
  EXPECT_EQ(125, At<int16_t>(0));
  EXPECT_TRUE(Unwritten(2, 3));
  ASSERT_EQ(1, Read(MUBE_SMP_ID));
  EXPECT_EQ(2, At<char>(0));
  EXPECT_TRUE(Unwritten(1, 2));
  ASSERT_EQ(1, Read(MUBE_FILL));
  EXPECT_EQ(-99, At<int32_t>(0));
  ASSERT_EQ(1, Read(MUBE_VERSION));
  EXPECT_FLOAT_EQ(2.1f, At<float>(0));
  // The index picks the table or constant: table 0 has scale size -3, table 1 has type 2 and
  // constant 1 has id 3.
  ASSERT_EQ(1, Read(MUBE_TBL_SCA_SZ, 0));
  EXPECT_EQ(-3, At<int32_t>(0));
  ASSERT_EQ(1, Read(MUBE_TBL_TYPE, 1));
  EXPECT_EQ(2, At<char>(0));
  ASSERT_EQ(1, Read(MUBE_CONST_ID, 1));
  EXPECT_EQ(3, At<char>(0));
}

TEST_F(MubeText, TextsArePointersOfTheMachinesSizeThatStayPut) {
  // A text answer is one pointer of sizeof(const char *) bytes, and reading it twice gives the
  // same address, so the string lives in the store rather than in the answer.
  ASSERT_EQ(1, Read(MUBE_SENSOR_NAME, 2));
  const char *name = At<const char *>(0);
  EXPECT_STREQ("SENSOR C", name);
  EXPECT_TRUE(Unwritten(sizeof(const char *), sizeof(const char *) + 1));
  ASSERT_EQ(1, Read(MUBE_SENSOR_NAME, 2));
  EXPECT_EQ(name, At<const char *>(0));
  ASSERT_EQ(1, Read(MUBE_PA_VINSTRUMENT));
  EXPECT_STREQ("VECTOR", At<const char *>(0));
}

// Count -1 writes the whole list (both contacts) and count 1 writes one; PA_OPERS answers 4-byte
// elements and PA_TBLS 2-byte ones, so two tables end at byte 4.
TEST_F(MubeText, ListsWriteAtMostTheCallersCount) {
  ASSERT_EQ(1, Read(MUBE_CONTACT, 0, 0, -1));
  EXPECT_STREQ("A. Person", At<const char *>(0));
  EXPECT_STREQ("B. Person", At<const char *>(1));
  EXPECT_TRUE(Unwritten(2 * sizeof(const char *), 3 * sizeof(const char *)));
  ASSERT_EQ(1, Read(MUBE_CONTACT, 0, 0, 1));
  EXPECT_STREQ("A. Person", At<const char *>(0));
  EXPECT_TRUE(Unwritten(sizeof(const char *), 2 * sizeof(const char *)));
  ASSERT_EQ(1, Read(MUBE_PA_OPERS, 0, 0, 1));
  EXPECT_EQ(1000, At<int32_t>(0));
  EXPECT_TRUE(Unwritten(4, 8));
  ASSERT_EQ(1, Read(MUBE_PA_TBLS, 0, 0, -1));
  EXPECT_EQ(0, At<int16_t>(0));
  EXPECT_EQ(1, At<int16_t>(1));
  EXPECT_TRUE(Unwritten(4, 6));
}

TEST_F(MubeText, WholeListsStopAtTheirStatedCount) {
  MubeDescription d = mube_test::SampleDescription();
  // The stated counts are lowered below the list lengths (two quality names, two pitch tables), so
  // whole-list reads stop at them.
  d.n_qual = 1;
  d.pitch_angle->num_tbls = 1;
  Open(d);
  ASSERT_EQ(1, Read(MUBE_QUAL_NAMES, 0, 0, -1));
  EXPECT_STREQ("GOOD", At<const char *>(0));
  EXPECT_TRUE(Unwritten(sizeof(const char *), 2 * sizeof(const char *)));
  ASSERT_EQ(1, Read(MUBE_PA_OPERS, 0, 0, -1));
  EXPECT_EQ(1000, At<int32_t>(0));
  EXPECT_TRUE(Unwritten(4, 8));
  ASSERT_EQ(1, Read(MUBE_PA_OPERS, 0, 0, 2));  // the caller's own count
  EXPECT_EQ(2001, At<int32_t>(1));
}

TEST_F(MubeText, DefaultsOfAbsentOptionalFields) {
  struct Case {
    int field;
    std::vector<unsigned char> bytes;
  };
  // Raw bytes check width and value together; {1, 0} is a two-byte 1 in little-endian order, and
  // the byte after each answer must stay unwritten.
  const Case cases[] = {
      {MUBE_NANO_DEFINED, {0}},           {MUBE_DATA_LAT_UNITS, {250}},
      {MUBE_SWP_RESET_UNITS, {250}},      {MUBE_SEN_RESET_UNITS, {250}},
      {MUBE_REF_SEN_DELAY, {0, 0, 0, 0}}, {MUBE_REF_SEN_DELAY_UNIT, {1, 0}},
      {MUBE_ORBITING_BODY, {0, 0}},       {MUBE_MAX_PACKING, {1, 0}},
      {MUBE_HEADER_FORMAT, {1}},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(1, Read(c.field)) << c.field;
    EXPECT_EQ(c.bytes, std::vector<unsigned char>(out_.begin(), out_.begin() + c.bytes.size()))
        << c.field;
    EXPECT_TRUE(Unwritten(c.bytes.size(), c.bytes.size() + 1)) << c.field;
  }
  // Values that are set replace the defaults in the same widths.
  MubeDescription d = mube_test::SampleDescription();
  d.data_lat_units = 3;
  d.max_packing = 7;
  d.ref_sen_delay = 1.5f;
  Open(d);
  ASSERT_EQ(1, Read(MUBE_DATA_LAT_UNITS));
  EXPECT_EQ(3, At<char>(0));
  ASSERT_EQ(1, Read(MUBE_MAX_PACKING));
  EXPECT_EQ(7, At<int16_t>(0));
  ASSERT_EQ(1, Read(MUBE_REF_SEN_DELAY));
  EXPECT_FLOAT_EQ(1.5f, At<float>(0));
}

TEST_F(MubeText, PresenceAnswers) {
  // The sample has a pitch-angle source and no PMI, potential or start-of-spin section, hence 1,
  // 0, 0, 0.
  const int presence[] = {MUBE_PA_DEFINED, MUBE_PMI_DEFINED, MUBE_POT_DEFINED, MUBE_SPIN_DEFINED};
  const char without_extras[] = {1, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(1, Read(presence[i])) << presence[i];
    EXPECT_EQ(without_extras[i], At<char>(0)) << presence[i];
  }
  MubeDescription d = mube_test::SampleDescription();
  // Removing the pitch source and adding the other three sections flips every answer.
  d.pitch_angle.reset();
  d.pmi = zolk::fixtures::MubePmiDesc{};
  d.potential = zolk::fixtures::MubePotentialDesc{};
  d.start_of_spin = zolk::fixtures::MubeStartOfSpinDesc{};
  d.start_of_spin->names.project = "SPACE";
  Open(d);
  const char with_extras[] = {0, 1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(1, Read(presence[i])) << presence[i];
    EXPECT_EQ(with_extras[i], At<char>(0)) << presence[i];
  }
}

// The sections only the text format has: every field code of them answers its value.
TEST_F(MubeText, TextOnlySections) {
  MubeDescription d = mube_test::SampleDescription();
  d.phi_method = 1;
  d.nano_defined = 1;
  d.sensors[1].spin_time_offset = 44;
  d.cal_sets[2].scope = 6;
  d.cal_sets[0].d_type = 2;
  d.pmi = zolk::fixtures::MubePmiDesc{
      3, 2, {"P1", "M1", "E1", "I1", "V1"}, {1, 2}, {0, 1}, 2, {4, 5}, {1004, 1005}};
  d.potential = zolk::fixtures::MubePotentialDesc{
      2, {"P2", "M2", "E2", "I2", "V2"}, 3, 1, {6}, {2006}, -1.25f};
  d.tensor = zolk::fixtures::MubeTensorDesc{2, {16, 8}, {7, 9}, {0.5f, -1.0f}, {10.0f, 2.5f}};
  d.start_of_spin =
      zolk::fixtures::MubeStartOfSpinDesc{{"P3", "M3", "E3", "I3", "V3"}, 12, -40, 500};
  Open(d);
  struct Number {
    int field;
    int64_t value;
    int width;
  };
  const Number numbers[] = {
      {MUBE_PHI_METHOD, 1, 1},   {MUBE_NANO_DEFINED, 1, 1},    {MUBE_PMI_NUM_ANGLES, 2, 2},
      {MUBE_PMI_NUM_TBLS, 2, 2}, {MUBE_PMI_FORMAT, 3, 2},      {MUBE_POT_FORMAT, 2, 2},
      {MUBE_POT_SENSOR, 3, 2},   {MUBE_POT_NUM_TBLS, 1, 2},    {MUBE_TENSOR_RANK, 2, 2},
      {MUBE_SPIN_SENSOR, 12, 2}, {MUBE_SPIN_MSEC_ADJ, -40, 4}, {MUBE_SPIN_NSEC_ADJ, 500, 4},
  };
  for (const Number &n : numbers) {
    ASSERT_EQ(1, Read(n.field)) << n.field;
    // Reads in the stated width; -40 is read as a four-byte int and compares equal.
    int64_t value = n.width == 1 ? At<char>(0) : n.width == 2 ? At<int16_t>(0) : At<int32_t>(0);
    EXPECT_EQ(n.value, value) << n.field;
    EXPECT_TRUE(Unwritten(n.width, n.width + 1)) << n.field;
  }
  struct Text {
    int field;
    const char *value;
  };
  const Text texts[] = {{MUBE_PMI_PROJECT, "P1"},     {MUBE_PMI_VINSTRUMENT, "V1"},
                        {MUBE_POT_MISSION, "M2"},     {MUBE_POT_INSTRUMENT, "I2"},
                        {MUBE_SPIN_PROJECT, "P3"},    {MUBE_SPIN_EXPERIMENT, "E3"},
                        {MUBE_SPIN_VINSTRUMENT, "V3"}};
  for (const Text &t : texts) {
    ASSERT_EQ(1, Read(t.field)) << t.field;
    EXPECT_STREQ(t.value, At<const char *>(0)) << t.field;
  }
  // Element 1 of each list checks the second value, which also proves the element width.
  ASSERT_EQ(1, Read(MUBE_PMI_SENSORS));
  EXPECT_EQ(2, At<int16_t>(1));
  ASSERT_EQ(1, Read(MUBE_PMI_ROT_AXIS));
  EXPECT_EQ(1, At<int16_t>(1));
  ASSERT_EQ(1, Read(MUBE_PMI_TBLS));
  EXPECT_EQ(5, At<int16_t>(1));
  ASSERT_EQ(1, Read(MUBE_PMI_OPERS));
  EXPECT_EQ(1005, At<int32_t>(1));
  ASSERT_EQ(1, Read(MUBE_POT_TBLS));
  EXPECT_EQ(6, At<int16_t>(0));
  ASSERT_EQ(1, Read(MUBE_POT_OPERS));
  EXPECT_EQ(2006, At<int32_t>(0));
  ASSERT_EQ(1, Read(MUBE_POT_REPLACE_VALUE));
  EXPECT_FLOAT_EQ(-1.25f, At<float>(0));
  ASSERT_EQ(1, Read(MUBE_TENSOR_RANK_LENGTHS));
  EXPECT_EQ(8, At<int32_t>(1));
  ASSERT_EQ(1, Read(MUBE_TENSOR_RANK_IDS));
  EXPECT_EQ(9, At<int16_t>(1));
  ASSERT_EQ(1, Read(MUBE_TENSOR_RANK_MIN_VALS));
  EXPECT_FLOAT_EQ(-1.0f, At<float>(1));
  ASSERT_EQ(1, Read(MUBE_TENSOR_RANK_MAX_VALS));
  EXPECT_FLOAT_EQ(2.5f, At<float>(1));
  // Two floats fill bytes 0 to 7.
  EXPECT_TRUE(Unwritten(8, 9));
  ASSERT_EQ(1, Read(MUBE_SPIN_TIME_OFF));
  // One int per sensor: sensors without a spin time offset answer 0.
  EXPECT_EQ((std::vector<int32_t>{0, 44, 0, 0}),
            (std::vector<int32_t>{At<int32_t>(0), At<int32_t>(1), At<int32_t>(2), At<int32_t>(3)}));
  ASSERT_EQ(1, Read(MUBE_CAL_SCOPE));
  // One byte per calibration set, so the three sets end before byte 3.
  EXPECT_EQ((std::vector<unsigned char>{0, 0, 6, kUnwritten}),
            std::vector<unsigned char>(out_.begin(), out_.begin() + 4));
  ASSERT_EQ(1, Read(MUBE_CAL_D_TYPE));
  EXPECT_EQ((std::vector<unsigned char>{2, 0, 0, kUnwritten}),
            std::vector<unsigned char>(out_.begin(), out_.begin() + 4));
  ASSERT_EQ(1, Read(MUBE_STATUS_STATE, 2));
  EXPECT_EQ(6, At<int16_t>(0));
  ASSERT_EQ(1, Read(MUBE_PA_BY));
  EXPECT_EQ(1, At<int16_t>(0));
}

TEST_F(MubeText, FieldsWithoutSupport) {
  // NUM_COMNTS answers 0 in one byte, and COMMENTS answers 1 yet writes nothing.
  ASSERT_EQ(1, Read(MUBE_NUM_COMNTS));
  EXPECT_EQ(0, out_[0]);
  EXPECT_TRUE(Unwritten(1, 2));
  ASSERT_EQ(1, Read(MUBE_COMMENTS));
  EXPECT_TRUE(Unwritten(0, 64));
  for (int field : {MUBE_TBL_DESC_LEN, MUBE_CONST_DESC_LEN}) {
    ASSERT_EQ(1, Read(field)) << field;
    EXPECT_EQ(0, At<int16_t>(0));
    EXPECT_TRUE(Unwritten(2, 3));
  }
  // PHI_METHOD and PMI_PROJECT are not found here only because the sample sets neither;
  // TextOnlySections sets them.
  for (int field : {MUBE_TBL_DESC, MUBE_CONST_DESC, MUBE_PHI_METHOD, MUBE_PMI_PROJECT}) {
    EXPECT_EQ(MUBE_NOT_FOUND, Read(field)) << field;
    EXPECT_TRUE(Unwritten(0, 64)) << field;
  }
}

TEST_F(MubeText, UnknownCodesAreReported) {
  // Codes outside the known set print this line to stdout and answer MUBE_NOT_FOUND.
  for (int field : {129, -1}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(MUBE_NOT_FOUND, Read(field));
    EXPECT_EQ("Unknown what!!!!\n", testing::internal::GetCapturedStdout());
  }
  char out[8];
  testing::internal::CaptureStdout();
  // GetFromNewMUBE does not know MUBE_PA_BXBYBZ, which ReadNewMUBE answers in the next test.
  EXPECT_EQ(MUBE_NOT_FOUND, GetFromNewMUBE(store_, out, MUBE_PA_BXBYBZ, 0));
  EXPECT_EQ("Unknown what!!!!\n", testing::internal::GetCapturedStdout());
}

TEST_F(MubeText, PitchComponentsEndAtTheFirstAbsentOne) {
  // Three shorts: bx, by and bz.
  ASSERT_EQ(1, Read(MUBE_PA_BXBYBZ));
  EXPECT_EQ(0, At<int16_t>(0));
  EXPECT_EQ(1, At<int16_t>(1));
  EXPECT_EQ(2, At<int16_t>(2));
  // With by absent, bx is written, reading stops there with MUBE_NOT_FOUND, and bz never reaches
  // bytes 4 and 5.
  OpenText("mube X { struct PitchAngle { int bx = 4; int bz = 6; }; }\n");
  EXPECT_EQ(MUBE_NOT_FOUND, Read(MUBE_PA_BXBYBZ));
  EXPECT_EQ(4, At<int16_t>(0));
  EXPECT_TRUE(Unwritten(2, 6));
}

TEST_F(MubeText, ValuesOfAnotherKindDoNotPassForAnswers) {
  // A number asked as text, or text asked as a number, is not found, while numbers of another kind
  // convert: 12.75 truncates to 12, the int 3 becomes 3.0f and a char reads as its code.
  OpenText(
      "mube X { int mission = 5; string n_sensors = \"4\"; float s_msec = 12.75;"
      " char smp_id = 'A'; int version = 3; }\n");
  EXPECT_EQ(MUBE_NOT_FOUND, Read(MUBE_MISSION));
  EXPECT_TRUE(Unwritten(0, 64));
  EXPECT_EQ(MUBE_NOT_FOUND, Read(MUBE_N_SENSORS));
  ASSERT_EQ(1, Read(MUBE_S_MSEC));
  EXPECT_EQ(12, At<int32_t>(0));
  ASSERT_EQ(1, Read(MUBE_SMP_ID));
  EXPECT_EQ('A', At<char>(0));
  ASSERT_EQ(1, Read(MUBE_VERSION));
  EXPECT_FLOAT_EQ(3.0f, At<float>(0));
}

// Per-element windows: the count field bounds them, the element number is the key's index.
TEST_F(MubeText, PerElementWindows) {
  ASSERT_EQ(1, Read(MUBE_TIME_OFF, 0, 3, 2));  // 4 sensors: Sensor3 only
  EXPECT_EQ(30, At<int32_t>(0));
  EXPECT_TRUE(Unwritten(4, 8));
  // From sensor 1 to the end: one byte each for sensors 1, 2 and 3.
  ASSERT_EQ(1, Read(MUBE_D_TYPE, 0, 1, -1));
  EXPECT_EQ((std::vector<unsigned char>{1, 0, 1, kUnwritten}),
            std::vector<unsigned char>(out_.begin(), out_.begin() + 4));
  // Count 10 is clamped to the three statuses, giving six bytes of shorts.
  ASSERT_EQ(1, Read(MUBE_STATES, 0, 0, 10));
  EXPECT_EQ(2, At<int16_t>(0));
  EXPECT_EQ(6, At<int16_t>(2));
  EXPECT_TRUE(Unwritten(6, 8));
  ASSERT_EQ(1, Read(MUBE_CAL_WLEN, 0, 1, 1));
  EXPECT_EQ(16, At<char>(0));
  EXPECT_TRUE(Unwritten(1, 2));
  ASSERT_EQ(1, Read(MUBE_TDW_LEN, 0, 4, 1));  // start at the end: nothing
  EXPECT_TRUE(Unwritten(0, 64));
  // A negative start answers MUBE_TOO_LONG and writes nothing, while a start at the end answers 1.
  EXPECT_EQ(MUBE_TOO_LONG, Read(MUBE_TDW_LEN, 0, -1, 2));
  EXPECT_TRUE(Unwritten(0, 64));
}

TEST_F(MubeText, AbsentElementsAreSkippedEndTheAnswerOrReadAsZero) {
  // Sensor1 and CalSet1 are missing, as are some fields of the others; each field below handles a
  // missing element in its own way.
  OpenText(
      "mube X { int n_sensors = 3; char n_cal_sets = 3;"
      " struct Sensor0 { char d_type = 5; int spin_time_offset = 9; };"
      " struct Sensor2 { char d_type = 7; };"
      " struct CalSet0 { int use = 1; char scope = 4; };"
      " struct CalSet2 { int use = 3; }; }\n");
  // D_TYPE skips the missing sensor's byte, leaving it unwritten, and goes on to sensor 2.
  ASSERT_EQ(1, Read(MUBE_D_TYPE));
  EXPECT_EQ((std::vector<unsigned char>{5, kUnwritten, 7, kUnwritten}),
            std::vector<unsigned char>(out_.begin(), out_.begin() + 4));
  // SPIN_TIME_OFF, like CAL_SCOPE and CAL_D_TYPE below, reads missing ones as 0, even for an
  // element windowed alone.
  ASSERT_EQ(1, Read(MUBE_SPIN_TIME_OFF));
  EXPECT_EQ(9, At<int32_t>(0));
  EXPECT_EQ(0, At<int32_t>(1));
  EXPECT_EQ(0, At<int32_t>(2));
  // CAL_USE ends at the first missing one: CalSet0's value is written, then MUBE_NOT_FOUND is
  // answered.
  EXPECT_EQ(MUBE_NOT_FOUND, Read(MUBE_CAL_USE));
  EXPECT_EQ(1, At<int16_t>(0));
  EXPECT_TRUE(Unwritten(2, 6));
  ASSERT_EQ(1, Read(MUBE_CAL_SCOPE));
  EXPECT_EQ((std::vector<unsigned char>{4, 0, 0, kUnwritten}),
            std::vector<unsigned char>(out_.begin(), out_.begin() + 4));
  ASSERT_EQ(1, Read(MUBE_CAL_D_TYPE, 0, 2, 1));
  EXPECT_EQ(0, out_[0]);
  EXPECT_TRUE(Unwritten(1, 2));
}

TEST_F(MubeText, CalibrationWindowsBeyond127Elements) {
  std::string text = "mube X { char n_cal_sets = 200;";
  for (int i = 0; i < 200; ++i) {
    text += " struct CalSet" + std::to_string(i) + " { char target = " + std::to_string(i % 100) +
            "; };";
  }
  OpenText(text + " }\n");
  // Start 150 is beyond what a signed char holds; the read gives CalSet150 and CalSet151, whose
  // targets are 150 % 100 and 151 % 100.
  ASSERT_EQ(1, Read(MUBE_CAL_TARGET, 0, 150, 2));
  EXPECT_EQ(50, At<char>(0));
  EXPECT_EQ(51, At<char>(1));
}

TEST_F(MubeText, MissingCountFieldsWriteNothing) {
  // Elements exist, but no count field is given, so every windowed field answers MUBE_NOT_FOUND
  // and writes nothing.
  OpenText(
      "mube X { struct Sensor0 { char d_type = 1; };"
      " struct Table0 { int values[2] = {1, 2}; int format[1] = {1}; }; }\n");
  for (int field : {MUBE_D_TYPE, MUBE_STATES, MUBE_CAL_USE, MUBE_TBL, MUBE_TBL_FMT, MUBE_TBL_SCA,
                    MUBE_CRIT_ACTION, MUBE_CONST}) {
    EXPECT_EQ(MUBE_NOT_FOUND, Read(field)) << field;
    EXPECT_TRUE(Unwritten(0, 64)) << field;
  }
}

TEST_F(MubeText, WholeArrayWindows) {
  ASSERT_EQ(1, Read(MUBE_TBL_SCA, 0));  // tbl_sca_sz -3: three scales
  // The scale -2 shows as the byte 0xFE.
  EXPECT_EQ((std::vector<unsigned char>{0xFE, 1, 0, kUnwritten}),
            std::vector<unsigned char>(out_.begin(), out_.begin() + 4));
  ASSERT_EQ(1, Read(MUBE_TBL_FMT, 1));  // variable 4: one format per status entry
  EXPECT_EQ((std::vector<unsigned char>{1, 2, 3, kUnwritten}),
            std::vector<unsigned char>(out_.begin(), out_.begin() + 4));
  // Offsets of table 0 from element 1: 1 and 2 as ints.
  ASSERT_EQ(1, Read(MUBE_TBL_OFF, 0, 1, 2));
  EXPECT_EQ(1, At<int32_t>(0));
  EXPECT_EQ(2, At<int32_t>(1));
  EXPECT_TRUE(Unwritten(8, 9));
  // Critical actions of table 1 run to crit_act_sz 3, so from element 1 they give -2 and -3.
  ASSERT_EQ(1, Read(MUBE_CRIT_ACTION, 1, 1, -1));
  EXPECT_EQ(-2, At<int32_t>(0));
  EXPECT_EQ(-3, At<int32_t>(1));
  EXPECT_TRUE(Unwritten(8, 9));
  // Count 5 from element 2 is clamped to the four critical offsets, giving 4 and 6 as shorts.
  ASSERT_EQ(1, Read(MUBE_CRIT_OFF, 0, 2, 5));
  EXPECT_EQ(4, At<int16_t>(0));
  EXPECT_EQ(6, At<int16_t>(1));
  EXPECT_TRUE(Unwritten(4, 5));
  // Constant 0's scale at element 2 is -1, in one byte.
  ASSERT_EQ(1, Read(MUBE_CONST_SCA, 0, 2, 1));
  EXPECT_EQ(-1, At<char>(0));
  EXPECT_EQ(MUBE_TOO_LONG, Read(MUBE_CONST, 0, -2, 1));
  EXPECT_TRUE(Unwritten(0, 64));
}

TEST_F(MubeText, ScaleSizeZeroCopiesNothingAndShortArraysReadAsZero) {
  MubeDescription d = mube_test::SampleDescription();
  d.tables[0].sca_sz = 0;
  d.tables[0].scale.clear();
  d.tables[1].ele_sz = 6;          // three values stored
  d.constants[0].values = {5, 6};  // four sensors
  Open(d);
  ASSERT_EQ(1, Read(MUBE_TBL_SCA, 0));
  EXPECT_TRUE(Unwritten(0, 64));
  // Table 1 now spans six ints: 300 is the last stored value, elements 3 to 5 read 0, and byte 24
  // stays unwritten.
  ASSERT_EQ(1, Read(MUBE_TBL, 1));
  EXPECT_EQ(300, At<int32_t>(2));
  EXPECT_EQ(0, At<int32_t>(3));
  EXPECT_EQ(0, At<int32_t>(5));
  EXPECT_TRUE(Unwritten(24, 25));
  // From sensor 1 the window covers three sensors: the stored 6, then 0 for sensors 2 and 3.
  ASSERT_EQ(1, Read(MUBE_CONST, 0, 1, -1));
  EXPECT_EQ(6, At<int32_t>(0));
  EXPECT_EQ(0, At<int32_t>(1));
  EXPECT_EQ(0, At<int32_t>(2));
  EXPECT_TRUE(Unwritten(12, 13));
}

TEST_F(MubeText, TableValuesAreCachedOncePerTable) {
  ASSERT_EQ(0u, mube_table_cache.Size());
  ASSERT_EQ(1, Read(MUBE_TBL, 0, 2, -1));
  EXPECT_EQ(30, At<int32_t>(0));
  EXPECT_EQ(50, At<int32_t>(2));
  EXPECT_TRUE(Unwritten(12, 13));
  // Parsing alone cached nothing; the first whole-table read adds two entries, the values and the
  // element count 5.
  ASSERT_EQ(2u, mube_table_cache.Size());
  const CacheValue *cached = mube_table_cache.Find(store_, MUBE_TBL, 0);
  ASSERT_NE(nullptr, cached);
  EXPECT_EQ(5, mube_table_cache.Find(store_, MUBE_TBL_ELE_SZ, 0)->count);

  // A second read of table 0 answers from the same entry, so the size and the pointer are
  // unchanged.
  ASSERT_EQ(1, Read(MUBE_TBL, 0, 0, 10));
  EXPECT_EQ(10, At<int32_t>(0));
  EXPECT_EQ(50, At<int32_t>(4));
  EXPECT_TRUE(Unwritten(20, 21));
  EXPECT_EQ(2u, mube_table_cache.Size());
  EXPECT_EQ(cached, mube_table_cache.Find(store_, MUBE_TBL, 0));

  ASSERT_EQ(1, Read(MUBE_TBL, 1, 0, 1));
  // Table 1 adds its own two entries, and a refused negative start adds none.
  EXPECT_EQ(4u, mube_table_cache.Size());
  EXPECT_EQ(MUBE_TOO_LONG, Read(MUBE_TBL, 1, -1, 1));
  EXPECT_EQ(4u, mube_table_cache.Size());

  Close();
  // Close removes every entry of the store.
  EXPECT_EQ(0u, mube_table_cache.Size());
}

TEST_F(MubeText, TablesWithoutValuesAreNotCached) {
  OpenText("mube X { struct Table0 { int tbl_ele_sz = 4; }; }\n");
  EXPECT_EQ(MUBE_NOT_FOUND, Read(MUBE_TBL, 0));
  EXPECT_TRUE(Unwritten(0, 64));
  EXPECT_EQ(0u, mube_table_cache.Size());
}

// A table whose element count is 0 or negative has no cells: every window answers 1 and
// writes nothing, whether or not values are stored.
TEST_F(MubeText, TablesOfNoCellsAnswerEmptyWindows) {
  // Zero, -1 and a large negative count, each with and without stored values.
  for (const char *size : {"0", "-1", "-2147483647"}) {
    for (const char *values : {"", " int values[2] = {7, 8};"}) {
      OpenText(std::string("mube X { struct Table0 { int tbl_ele_sz = ") + size + ";" + values +
               " }; }\n");
      EXPECT_EQ(1, Read(MUBE_TBL, 0)) << size << values;
      EXPECT_EQ(1, Read(MUBE_TBL, 0, 1, 3)) << size << values;
      EXPECT_TRUE(Unwritten(0, 64)) << size << values;
    }
  }
}

// Arrays declared far larger than their values: the values are the last elements, every one
// before them is 0, and a window anywhere costs only its own elements (whole tables through
// the cache, counted arrays and the list answers alike).
TEST_F(MubeText, ArraysDeclaredFarLargerThanTheirValuesAnswerByPosition) {
  // Values sit at the end of an array: the table's 5 and 6 are elements 1999999998 and 1999999999,
  // and the two quality names fill the last two of two billion elements.
  OpenText(
      "mube X { int n_sensors = 30000; int n_qual = 3;"
      " string qual_names[2000000000] = {\"low\", \"high\"};"
      " struct Table0 { int tbl_ele_sz = 2000000000; int values[2000000000] = {5, 6}; };"
      " struct Constant0 { int values[2000000000] = {-4}; }; }\n");
  // Elements 1999999997 to 1999999999: one unfilled cell, then 5 and 6.
  ASSERT_EQ(1, Read(MUBE_TBL, 0, 1999999997, 3));
  EXPECT_EQ(0, At<int32_t>(0));
  EXPECT_EQ(5, At<int32_t>(1));
  EXPECT_EQ(6, At<int32_t>(2));
  ASSERT_EQ(1, Read(MUBE_TBL, 0, 7, 2));
  EXPECT_EQ(0, At<int32_t>(0));
  EXPECT_EQ(0, At<int32_t>(1));
  EXPECT_TRUE(Unwritten(8, 9));
  // Counted by n_sensors, the constant's window ends long before its one value.
  ASSERT_EQ(1, Read(MUBE_CONST, 0, 29998, 5));
  EXPECT_EQ(0, At<int32_t>(0));
  EXPECT_EQ(0, At<int32_t>(1));
  EXPECT_TRUE(Unwritten(8, 9));
  // The first two quality names are unfilled cells, answered as empty strings.
  ASSERT_EQ(1, Read(MUBE_QUAL_NAMES, 0, 0, 2));
  EXPECT_STREQ("", At<const char *>(0));
  EXPECT_STREQ("", At<const char *>(1));

  // A table whose element count ends inside its unfilled cells holds no value to cache.
  OpenText("mube X { struct Table0 { int tbl_ele_sz = 3; int values[10] = {1}; }; }\n");
  // The single value is element 9, past tbl_ele_sz 3, so the window is clamped to three zeros.
  ASSERT_EQ(1, Read(MUBE_TBL, 0, 0, 5));
  EXPECT_EQ(0, At<int32_t>(0));
  EXPECT_EQ(0, At<int32_t>(2));
  EXPECT_TRUE(Unwritten(12, 13));

  // A table declared twice holds empty cells between its values: windows are read as asked,
  // never the whole table, and nothing is cached.
  OpenText(
      "mube X { struct Table0 { int tbl_ele_sz = 2000000000; int values[2] = {1, 3};"
      " int values[1999999990] = {2}; }; }\n");
  // The first declaration fills elements 0 and 1; the second starts at element 2 and puts its
  // value on its own last element, 1999999991.
  ASSERT_EQ(1, Read(MUBE_TBL, 0, 0, 3));
  EXPECT_EQ(1, At<int32_t>(0));
  EXPECT_EQ(3, At<int32_t>(1));
  EXPECT_EQ(0, At<int32_t>(2));
  ASSERT_EQ(1, Read(MUBE_TBL, 0, 1999999991, 3));
  EXPECT_EQ(2, At<int32_t>(0));
  EXPECT_EQ(0, At<int32_t>(1));
  EXPECT_EQ(0, At<int32_t>(2));
  EXPECT_EQ(0u, mube_table_cache.Size());
}

}  // namespace
