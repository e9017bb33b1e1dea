// Tests of the conversions of calibration sets (type 3), mode values (type 4) and the values
// copied as they are (types 5 to 9).
#include <cmath>
#include <limits>

#include "conversion_fixture.h"

namespace conversion_test {
namespace {

// Three calibration sets: 0 (3 unsigned values, each for 2 samples), 1 (2 signed 4-bit values
// for the whole sweep), 2 (3 unsigned values, one sample each); six samples.
class CalibrationConversion : public Conversion {
 protected:
  void SetUp() override {
    src.set_sweep(4, 3);
    src.set_sensors({0}, {8});
    src.set_cal_sets({0, 1, 0}, {8, 4, 8}, {2, 0, 1});
    src.set_tables({0, 0, 0, 0, 0, 0, 0}, {-3, 1, 0, 2, 3, -2, -1});
    src.add_combination(
        {look_up({7, 8, 9}, -3), polynomial({0, 10}, 1), look_up({1}), look_up({1}, 2),
         polynomial({1}, 3), look_up({1, 2}, -2), look_up({100, 101, 102, 103}, -1)},
        {0});
    reader_fixture::set_data(zd, {0, 1, 2, 3, 4, 5});
    reader_fixture::set_cal(zd, {1, 2, 3, 0xF, 0x1, 0, 1, 2}, {3, 2, 3});
  }

