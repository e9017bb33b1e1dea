// The table's number formatting against the C library's printf: "%13.6e" over every kind of
// float (ten million random bit patterns, the floats around every power of ten and the rounding
// boundaries there, exact ties, denormals, the largest values, zeros, infinities and NaN), alone
// and in the row writer's runs of values, and "%0*ld" over signed values and widths; the row
// writer's missing values and numbers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/row_writer.h"
#include "zolk_reader/zolk.h"

namespace {

std::string Printf(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%13.6e", value);
  return text;
}

std::string Ours(float value) {
  char text[64];
  return std::string(text, Z2P_format_e13_6(text, value));
}

float FloatOfBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

uint32_t BitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Whether the formatter writes printf's text for the float of `bits` (no allocation: it runs
// millions of times under the sanitizers).
bool MatchesPrintf(uint32_t bits) {
  const float value = FloatOfBits(bits);
  char expected[64], ours[Z2P_E13_6_ROOM];
  const int length = std::snprintf(expected, sizeof expected, "%13.6e", static_cast<double>(value));
  const char *end = Z2P_format_e13_6(ours, value);
  return end - ours == length && std::memcmp(ours, expected, static_cast<size_t>(length)) == 0;
}

// Checks the patterns first .. first + count - 1 (wrapping), and as many below first.
void ExpectNeighboursMatch(uint32_t first, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    ASSERT_TRUE(MatchesPrintf(first + i)) << std::hex << first + i;
    ASSERT_TRUE(MatchesPrintf(first - i)) << std::hex << first - i;
  }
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
  for (int i = 0; i < 10000000; ++i) {
    const uint32_t pattern = bits(random);
    ASSERT_TRUE(MatchesPrintf(pattern)) << std::hex << pattern;
  }
}

// Zeros, infinities and NaNs of both signs, the smallest and the largest denormals, the
// smallest normals and the largest finite values, each with both signs.
TEST(ValueFormat, EdgesOfTheFloatRangeMatchPrintf) {
  for (uint32_t sign : {0u, 0x80000000u}) {
    for (uint32_t bits : {0u, 0x7F800000u, 0x7FC00000u, 0x7F800001u, 0x7FFFFFFFu})
      EXPECT_TRUE(MatchesPrintf(sign | bits)) << std::hex << (sign | bits);
    ExpectNeighboursMatch(sign | 0x00000001u, 1 << 17);  // smallest denormals
    ExpectNeighboursMatch(sign | 0x00800000u, 1 << 17);  // the denormal-normal boundary
    ExpectNeighboursMatch(sign | 0x7F7FFFFFu, 1 << 17);  // the largest values
  }
}

// The floats nearest every power of ten and nearest the two rounding boundaries beside it
// (1.0000005 and 9.9999995 times the power, where the seventh digit rounds up or carries into
// the exponent), with their neighbours.
TEST(ValueFormat, PowersOfTenAndTheirRoundingBoundariesMatchPrintf) {
  for (int exponent = -45; exponent <= 38; ++exponent) {
    for (const char *mantissa : {"1", "1.0000005", "9.9999995"}) {
      const std::string text = std::string(mantissa) + "e" + std::to_string(exponent);
      const float nearest = std::strtof(text.c_str(), nullptr);
      if (nearest == 0 || std::isinf(nearest)) continue;
      SCOPED_TRACE(text);
      ExpectNeighboursMatch(BitsOf(nearest), 64);
      ExpectNeighboursMatch(BitsOf(-nearest), 64);
    }
  }
}

// Floats whose value lies exactly halfway between two seven-digit texts round to the even one:
// the seven digits I and a half are (2I + 1) / 2 x 10^-p, a float when 5^p divides 2I + 1
// (p >= 0), or (2I + 1) x 5 / 2 x 10 for p = -1; each with its neighbours.
TEST(ValueFormat, ExactTiesRoundToEvenAsPrintfDoes) {
  std::mt19937 random(7);
  int ties = 0;
  for (int p = -1; p <= 10; ++p) {
    const uint64_t power = static_cast<uint64_t>(std::pow(5.0, p < 0 ? 0 : p));
    // Odd multipliers m with (2I + 1) = m x 5^p for I in [10^6, 10^7).
    const uint64_t low = 2000001 / power + 1, high = (20000000 - 1) / power;
    std::uniform_int_distribution<uint64_t> pick(low, high);
    for (int n = 0; n < 2000; ++n) {
      const uint64_t m = pick(random) | 1;
      const uint64_t mantissa = p < 0 ? m * 5 : m;  // exact as a float below 2^24
      if (m > high || mantissa >= (uint64_t(1) << 24)) continue;
      const float tie = std::ldexp(static_cast<float>(mantissa), p < 0 ? 0 : -(p + 1));
      ++ties;
      ExpectNeighboursMatch(BitsOf(tie), 2);
      ExpectNeighboursMatch(BitsOf(-tie), 2);
    }
  }
  EXPECT_GT(ties, 15000);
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

// A row's values written as one run (several runs of the writer's buffer, with missing values
// among them) are the values' printf texts joined by commas, missing ones empty.
TEST(ValueFormat, RunsOfValuesMatchPrintf) {
  std::mt19937 random(7);
  std::uniform_int_distribution<uint32_t> bits;
  std::vector<float> values(5000);
  std::string expected;
  for (size_t i = 0; i < values.size(); ++i) {
    do values[i] = FloatOfBits(bits(random));
    while (std::isnan(values[i]));
    if (i % 97 == 0) values[i] = ZOLK_FILL_VALUE;
    if (i > 0) expected += ',';
    if (!Z2P_value_missing(values[i])) expected += Printf(values[i]);
  }
  char *text = nullptr;
  size_t size = 0;
  FILE *file = open_memstream(&text, &size);
  ASSERT_NE(file, nullptr);
  {
    RowWriter out(file);
    out.Values(values.data(), static_cast<int>(values.size()));
    ASSERT_TRUE(out.Flush());
  }
  std::fclose(file);
  EXPECT_TRUE(std::string(text, size) == expected);
  std::free(text);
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

// A number field (a SENSOR row's quality, a MODE DATA row's value) is never empty: a missing
// value, below -3e38 or above 3e38 (the reader's +3.4e38 preset and +-3.402823e38 codes too) or
// no number, is written as the fill value; up to +-3e38 a value is written as it is.
TEST(RowWriterValues, NumbersAreWrittenWithMissingOnesAsTheFillValue) {
  const struct {
    float value;
    const char *text;
  } cases[] = {
      {-3.3e38f, "-3.400000e+38"},
      {ZOLK_BUFFER_PRESET, "-3.400000e+38"},
      {ZOLK_FLOAT_SPECIAL, "-3.400000e+38"},
      {-ZOLK_FLOAT_SPECIAL, "-3.400000e+38"},
      {ZOLK_FILL_VALUE, "-3.400000e+38"},
      {-3e38f, "-3.000000e+38"},
      {3e38f, " 3.000000e+38"},
      {-2.5e38f, "-2.500000e+38"},
      {0.0f, " 0.000000e+00"},
      {std::nanf(""), "-3.400000e+38"},
      {INFINITY, "-3.400000e+38"},
      {-INFINITY, "-3.400000e+38"},
  };
  for (const auto &c : cases) {
    char buffer[64] = {};
    FILE *file = fmemopen(buffer, sizeof buffer, "w");
    ASSERT_NE(file, nullptr);
    {
      RowWriter out(file);
      out.Number(c.value);
      ASSERT_TRUE(out.Flush());
    }
    std::fclose(file);
    EXPECT_STREQ(buffer, c.text) << c.value;
  }
}

}  // namespace
