// Tests of the instrument number formats: float words of every kind with their special codes,
// signed words, powers of ten bit for bit, polynomials and the decoding of raw words.
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "zolk_reader/units.h"

namespace {

uint32_t bits_of(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Kind 2: sign bit 31, mantissa bits 7-30, exponent sign bit 6, exponent bits 0-5.
constexpr uint32_t kind2(uint32_t s, uint32_t m, uint32_t es, uint32_t e) {
  return s << 31 | m << 7 | es << 6 | e;
}
// Kind 4: sign bit 15, mantissa bits 7-14, exponent sign bit 6, exponent bits 0-5.
constexpr uint32_t kind4(uint32_t s, uint32_t m, uint32_t es, uint32_t e) {
  return s << 15 | m << 7 | es << 6 | e;
}

TEST(NumberFormats, InstrumentFloatWordsOfEveryKind) {
  const float special = ZOLK_FLOAT_SPECIAL;
  struct Case {
    uint32_t word;
    uint8_t kind;
    float expected;
  };
  const Case cases[] = {
      // kind 2: +-M x 10^(+-E - 7)
      {kind2(0, 1234567, 0, 3), 2, 123.4567f},
      {kind2(1, 5, 1, 2), 2, -5e-9f},
      {kind2(0, 42, 0, 7), 2, 42.0f},
      {0, 2, 0.0f},
      {kind2(0, 0, 1, 0), 2, 0.0f},     // exponent sign alone: still 0
      {kind2(1, 0, 0, 0), 2, special},  // only bit 31
      {kind2(1, 0, 1, 0), 2, -special},
      {kind2(0, 0xFFFFFF, 0, 63), 2, ZOLK_FILL_VALUE},  // beyond the float range
      // kind 4: +-M x 10^(+-E - 2), the upper half of the word ignored
      {kind4(0, 200, 0, 1), 4, 20.0f},
      {0xFFFF0000u | kind4(0, 200, 0, 1), 4, 20.0f},
      {kind4(1, 25, 1, 1), 4, -0.025f},
      {0, 4, 0.0f},
      {kind4(1, 0, 0, 0), 4, special},
      {kind4(1, 0, 1, 0), 4, -special},
      // kind 5: +-(128 + bits 8-14) x 2^(E - 128) / 256
      {136, 5, 128.0f},
      {1u << 15 | 64u << 8 | 129, 5, -1.5f},
      {0, 5, 0.0f},
      {0x8000, 5, std::ldexp(-1.0f, -129)},  // sign only: M 128, E 0
      // kind 6: +-M x 2^(+-E) / D
      {0x0005, 6, 5.0f},          // bits 8-15 zero: M = bits 0-7, D = 1
      {3u << 8 | 0x80, 6, 6.0f},  // M = 128 + 256, x 2^3 / 512
      {0x8100, 6, 0.25f},         // exponent sign: 256 x 2^-1 / 512
      {0xC100, 6, -0.25f},
      {0x4000, 6, -0.5f},  // sign bit makes bits 8-15 non-zero
      {0, 6, 0.0f},
      // kinds without a format
      {0x12345678, 3, special},
      {0x12345678, 7, special},
      {0, 0, special},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.word << " kind " << int(c.kind));
    EXPECT_FLOAT_EQ(ir_intfp2fp(c.word, c.kind), c.expected);
  }
}

TEST(NumberFormats, SpecialCodesAreTheFloatsNearestThreePointFourZeroTwoEightTwoThree) {
  EXPECT_EQ(ir_intfp2fp(0x80000000u, 2), 3.402823e38f);
  EXPECT_EQ(ir_intfp2fp(0x80000040u, 2), -3.402823e38f);
  EXPECT_NE(3.402823e38f, ZOLK_FILL_VALUE);
  EXPECT_LT(ZOLK_FILL_VALUE, -3e38f);
}

TEST(NumberFormats, SignedWordsOfAnyWidth) {
  struct Case {
    uint32_t word;
    uint8_t bits;
    float expected;
  };
  const Case cases[] = {
      {0xFFF, 12, -1.0f},       {0x7FF, 12, 2047.0f},
      {0x800, 12, -2048.0f},    {0x80, 8, -128.0f},
      {0x7F, 8, 127.0f},        {0x1, 1, -1.0f},
      {0x1FFF, 12, 4095.0f},  // bits above the width stay in the value
      {0xFFFFFFFFu, 32, -1.0f}, {0x80000000u, 32, -2147483648.0f},
      {0xFFFFFFFFu, 0, -1.0f},  // no width: the whole word
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.word << " bits " << std::dec << int(c.bits));
    EXPECT_EQ(ir_to_sign(c.word, c.bits), c.expected);
    EXPECT_EQ(ir_signed_value(c.word, c.bits), static_cast<int64_t>(c.expected));
  }
}

TEST(NumberFormats, PowersOfTenByRepeatedSinglePrecisionSteps) {
  EXPECT_EQ(bits_of(ir_tento(0)), bits_of(1.0f));
  EXPECT_EQ(bits_of(ir_tento(-1)), 0x3dcccccdu);
  EXPECT_EQ(bits_of(ir_tento(-3)), 0x3a83126eu);  // not 0.001f (0x3a83126f)
  EXPECT_EQ(bits_of(ir_tento(-6)), 0x358637bcu);  // not 1e-6f (0x358637bd)
  EXPECT_EQ(bits_of(ir_tento(10)), 0x501502f9u);
  EXPECT_EQ(bits_of(ir_tento(38)), 0x7e96769au);  // not 1e38f (0x7e967699)
  EXPECT_TRUE(std::isinf(ir_tento(39)));
  EXPECT_EQ(bits_of(ir_tento(-45)), 0x00000001u);
  EXPECT_EQ(ir_tento(-46), 0.0f);
  EXPECT_EQ(ir_tento(-128), 0.0f);
}

TEST(NumberFormats, PolynomialsAreSummedInDoublePrecision) {
  const float c[] = {1.0f, 2.0f, 3.0f};
  EXPECT_EQ(ir_poly_expand(2.0f, c, 3), 17.0f);
  EXPECT_EQ(ir_poly_expand(2.0f, c, 1), 1.0f);
  EXPECT_EQ(ir_poly_expand(2.0f, c, 0), 1.0f);
  // In single precision 1e8 + 1 is 1e8 and the sum would be 0.
  const float cancelling[] = {1e8f, 1.0f, -1e8f};
  EXPECT_EQ(ir_poly_expand(1.0f, cancelling, 3), 1.0f);
  const float huge[] = {0.0f, 0.0f, 1e30f};
  EXPECT_TRUE(std::isinf(ir_poly_expand(1e10f, huge, 3)));
}

TEST(NumberFormats, TransferDecodesByKindFromTheStartIndex) {
  const uint32_t words[] = {99, 0xFFF, 0x7FF, kind2(0, 42, 0, 7)};
  float out[3];
  ir_transfer_data(out, words, 3, ZOLK_KIND_UNSIGNED, 0, 1);
  EXPECT_EQ(out[0], 4095.0f);
  EXPECT_EQ(out[1], 2047.0f);
  ir_transfer_data(out, words, 2, ZOLK_KIND_SIGNED, 12, 1);
  EXPECT_EQ(out[0], -1.0f);
  EXPECT_EQ(out[1], 2047.0f);
  ir_transfer_data(out, words, 1, 2, 0, 3);
  EXPECT_EQ(out[0], 42.0f);
  ir_transfer_data(out, words, 1, 9, 0, 0);
  EXPECT_EQ(out[0], ZOLK_FLOAT_SPECIAL);
}

}  // namespace
