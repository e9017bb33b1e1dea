// One description written as text and as binary answers every field the two formats share
// alike: numbers byte for byte, texts as equal strings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "desc/desc_store.h"
#include "desc/mube/mube_binary.h"
#include "desc/mube/mube_codes.h"
#include "desc/mube/mube_fields.h"
#include "desc/mube/mube_text.h"
#include "tests/desc/mube/mube_test_support.h"
#include "tools/fixtures/mube_binary_writer.h"
#include "tools/fixtures/mube_text_writer.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

// One way of asking for an array field: the element to begin at and how many to return, where a
// count of -1 asks for the whole array.
struct WindowCase {
  int start;
  short count;
};

// The windows a field is asked with: scalars and lists whole and by one, window fields also
// inside the array.
const std::vector<WindowCase> kWhole = {{0, -1}, {0, 1}};
// The windows asked of window fields. With start 1 or 2, the sample description's arrays need at
// least three elements; otherwise a read could fail or come back empty.
const std::vector<WindowCase> kWindows = {{0, -1}, {0, 1}, {1, 2}, {2, -1}, {1, 1}};

// A field code to compare, how many indexes to ask it at, and which window list to use for each
// index.
struct SharedField {
  int field;
  int indexes;  // indexes 0 .. indexes-1
  const std::vector<WindowCase> *windows;
};

// Builds the comparison plan from the sample description. Per-index fields take their index count
// from the description's own counts (sensors, calibration sets, statuses, tables, constants), so a
// zero count drops that field from the plan without any error.
std::vector<SharedField> SharedFields(const zolk::fixtures::MubeDescription &d) {
  const int sensors = d.n_sensors, cal_sets = d.n_cal_sets, statuses = d.n_status;
  const int tables = d.n_tbls, constants = d.n_consts;
  std::vector<SharedField> shared;
  for (int f : {0, 1, 2, 3}) shared.push_back({f, 1, &kWhole});
  shared.push_back({MUBE_CONTACT, 1, &kWhole});
  // These loops cover every code from the first bound to the last. They depend on the field codes
  // being numbered without gaps, and on every code in that range being answered by both formats.
  for (int f = MUBE_S_YEAR; f <= MUBE_DA_METHOD; ++f) shared.push_back({f, 1, &kWhole});
  shared.push_back({MUBE_STATUS_NAME, statuses, &kWhole});
  shared.push_back({MUBE_STATES, 1, &kWindows});
  shared.push_back({MUBE_SENSOR_NAME, sensors, &kWhole});
  shared.push_back({MUBE_CAL_NAMES, cal_sets, &kWhole});
  shared.push_back({MUBE_QUAL_NAMES, 1, &kWhole});
  for (int f = MUBE_PA_FORMAT; f <= MUBE_PA_OPERS; ++f) {
    shared.push_back({f, 1, &kWhole});
  }
  for (int f = MUBE_D_TYPE; f <= MUBE_CAL_TARGET; ++f) shared.push_back({f, 1, &kWindows});
  for (int f : {MUBE_TBL_SCA_SZ, MUBE_TBL_ELE_SZ, MUBE_TBL_TYPE, MUBE_TBL_VAR, MUBE_TBL_EXPAND,
                MUBE_CRIT_ACT_SZ}) {
    shared.push_back({f, tables, &kWhole});
  }
  for (int f = MUBE_CRIT_STATUS; f <= MUBE_TBL; ++f) shared.push_back({f, tables, &kWindows});
  shared.push_back({MUBE_CONST_ID, constants, &kWhole});
  shared.push_back({MUBE_CONST_SCA, constants, &kWindows});
  shared.push_back({MUBE_CONST, constants, &kWindows});
  // Fields the binary format answers with the defaults of an absent text field.
  for (int f : {MUBE_VERSION, MUBE_NANO_DEFINED, MUBE_DATA_LAT_UNITS, MUBE_SWP_RESET_UNITS,
                MUBE_SEN_RESET_UNITS, MUBE_PMI_DEFINED, MUBE_REF_SEN_DELAY, MUBE_REF_SEN_DELAY_UNIT,
                MUBE_ORBITING_BODY, MUBE_POT_DEFINED, MUBE_MAX_PACKING, MUBE_HEADER_FORMAT,
                MUBE_SPIN_DEFINED}) {
    shared.push_back({f, 1, &kWhole});
  }
  for (int f : {MUBE_CAL_SCOPE, MUBE_SPIN_TIME_OFF, MUBE_CAL_D_TYPE}) {
    shared.push_back({f, 1, &kWindows});
  }
  return shared;
}

