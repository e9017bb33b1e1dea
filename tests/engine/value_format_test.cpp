// The table's number formatting against the C library's printf: "%13.6e" over every kind of
// float (and doubles with three-digit exponents) and "%0*ld" over signed values and widths; the
// row writer's missing values.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/row_writer.h"
#include "zolk_reader/zolk.h"

namespace {

std::string Printf(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%13.6e", value);
  return text;
}

std::string Ours(double value) {
  char text[64];
  return std::string(text, Z2P_format_e13_6(text, value));
}

float FloatOfBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TEST(ValueFormat, SpecialFloatsMatchPrintf) {
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 1.5f, 2.0f, 0.1f, 1e-6f, 123456.7f, FLT_MIN,
                          -FLT_MIN, FLT_MAX, -FLT_MAX, FLT_TRUE_MIN, -FLT_TRUE_MIN,
                          std::nextafter(FLT_MIN, 0.0f), ZOLK_FILL_VALUE, ZOLK_BUFFER_PRESET,
                          ZOLK_FLOAT_SPECIAL, -ZOLK_FLOAT_SPECIAL, 9.9999995e-1f, 9.9999996f,
                          // Ties at the seventh digit, exactly representable.
                          10000005.0f, 10000015.0f, 10000025.0f, 10000035.0f, 12345675.0f, 0.5f,
                          0.25f, 0.125f, 1.0000005e7f, 2.5e-45f};
  for (float value : values) EXPECT_EQ(Ours(value), Printf(value)) << value;
}

TEST(ValueFormat, RandomFloatBitPatternsMatchPrintf) {
  std::mt19937 random(20040105);
  std::uniform_int_distribution<uint32_t> bits;
  int compared = 0;
  for (int i = 0; i < 1000000; ++i) {
    const float value = FloatOfBits(bits(random));
    if (!std::isfinite(value)) continue;
    ASSERT_EQ(Ours(value), Printf(value)) << std::hexfloat << value;
    ++compared;
  }
  EXPECT_GT(compared, 990000);
}

TEST(ValueFormat, IntegersAndTiesAroundEveryPowerOfTenMatchPrintf) {
  for (int exponent = -45; exponent <= 38; ++exponent) {
    const double scale = std::pow(10.0, exponent);
    for (int mantissa = 1000000; mantissa < 1000000 + 200; ++mantissa) {
      for (double half : {0.0, 0.5}) {
        const float value = static_cast<float>((mantissa + half) * scale / 1e6);
        ASSERT_EQ(Ours(value), Printf(value)) << value;
        ASSERT_EQ(Ours(-value), Printf(-value)) << -value;
      }
    }
  }
}

TEST(ValueFormat, DoublesWithThreeDigitExponentsMatchPrintf) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<uint64_t> bits;
  for (int i = 0; i < 200000; ++i) {
    double value;
    const uint64_t pattern = bits(random);
    std::memcpy(&value, &pattern, sizeof value);
    if (!std::isfinite(value)) continue;
    ASSERT_EQ(Ours(value), Printf(value)) << value;
  }
  for (double value : {DBL_MIN, DBL_MAX, -DBL_MAX, DBL_TRUE_MIN, 1e-300, 1e300, 1e100})
    EXPECT_EQ(Ours(value), Printf(value)) << value;
}

TEST(ValueFormat, PaddedIntegersMatchPrintf) {
  const long values[] = {0,
                         1,
                         -1,
                         5,
                         -5,
                         9,
                         10,
                         99,
                         100,
                         999,
                         1000,
                         2004,
                         -2004,
                         12345,
                         86399,
                         std::numeric_limits<long>::max(),
                         std::numeric_limits<long>::min()};
  for (long value : values) {
    for (int width = 1; width <= 6; ++width) {
      char expected[64], ours[64];
      std::snprintf(expected, sizeof expected, "%0*ld", width, value);
      const std::string text(ours, Z2P_format_padded(ours, value, width));
      EXPECT_EQ(text, expected) << value << " " << width;
    }
  }
}

// The writer's values: a missing one (also NaN and infinities) is an empty field or, as a
// number, the fill value.
TEST(RowWriterValues, MissingValuesAreEmptyOrTheFillValue) {
  char buffer[512] = {};
  FILE *file = fmemopen(buffer, sizeof buffer, "w");
  ASSERT_NE(file, nullptr);
  {
    RowWriter out(file);
    for (float value : {1.5f, ZOLK_FILL_VALUE, std::nanf(""), INFINITY, -3.1e38f, 3e38f}) {
      out.Value(value);
      out.Char(',');
    }
    for (float value : {std::nanf(""), 0.0f}) {
      out.Number(value);
      out.Char(',');
    }
    out.TimeField(2004, 5, 3 * 3600 + 7 * 60 + 30, 250000000);
    ASSERT_TRUE(out.Flush());
  }
  std::fclose(file);
  EXPECT_STREQ(buffer,
               " 1.500000e+00,,,,, 3.000000e+38,-3.400000e+38, 0.000000e+00,"
               "2004-005T03:07:30.250,");
}

}  // namespace
