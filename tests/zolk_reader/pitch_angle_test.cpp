// Tests of the pitch angle of a sample from its averaged field and the sensor's aperture
// normal, and of the state the engine asks for about a source's pitch-angle source.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "zolk_reader/companions.h"

namespace {

constexpr float FILL = ZOLK_FILL_VALUE;

// SetUp makes a primary source under key 100 with two sensors that wants pitch angles. The
// record's pitch output and work record are the fixture's own arrays of capacity 4, so tests read
// pitch_ and samples_ directly.
class PitchAngle : public ::testing::Test {
 protected:
  void SetUp() override {
    init_zolk();
    ASSERT_EQ(ir_locate_ex(PRIMARY, "", 0, 1), 1);
    primary()->n_sensors = 2;
    primary()->smp_id = 2;
    primary()->max_packing = 4;
    primary()->pitch_wanted = 1;
    ASSERT_EQ(ir_alloc_pitch_info(primary(), request_time{}), 1);
    ASSERT_EQ(create_zox_data_structure(&rec_), 1);
    rec_->pitch = pitch_;
    rec_->pitch_cap = 4;
    work_.samples = samples_;
    work_.capacity = 4;
    rec_->pitch_work = &work_;
  }
  void TearDown() override {
    rec_->pitch = nullptr;  // the arrays belong to the test
    rec_->pitch_work = nullptr;
    free_experiment_info();
  }

  // Locates with last argument 0 on every call so that ginfo.cur_ex is the primary source again,
  // even after a step that looked up another key.
  static EX_INFO *primary() {
    ir_locate_ex(PRIMARY, "", 0, 0);
    return ginfo.cur_ex;
  }
  static PITCH_INFO *pi() { return primary()->pitch_info; }

  // Sensor s gets normal (x, y, z).
  static void set_normal(int s, double x, double y, double z) {
    // normals hold three doubles per sensor, so sensor s starts at 3 * s. The length is stored
    // beside them because a zero length stands for no usable normal.
    double *n = pi()->normals + 3 * s;
    n[0] = x;
    n[1] = y;
    n[2] = z;
    pi()->normal_lengths[s] = std::sqrt(x * x + y * y + z * z);
  }
  // Sample i gets the averaged field (x, y, z).
  static void set_field(int i, double x, double y, double z) {
    // field_sums likewise hold three doubles per sample, so sample i starts at 3 * i.
    double *b = pi()->field_sums + 3 * i;
    b[0] = x;
    b[1] = y;
    b[2] = z;
  }

  static constexpr uint32_t PRIMARY = 100;
  ZOX_DATA *rec_ = nullptr;
  float pitch_[4] = {};
  PITCH_SAMPLE samples_[4] = {};
  PITCH_WORK work_{};
};

TEST_F(PitchAngle, AngleAgainstTheReversedNormal) {
  struct Case {
    const char *what;
    double bx, by, bz;
    double degrees;  // FILL: the fill value
  };
  // The angle is taken against the reversed normal. With normal (0, 0, 1), field (1, 0, -1) gives
  // cos = 1 / sqrt 2, which is 45 degrees.
  const Case cases[] = {
      {"antiparallel to the normal", 0, 0, -5, 0},
      {"perpendicular", 3, 0, 0, 90},
      {"along the normal", 0, 0, 2, 180},
      {"45 degrees", 1, 0, -1, 45},
      {"zero field", 0, 0, 0, FILL},
      {"one component unfilled", FILL, 0, -1, FILL},
      {"above +3e38", 0, 3.2e38, -1, FILL},
  };
  set_normal(1, 0, 0, 1);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    set_field(0, c.bx, c.by, c.bz);
    // Sensor 1, one sample: the angle lands in pitch_[0] and the unit field in samples_[0].
    ir_compute_pitch_angle(pi(), 1, 1, rec_);
    if (c.degrees == FILL) {
      EXPECT_EQ(pitch_[0], FILL);
      EXPECT_EQ(samples_[0].unit_field[0], FILL);
    } else {
      EXPECT_NEAR(pitch_[0], c.degrees, 1e-4);
    }
  }
}

// The first field is exactly -3 times the normal, so the cosine may round just past 1. The test
// requires a number near 0 rather than NaN, and 180 for the field along the normal.
TEST_F(PitchAngle, RoundingNeverLeavesTheArccosDomain) {
  // B exactly antiparallel to an oblique normal: the cosine rounds to just above 1.
  set_normal(0, 0.1, 0.2, 0.3);
  set_field(0, -0.3, -0.6, -0.9);
  set_field(1, 0.3, 0.6, 0.9);
  ir_compute_pitch_angle(pi(), 0, 2, rec_);
  EXPECT_FALSE(std::isnan(pitch_[0]));
  EXPECT_NEAR(pitch_[0], 0.0, 1e-3);
  EXPECT_NEAR(pitch_[1], 180.0, 1e-3);
}