// Fill byte for the output buffers. Bytes still holding it after a read were not written by the
// answer.
constexpr unsigned char kUnwritten = 0xEE;
// Each answer, for every field and window, must fit within this many bytes, or the read would
// overrun the buffer.
constexpr size_t kOutSize = 256;

bool IsText(int field) {
  MubeAnswer answer = MubeFieldAnswer(field);
  return answer == MUBE_ANSWER_TEXT || answer == MUBE_ANSWER_TEXT_LIST;
}

// The texts an answer wrote: pointer slots up to the first one left unwritten.
std::vector<std::string> Texts(const std::vector<unsigned char> &out) {
  std::vector<std::string> texts;
  // A pointer slot that still holds only fill bytes marks the end of the written texts. Slots are
  // scanned from the start in steps of one pointer size.
  const std::vector<unsigned char> unwritten(sizeof(const char *), kUnwritten);
  for (size_t at = 0; at + sizeof(const char *) <= out.size(); at += sizeof(const char *)) {
    if (std::memcmp(out.data() + at, unwritten.data(), unwritten.size()) == 0) break;
    texts.push_back(mube_test::As<const char *>(out.data() + at));
  }
  return texts;
}

class MubeFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    description_ = mube_test::SampleDescription();
    std::string text_path = (dir_ / "ION200401001V.v3").string();
    std::string binary_path = (dir_ / "ION200401001I").string();
    zolk::fixtures::WriteMubeTextFile(text_path, description_);
    zolk::fixtures::WriteMubeBinaryFile(binary_path, description_);
    // The text file is parsed into store_, which TearDown frees. The binary file is parsed into
    // image_, which is held by value.
    ASSERT_EQ(1, ParseMUBE(&store_, text_path.c_str()));
    ASSERT_EQ(1, ParseOldMUBE(&image_, binary_path.c_str()));
  }
  void TearDown() override { DeleteMUBEMap(store_); }

  zolk::fixtures::ScratchDir dir_;
  zolk::fixtures::MubeDescription description_;
  DescStore *store_ = nullptr;
  OldMubeStruct image_;
};

TEST_F(MubeFormats, EverySharedFieldAnswersAlike) {
  int compared = 0;
  for (const SharedField &shared : SharedFields(description_)) {
    for (int index = 0; index < shared.indexes; ++index) {
      for (const WindowCase &window : *shared.windows) {
        // Both buffers start filled with the same byte. Bytes an answer leaves alone therefore
        // compare equal, and Texts can find where the written slots stop.
        std::vector<unsigned char> text(kOutSize, kUnwritten), binary(kOutSize, kUnwritten);
        int text_status = ReadNewMUBE(store_, text.data(), shared.field, static_cast<short>(index),
                                      window.start, window.count);
        int binary_status = ReadOldMUBE(&image_, 0, binary.data(), shared.field,
                                        static_cast<short>(index), window.start, window.count);
        std::string what = "field " + std::to_string(shared.field) + " index " +
                           std::to_string(index) + " start " + std::to_string(window.start) +
                           " count " + std::to_string(window.count);
        ASSERT_EQ(1, text_status) << what;
        ASSERT_EQ(1, binary_status) << what;
        // Text answers are pointers into each format's own storage. They are compared as strings,
        // not as bytes, and at least one text must have been written.
        if (IsText(shared.field)) {
          EXPECT_EQ(Texts(text), Texts(binary)) << what;
          EXPECT_FALSE(Texts(text).empty()) << what;
        } else if (shared.field == MUBE_S_USEC) {
          // Answered as a long from text and kept in 2 bytes in the binary format.
          EXPECT_EQ(mube_test::As<int32_t>(text.data()), mube_test::As<int16_t>(binary.data()));
        } else {
          // The whole buffer is compared, so both formats must also write the same number of
          // bytes. A longer or shorter answer from either format shows up as a difference in the
          // fill bytes.
          EXPECT_EQ(text, binary) << what;
        }
        ++compared;
      }
    }
  }
  // A floor on the number of comparisons. It catches a plan that has shrunk, for example through
  // zero counts in the sample description, which would otherwise let the test pass while checking
  // almost nothing.
  EXPECT_GT(compared, 150);
}

}  // namespace