  std::vector<float> cal_values(uint8_t set, const Entries &entries, uint8_t fill_flag = 0,
                                int32_t fill = 0) {
    std::vector<float> out(zd->num_sample, -1);
    EXPECT_EQ(convert(entries, out, {3, 0, set, fill_flag, fill}), ZOLK_SUCCESS);
    return out;
  }
};

TEST_F(CalibrationConversion, ValuesAreSpreadOverTheSamplesBySetUse) {
  EXPECT_EQ(cal_values(0, {}), (std::vector<float>{1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(cal_values(1, {}), std::vector<float>(6, -1));  // use 0: the whole sweep, signed
  // Fewer values than samples: the samples past them are missing.
  EXPECT_EQ(cal_values(2, {}), (std::vector<float>{0, 1, 2, FILL, FILL, FILL}));
  // A set the source does not have.
  EXPECT_EQ(cal_values(5, {}), std::vector<float>(6, FILL));
}

TEST_F(CalibrationConversion, TablesWorkOnOneValuePerCalibrationValue) {
  EXPECT_EQ(cal_values(2, {{0, 0}}), (std::vector<float>{7, 8, 9, FILL, FILL, FILL}));
  EXPECT_EQ(cal_values(2, {{0, 0}, {1, 3}}), (std::vector<float>{490, 640, 810, FILL, FILL, FILL}));
  EXPECT_EQ(cal_values(2, {{0, 1000}, {0, 2001}}),
            (std::vector<float>{7, 9, 11, FILL, FILL, FILL}));
  // Set 0 through a table over set 2 (same dimension), then spread by set 0's use.
  EXPECT_EQ(cal_values(0, {{0, 0}}), (std::vector<float>{7, 7, 8, 8, 9, 9}));
  EXPECT_EQ(cal_values(0, {{6, 1}}), (std::vector<float>{102, 102, 104, 104, 106, 106}));
}

TEST_F(CalibrationConversion, TablesOverDataOfAnotherDimensionAreRefused) {
  reader_fixture::set_potential(zd, {1, 2, 3});
  for (int table : {2, 3, 4, 5}) {  // raw data, sweep steps, potential, a set of 2 values
    SCOPED_TRACE(table);
    std::vector<float> out(6, -1);
    EXPECT_EQ(convert({{table, 0}}, out, {3, 0, 0}), CONVERT_CAL_DIMENSION);
    EXPECT_EQ(out, std::vector<float>(6, -1));
  }
  reader_fixture::set_potential(zd, {});
  EXPECT_EQ(cal_values(0, {{4, 0}}), (std::vector<float>{1, 1, 2, 2, 3, 3}));  // skipped
}

TEST_F(CalibrationConversion, OneSampleReadsTakeTheCurrentStepsValue) {
  src.set_sweep(4, 2);
  reader_fixture::set_data(zd, {5});
  PTR_REC &cursor = *src.source().ptrs;
  struct Case {
    int32_t smp_index;
    uint8_t advancing;
    float set0, through_set2;
  };
  const Case cases[] = {
      {2, 0, 3, 9},
      {2, 1, 2, 8},  // the advance already moved past the step
      {0, 1, 3, 9},  // before the first step: the set's last value
      {5, 0, FILL, FILL},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.smp_index);
    cursor.smp_index = c.smp_index;
    cursor.advancing = c.advancing;
    EXPECT_EQ(cal_values(0, {}), std::vector<float>{c.set0});
    EXPECT_EQ(cal_values(0, {{0, 0}}), std::vector<float>{c.through_set2});
  }
  // Sets of different sizes: with one value per step the sizes are not compared.
  cursor.smp_index = 1;
  cursor.advancing = 0;
  EXPECT_EQ(cal_values(0, {{5, 0}}), std::vector<float>{2});
}

TEST_F(CalibrationConversion, FillMarkingUsesTheRawCalibrationValues) {
  EXPECT_EQ(cal_values(0, {{0, 0}}, 1, 2), (std::vector<float>{7, 7, FILL, FILL, 9, 9}));
}

TEST_F(CalibrationConversion, NoSamplesOrNoMemory) {
  std::vector<float> out(6, -1);
  ir_fail_allocation_after(0);
  EXPECT_EQ(convert({}, out, {3, 0, 0}), CONVERT_CAL_NO_MEMORY);
  ir_fail_allocation_after(-1);
  reader_fixture::set_data(zd, {});
  EXPECT_EQ(convert({}, out, {3, 0, 0}), CONVERT_CAL_NO_MEMORY);
  EXPECT_EQ(out, std::vector<float>(6, -1));
}

// Status bytes 3 and 200. Description tables: 0 ordinary, 1 over the raw mode value, 2 over the
// processed mode value, 3 of type 1. Mode 0 holds tables 1, 2, 3 and (wrongly) 0; mode 1 holds
// table 1 with four values.
class ModeConversion : public Conversion {
 protected:
  void SetUp() override {
    src.set_sweep(4, 3);
    src.set_tables({0, 0, 0, 1}, {0, 4, 5, 4});
    src.set_modes({{Table{{100, 101, 102, 103}, 1, 4, 0, 1}, Table{{1, 2}, 0, 5, 0, 2},
                    Table{{9}, 1, 4, 0, 3}, Table{{9}, 1, 4, 0, 0}},
                   {Table{{100, 101, 102, 103}, 1, 4, 0, 1}}});
    reader_fixture::set_status_bytes(zd, {3, 200});
  }

  int mode_value(int16_t mode, const Entries &entries, float *value) {
    std::vector<float> out(1, -1);
    const int status = convert(entries, out, {4, mode});
    *value = out[0];
    return status;
  }
};

TEST_F(ModeConversion, CodesAndStatuses) {
  struct Case {
    const char *what;
    int16_t mode;
    Entries entries;
    int status;
    float value;
  };
  const Case cases[] = {
      {"the byte", 0, {}, ZOLK_SUCCESS, 3},
      {"look-up over the raw value", 0, {{1, 0}}, ZOLK_SUCCESS, 103},
      {"then a polynomial over the processed value", 0, {{1, 0}, {2, 3}}, ZOLK_SUCCESS, 21321},
      {"function digits", 0, {{1, 170}}, ZOLK_SUCCESS, 10609},
      {"through buffer 1", 0, {{1, 1000}, {1, 2001}}, ZOLK_SUCCESS, 106},
      {"type 1 skipped", 0, {{3, 0}}, ZOLK_SUCCESS, 3},
      {"index past the table", 1, {{1, 0}}, ZOLK_SUCCESS, FILL},
      {"mode past the bytes", 2, {}, CONVERT_MODE_BAD_NUMBER, -1},
      {"negative mode", -1, {}, CONVERT_MODE_BAD_NUMBER, -1},
      {"not among the mode's tables", 1, {{2, 0}}, CONVERT_MODE_NO_TABLE, 200},
      {"ordinary table", 0, {{0, 0}}, CONVERT_MODE_BAD_VARIABLE, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    float value = 0;
    EXPECT_EQ(mode_value(c.mode, c.entries, &value), c.status);
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(ModeConversion, ModeWithoutARowHasNoTables) {
  reader_fixture::set_status_bytes(zd, {3, 200, 7});
  float value = 0;
  EXPECT_EQ(mode_value(2, {}, &value), ZOLK_SUCCESS);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(mode_value(2, {{1, 0}}, &value), CONVERT_MODE_NO_TABLE);
}

TEST_F(Conversion, ValuesCopiedAsTheyAre) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  reader_fixture::set_data(zd, {0, 0, 0});
  zd->quality = 7;
  std::vector<float> one(1);
  ASSERT_EQ(convert({}, one, {5}), ZOLK_SUCCESS);
  EXPECT_EQ(one[0], 7);

  std::vector<float> three(3, -1);
  ASSERT_EQ(convert({}, three, {6}), ZOLK_SUCCESS);  // no pitch angles
  EXPECT_EQ(three, std::vector<float>(3, FILL));
  ASSERT_EQ(convert({}, three, {9}), ZOLK_SUCCESS);  // no potential
  EXPECT_EQ(three, std::vector<float>(3, FILL));

  reader_fixture::set_pitch(zd, {10, nan, 30});
  zd->pitch_cap = 2;  // the third was never delivered
  ASSERT_EQ(convert({}, three, {6}), ZOLK_SUCCESS);
  EXPECT_EQ(three, (std::vector<float>{10, FILL, FILL}));

  reader_fixture::set_angles(zd, {1, 2}, {3, 4});
  std::vector<float> two(2);
  ASSERT_EQ(convert({}, two, {7}), ZOLK_SUCCESS);
  EXPECT_EQ(two, (std::vector<float>{1, 2}));
  ASSERT_EQ(convert({}, two, {8}), ZOLK_SUCCESS);
  EXPECT_EQ(two, (std::vector<float>{3, 4}));

  reader_fixture::set_potential(zd, {5, 6});
  ASSERT_EQ(convert({}, two, {9}), ZOLK_SUCCESS);
  EXPECT_EQ(two, (std::vector<float>{5, 6}));
}

}  // namespace
}  // namespace conversion_test