// Four ways to lack a normal: a zero length, an index past the two sensors, -1, and a FILL
// component with a non-zero length.
TEST_F(PitchAngle, SensorWithoutUsableNormalGetsFill) {
  set_field(0, 1, 2, 3);
  set_normal(0, 0, 0, 0);  // no length
  ir_compute_pitch_angle(pi(), 0, 1, rec_);
  EXPECT_EQ(pitch_[0], FILL);
  ir_compute_pitch_angle(pi(), 2, 1, rec_);  // beyond the description's sensors
  EXPECT_EQ(pitch_[0], FILL);
  ir_compute_pitch_angle(pi(), -1, 1, rec_);
  EXPECT_EQ(pitch_[0], FILL);
  pi()->normals[0] = FILL;  // a component never defined
  pi()->normal_lengths[0] = 1;
  ir_compute_pitch_angle(pi(), 0, 1, rec_);
  EXPECT_EQ(pitch_[0], FILL);
}

// |B| = 5, so the unit field is (0.6, 0, -0.8). Against the reversed normal the cosine is 0.8,
// about 36.87 degrees. extra_sums[k][c] = 10k + c reappears in averages, so averages[3][2] = 32.
TEST_F(PitchAngle, WorkRecordHoldsUnitFieldAndAverages) {
  set_normal(0, 0, 0, 1);
  set_field(0, 3, 0, -4);
  for (int k = 0; k < PITCH_EXTRA_SUMS; ++k) {
    for (int c = 0; c < 3; ++c) pi()->extra_sums[k][c] = 10 * k + c;
  }
  ir_compute_pitch_angle(pi(), 0, 1, rec_);
  EXPECT_NEAR(pitch_[0], std::acos(0.8) / 0.017453292519943, 1e-4);
  EXPECT_FLOAT_EQ(samples_[0].unit_field[0], 0.6f);
  EXPECT_FLOAT_EQ(samples_[0].unit_field[1], 0.0f);
  EXPECT_FLOAT_EQ(samples_[0].unit_field[2], -0.8f);
  EXPECT_FLOAT_EQ(samples_[0].averages[3][2], 32.0f);
  EXPECT_FLOAT_EQ(samples_[0].averages[1][0], 10.0f);
}

// pitch info is grown to eight samples, while pitch_ holds four floats and the work record two.
// pitch_[3] = 0 is the angle these fields give.
TEST_F(PitchAngle, NeverWritesPastTheRecordsArrays) {
  set_normal(0, 0, 0, 1);
  for (int i = 0; i < 4; ++i) set_field(i, 0, 0, -1);
  ASSERT_EQ(ir_pitch_reserve(pi(), 8), 1);
  for (int i = 4; i < 8; ++i) set_field(i, 0, 0, -1);
  work_.capacity = 2;
  ir_compute_pitch_angle(pi(), 0, 8, rec_);  // pitch holds 4, the work record 2
  EXPECT_EQ(pitch_[3], 0.0f);
}

// State 0 means no section, 1 usable, 2 catalogue codes -1000 to -1020, 3 files that cannot be
// reached, and 4 anything else. Only field-based sources report the data key.
TEST_F(PitchAngle, SourceStatusStates) {
  struct Case {
    const char *what;
    uint8_t wanted;
    int16_t format;
    int16_t status;
    int16_t state;
    bool key_told;
  };
  const Case cases[] = {
      {"no section", 0, PITCH_FROM_FIELD, 1, 0, false},
      {"constant angles", 1, PITCH_CONSTANT, 1, 1, false},
      {"constants missing", 1, PITCH_CONSTANT, PITCH_NO_CONSTANTS, 4, false},
      {"field source usable", 1, PITCH_FROM_FIELD, 1, 1, true},
      {"non-scalar field source", 1, PITCH_FROM_FIELD, PITCH_NON_SCALAR, 4, true},
      {"catalogue error -1000", 1, PITCH_FROM_FIELD, -1000, 2, true},
      {"catalogue error -1020", 1, PITCH_FROM_FIELD, -1020, 2, true},
      {"code just past the catalogue's", 1, PITCH_FROM_FIELD, -1021, 4, true},
      {"files off line", 1, PITCH_FROM_FIELD, ZOLK_NOT_ON_LINE, 3, true},
      {"header file cannot be opened", 1, PITCH_FROM_FIELD, -120, 3, true},
      {"data file cannot be opened", 1, PITCH_FROM_FIELD, -121, 3, true},
      {"hierarchy lacks a name", 1, PITCH_FROM_FIELD, -149, 4, true},
      {"another format", 1, 7, 0, 4, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    primary()->pitch_wanted = c.wanted;
    pi()->format = c.format;
    pi()->src.status = c.status;
    pi()->src.data_key = 555;
    // state and key start at values the call must overwrite, so an unwritten output fails the
    // test.
    int16_t state = -1;
    uint32_t key = 1;
    ASSERT_EQ(pitch_angle_source_status(PRIMARY, "", 0, &state, &key), 1);
    EXPECT_EQ(state, c.state);
    EXPECT_EQ(key, c.key_told ? 555u : 0u);
  }
}

// With its pitch record freed, a known source reports state 0 and key 0. A key never located
// returns PITCH_STATUS_NEVER_OPENED.
TEST_F(PitchAngle, SourceStatusOfSourcesWithoutRecordOrNeverOpened) {
  ir_free_pa_information(primary());
  int16_t state = -1;
  uint32_t key = 1;
  ASSERT_EQ(pitch_angle_source_status(PRIMARY, "", 0, &state, &key), 1);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(key, 0u);
  EXPECT_EQ(pitch_angle_source_status(PRIMARY + 1, "", 0, &state, &key), PITCH_STATUS_NEVER_OPENED);
}

}  // namespace
