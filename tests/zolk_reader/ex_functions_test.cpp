// Tests of the functions applied after an operator: one table over every code, with the
// values each code leaves undefined; which conversions read a record's azimuths.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "zolk_reader/units.h"

namespace {

const float FILL = ZOLK_FILL_VALUE;
const float INF = std::numeric_limits<float>::infinity();
const float PI = 3.14159265358979f;

TEST(ExFunctions, EveryCode) {
  struct Case {
    int code;
    float x, expected;
    float start_az = 0, stop_az = 0;  // the value's azimuths (codes 18 and 20)
  };
  const Case cases[] = {
      {0, 5, 5},
      {1, 1, 2.7182818f},
      {1, FILL, 0},
      {1, 100, INF},
      {2, 2.7182818f, 1},
      {2, 0, FILL},
      {2, -1, FILL},
      {3, 2, 100},
      {4, 1000, 3},
      {4, 0, FILL},
      {4, FILL, FILL},
      {5, 10, 1024},
      {6, 16, 4},
      {6, 0, 0},
      {6, -1, FILL},
      {7, 60, 0.5f},
      {8, 30, 0.5f},
      {9, 45, 1},
      {10, 1, 0},
      {10, 0, PI / 2},
      {10, 1.5f, FILL},
      {10, -1.01f, FILL},
      {11, 1, PI / 2},
      {11, -2, FILL},
      {12, 1, PI / 4},
      {13, 4, 0.25f},
      {13, 0, FILL},
      {14, 3, 4.5015f},  // accumulation 1.5005 s
      {15, 3, 3 / 1.5005f},
      {16, 2, -2},
      {16, FILL, -FILL},
      {17, 3, 9},
      {18, 40, 10, 10, 50},    // middle 30
      {18, 20, 350, 10, 50},   // negative: a turn added
      {18, 350, 10, 300, 20},  // middle 160 is 140 from the start: 340 instead
      {19, -3, 3},
      {20, 10, 30, 20},
      {20, 350, 10, 20},
      {20, -30, 340, 10},
      {21, -2.7f, -2},
      {21, 2.7f, 2},
      {22, 200, -56},
      {22, 200.9f, -56},
      {22, 100, 100},
      {22, 456, 200},
      {22, FILL, FILL},
      {22, ZOLK_BUFFER_PRESET, FILL},
      {23, 40000, -25536},
      {24, 3000, -1096},
      {25, 9000000, -7777216},
      {25, -1, -16777217.0f},
      {22, -2147483520.0f, static_cast<float>(-2147483776.0)},  // 0x80000080: no 32-bit overflow
      {26, -2.7f, -2},
      {27, 2.75f, 0.75f},
      {27, -2.75f, -0.75f},
      {28, 2.1f, 3},
      {28, -2.1f, -2},
      {29, 2.1f, 2},
      {29, -2.1f, -3},
      {30, 0, 0},
      {30, 0.5f, 0.5204999f},
      {31, 5, 5},
      {-1, 5, 5},
      {19, std::numeric_limits<float>::quiet_NaN(), FILL},
      {7, INF, FILL},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " x " << c.x);
    float start[1] = {c.start_az};
    float stop[1] = {c.stop_az};
    ZOX_DATA zd{};
    zd.accum_time = {1500, 500000};
    zd.start_az = start;
    zd.stop_az = stop;
    zd.n_angles = 1;
    zd.angle_cap = 1;
    float values[2] = {c.x, 123};
    ir_zox_ex_func(c.code, values, 1, &zd);
    if (std::isinf(c.expected) || c.expected == FILL || c.expected == -FILL) {
      EXPECT_EQ(values[0], c.expected);
    } else {
      EXPECT_NEAR(values[0], c.expected, 1e-6 * std::max(1.0f, std::fabs(c.expected)));
    }
    EXPECT_EQ(values[1], 123);  // only n values
  }
}

TEST(ExFunctions, NegatingZeroGivesNegativeZero) {
  float value = 0;
  ir_zox_ex_func(16, &value, 1, nullptr);
  EXPECT_TRUE(std::signbit(value));
}

TEST(ExFunctions, UndefinedAccumulationTimeAndMissingAzimuthsGiveFill) {
  ZOX_DATA zd{};
  float values[2] = {3, 4};
  ir_zox_ex_func(15, values, 2, &zd);  // accumulation 0
  EXPECT_EQ(values[0], FILL);
  EXPECT_EQ(values[1], FILL);

  float start[1] = {10};
  float stop[1] = {20};
  zd.start_az = start;
  zd.stop_az = stop;
  zd.n_angles = 1;
  zd.angle_cap = 1;
  float angles[2] = {5, 5};
  ir_zox_ex_func(20, angles, 2, &zd);  // the second value has no azimuth
  EXPECT_EQ(angles[0], 15);
  EXPECT_EQ(angles[1], FILL);
}

// The azimuth types read them; the table types read them through functions 18 and 20 after a
// table, an intermediate combination or a buffer combination; the other types apply no table.
TEST(ExFunctions, ConversionsThatReadAzimuths) {
  struct Case {
    int8_t type;
    std::vector<int32_t> operators;
    int reads;
  };
  const Case cases[] = {
      {7, {}, 1},         {8, {}, 1},       {1, {}, 0},     {1, {0, 1000}, 0},
      {1, {180}, 1},      {2, {1200}, 1},   {3, {2181}, 1}, {4, {31202}, 1},
      {1, {170, 190}, 0}, {1, {0, 200}, 1}, {5, {180}, 0},  {6, {200}, 0},
      {9, {180}, 0},      {0, {180}, 0},    {-1, {180}, 0}, {1, {-180, 100000}, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(conversion_reads_azimuths(c.type, uint8_t(c.operators.size()), c.operators.data()),
              c.reads)
        << "type " << int(c.type) << " first operator "
        << (c.operators.empty() ? 0 : c.operators[0]);
  }
}

}  // namespace
