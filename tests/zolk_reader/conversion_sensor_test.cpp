// Tests of the conversion of sensor data (type 1) and sweep steps (type 2): the buffer
// pipelines, what each table variable applies to, the skipped tables, repeats, per-step tables
// and the fill marking.
#include <cmath>
#include <limits>

#include "conversion_fixture.h"

namespace conversion_test {
namespace {

// Tables 0 and 1 are look-ups and table 2 a polynomial over the raw data.
class SensorConversion : public Conversion {
 protected:
  void SetUp() override {
    src.set_sweep(4, 3);
    src.set_sensors({0, 1}, {8, 4});
    src.set_tables({0, 0, 0}, {0, 0, 0});
    src.add_combination({look_up({10, 20, 30, 40}), look_up({1, 2, 3, 4}), polynomial({1, 2})},
                        {0});
    reader_fixture::set_data(zd, {0, 1, 2});
  }
};

TEST_F(SensorConversion, BufferPipelines) {
  // Buffer 1 takes the table's values, then is added to the raw values.
  EXPECT_EQ(sensor_values({{0, 1000}, {0, 2001}}), (std::vector<float>{10, 21, 32}));
  // Buffer 1 adds the table's values to its preset, so the output is about 3.4e38.
  for (float value : sensor_values({{0, 1001}, {0, 2001}})) EXPECT_GT(value, 3e38f);
  // Buffer 1 minus buffer 3; the output keeps the raw values.
  EXPECT_EQ(sensor_values({{0, 1000}, {1, 3000}, {0, 31002}}), (std::vector<float>{0, 1, 2}));
  EXPECT_EQ(buffer(1, 3), (std::vector<float>{9, 18, 27}));
  EXPECT_EQ(buffer(3, 3), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(sensor_values({{0, 1000}, {1, 3000}, {0, 31002}, {0, 2001}}),
            (std::vector<float>{9, 19, 29}));
  // FTXXO into the permanent buffer (T = 0).
  EXPECT_EQ(sensor_values({{1, 3000}, {0, 30001}}), (std::vector<float>{1, 3, 5}));
  // Function digits of combinations: x squared after the combination.
  EXPECT_EQ(sensor_values({{0, 1000}, {0, 2171}}), (std::vector<float>{100, 441, 1024}));
  sensor_values({{0, 1000}, {1, 3000}, {0, 31172}});
  EXPECT_EQ(buffer(1, 3), (std::vector<float>{81, 324, 729}));
  // Slots without a combining function leave the fill value.
  EXPECT_EQ(sensor_values({{0, 1000}, {0, 2006}}), std::vector<float>(3, FILL));
  sensor_values({{0, 1000}, {1, 3000}, {0, 31009}});
  EXPECT_EQ(buffer(1, 3), std::vector<float>(3, FILL));
}

TEST_F(SensorConversion, TableCodesOnTheOutput) {
  EXPECT_EQ(sensor_values({}), (std::vector<float>{0, 1, 2}));
  EXPECT_EQ(sensor_values({{0, 0}}), (std::vector<float>{10, 20, 30}));
  EXPECT_EQ(sensor_values({{2, 0}}), (std::vector<float>{1, 3, 5}));
  EXPECT_EQ(sensor_values({{0, 0}, {1, 1}}), (std::vector<float>{11, 22, 33}));
  EXPECT_EQ(sensor_values({{0, 0}, {2, 3}}), (std::vector<float>{10, 60, 150}));
  EXPECT_EQ(sensor_values({{0, 170}}), (std::vector<float>{100, 400, 900}));  // then x squared
  EXPECT_EQ(sensor_values({{1, 0}, {0, 9}}), (std::vector<float>{1, 2, 3}));  // 1 % 10 ...
  reader_fixture::set_data(zd, {3, 4, 200});  // indexes past the table
  EXPECT_EQ(sensor_values({{0, 0}}), (std::vector<float>{40, FILL, FILL}));
}

TEST_F(SensorConversion, RawValuesDecodeByTheSensorsKind) {
  reader_fixture::set_data(zd, {0xF, 0x7, 0x8});
  EXPECT_EQ(sensor_values({}, {1, 1}), (std::vector<float>{-1, 7, -8}));
  // A signed expanded table addresses its middle entry: indexes -2 .. 1.
  src.add_combination({Table{{10, 20, 30, 40}, 1, 0, -2}, {}, {}}, {1});
  reader_fixture::set_data(zd, {0xE, 0x1, 0x2});
  EXPECT_EQ(sensor_values({{0, 0}, {1, 0}}, {1, 1}), (std::vector<float>{10, 40, FILL}));
}

TEST_F(SensorConversion, SkippedTablesLeaveTheValues) {
  EXPECT_EQ(sensor_values({{0, 0}}, {1, 1}), (std::vector<float>{0, 1, 2}));  // no combination
  src.set_tables({1, 0, 0, 0}, {0, 4, 0, 6});  // type 1; mode variable; ...; no such variable
  src.add_combination({look_up({5}), look_up({5}), {}, look_up({5}, 6)}, {0});  // 2: no values
  for (int table : {0, 1, 2, 3}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(sensor_values({{table, 0}}), (std::vector<float>{0, 1, 2}));
  }
}

TEST_F(SensorConversion, WhatEachVariableAppliesTo) {
  src.set_tables({0, 0, 0, 0, 0}, {1, 2, 3, -1, 0});
  src.set_cal_sets({0}, {8}, {2});
  src.add_combination({polynomial({0, 10}, 1), look_up({100, 200, 300}, 2), polynomial({0, 2}, 3),
                       look_up({5, 6, 7}, -1), look_up({1, 2, 3, 4})},
                      {0});
  reader_fixture::set_data(zd, {0, 1, 2, 3});
  reader_fixture::set_steps(zd, {2, 1, 0, 0});
  reader_fixture::set_cal(zd, {1, 2}, {2});
  reader_fixture::set_potential(zd, {0.5f, 1.5f, 2.5f, 3.5f});

  // Processed values: the values being built, times 10.
  EXPECT_EQ(sensor_values({{4, 0}, {0, 3}}), (std::vector<float>{10, 40, 90, 160}));
  EXPECT_EQ(sensor_values({{1, 0}}), (std::vector<float>{300, 200, 100, 100}));
  EXPECT_EQ(sensor_values({{2, 0}}), (std::vector<float>{1, 3, 5, 7}));
  // Each calibration value covers `use` (2) samples.
  EXPECT_EQ(sensor_values({{3, 0}}), (std::vector<float>{6, 6, 7, 7}));
  // Without potential values the table is skipped.
  reader_fixture::set_potential(zd, {});
  EXPECT_EQ(sensor_values({{2, 0}}), (std::vector<float>{0, 1, 2, 3}));
}

TEST_F(SensorConversion, OneSampleSweepsRepeatTheFirstWord) {
  src.set_sweep(4, 2);
  EXPECT_EQ(sensor_values({{0, 0}}), (std::vector<float>{10, 10, 10}));
  reader_fixture::set_data(zd, {2});
  EXPECT_EQ(sensor_values({{0, 0}}), (std::vector<float>{30}));
}

TEST_F(SensorConversion, PerStepTablesReadTheSubTableOfEachValuesStep) {
  src.set_tables({2, 2}, {0, 0});
  // Look-up: 4 steps of 2 entries; polynomial: 4 steps of 2 coefficients (100 k + x).
  src.add_combination(
      {look_up({0, 1, 10, 11, 20, 21, 30, 31}), polynomial({0, 1, 100, 1, 200, 1, 300, 1})}, {0});
  reader_fixture::set_data(zd, {1, 0, 1, 1});
  reader_fixture::set_steps(zd, {0, 1, 3, 4});
  EXPECT_EQ(sensor_values({{0, 0}}), (std::vector<float>{1, 10, 31, FILL}));
  EXPECT_EQ(sensor_values({{1, 0}}), (std::vector<float>{1, 100, 301, FILL}));
  src.set_sweep(0, 3);  // no sweep: no sub-tables
  EXPECT_EQ(sensor_values({{0, 0}}), std::vector<float>(4, FILL));
}

TEST_F(SensorConversion, FillMarkingComesAfterEveryTable) {
  reader_fixture::set_data(zd, {0, 3, 1});
  EXPECT_EQ(sensor_values({{0, 0}, {0, 1}}), (std::vector<float>{20, 80, 40}));
  EXPECT_EQ(sensor_values({{0, 0}, {0, 1}}, {1, 0, 0, 1, 3}), (std::vector<float>{20, FILL, 40}));
}

TEST_F(SensorConversion, ValuesPastWhatWasDeliveredAreFill) {
  zd->data_cap = 2;  // three samples announced, two there
  EXPECT_EQ(sensor_values({{0, 0}}), (std::vector<float>{10, 20, FILL}));
}

TEST_F(SensorConversion, NoValueWrittenIsNan) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  src.set_tables({0, 0, 0}, {0, 3, 0});
  src.add_combination({look_up({nan, 1, 2}), polynomial({0, 1}, 3), {}}, {0});
  reader_fixture::set_potential(zd, {nan, 1, std::numeric_limits<float>::infinity()});
  const std::vector<float> out = sensor_values({{0, 0}, {1, 1}});
  EXPECT_EQ(out[0], FILL);
  EXPECT_EQ(out[1], 2);
  EXPECT_TRUE(std::isinf(out[2]));
  EXPECT_EQ(sensor_values({{0, 0}, {1, 2}, {1, 1}})[2], FILL);  // inf - inf
}

TEST_F(SensorConversion, SweepStepsAreConvertedOverTheLengthOfEachSource) {
  reader_fixture::set_steps(zd, {0, 1, 2, -1});
  std::vector<float> out(4, -1);
  ASSERT_EQ(convert({}, out, {2}), ZOLK_SUCCESS);
  EXPECT_EQ(out, (std::vector<float>{0, 1, 2, 4294967295.0f}));  // the steps as unsigned

  // A table over the raw data covers its 3 samples; the combination after it too.
  ASSERT_EQ(convert({{0, 1000}, {0, 2001}}, out, {2}), ZOLK_SUCCESS);
  EXPECT_EQ(out, (std::vector<float>{10, 21, 32, 4294967295.0f}));
  // Never more values than there are steps.
  reader_fixture::set_data(zd, {0, 1, 2, 3, 0, 1});
  std::vector<float> two(2, -1);
  reader_fixture::set_steps(zd, {5, 6});
  ASSERT_EQ(convert({{0, 1}}, two, {2}), ZOLK_SUCCESS);
  EXPECT_EQ(two, (std::vector<float>{15, 26}));
}

}  // namespace
}  // namespace conversion_test
