// Tests of the table operators and buffer combinations on one small table: look-ups,
// polynomials, repeats, signed look-ups, per-step sub-tables, and every combining rule with its
// undefined cases.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "zolk_reader/units.h"

namespace {

const float FILL = ZOLK_FILL_VALUE;
const std::vector<float> TABLE = {10, 20, 30, 40};

// Arguments of one application of `table` to `words`: an unsigned look-up, one value per word.
ZOX_OPER_ARGS args(std::vector<float> &dest, const std::vector<uint32_t> &words,
                   const std::vector<float> &table = TABLE) {
  ZOX_OPER_ARGS a{};
  a.dest = dest.data();
  a.n = static_cast<int32_t>(dest.size());
  a.words = words.data();
  a.n_words = static_cast<int32_t>(words.size());
  a.table = table.data();
  a.table_count = a.elements = static_cast<int32_t>(table.size());
  a.look_up = 1;
  a.kind = ZOLK_KIND_UNSIGNED;
  a.raw = 1;
  a.repeat = 1;
  return a;
}

uint32_t float_word(float value) {
  uint32_t word;
  std::memcpy(&word, &value, sizeof word);
  return word;
}

class TableOperators : public ::testing::Test {
 protected:
  void SetUp() override { ir_oper_asgn(); }
};

TEST_F(TableOperators, EachSourceWordFeedsRepeatValuesAndMissingWordsGiveFill) {
  std::vector<float> dest(10, -1);
  const std::vector<uint32_t> words = {0, 1, 2};
  ZOX_OPER_ARGS a = args(dest, words);
  a.repeat = 4;
  ir_zox_look_up(a);
  EXPECT_EQ(dest, (std::vector<float>{10, 10, 10, 10, 20, 20, 20, 20, 30, 30}));

  std::vector<float> short_dest(4, -1);
  const std::vector<uint32_t> short_words = {3, 4, 1};
  a = args(short_dest, short_words);
  a.n_words = 2;  // the third word was not delivered
  ir_zox_look_up(a);
  EXPECT_EQ(short_dest, (std::vector<float>{40, FILL, FILL, FILL}));
}

TEST_F(TableOperators, PolynomialOverEverySourceKind) {
  struct Case {
    uint32_t word;
    uint8_t raw, kind, bits;
    float expected;  // 10 + 20x + 30x^2 + 40x^3
  };
  const Case cases[] = {
      {1, 1, ZOLK_KIND_UNSIGNED, 0, 100},
      {2, 1, ZOLK_KIND_UNSIGNED, 0, 490},
      {0xFFF, 1, ZOLK_KIND_SIGNED, 12, -20},
      {50u << 7 | 1u << 6, 1, 4, 0, 32.5f},  // instrument float 50 x 10^-2
      {float_word(2.0f), 0, 0, 0, 490},
      {float_word(-1.0f), 0, ZOLK_KIND_UNSIGNED, 0, -20},  // floats bypass the kind
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expected);
    std::vector<float> dest(1, -1);
    const std::vector<uint32_t> words = {c.word};
    ZOX_OPER_ARGS a = args(dest, words);
    a.look_up = 0;
    a.raw = c.raw;
    a.kind = c.kind;
    a.sign_bits = c.bits;
    ir_zox_look_up(a);
    EXPECT_FLOAT_EQ(dest[0], c.expected);
  }
}

TEST_F(TableOperators, SignedLookUpIndexesAroundTheMiddleEntry) {
  // The value pointer addresses entry 2, so indexes -2 .. 1 are in the table.
  std::vector<float> dest(6, -1);
  const std::vector<uint32_t> words = {0xE, 0xF, 0x0, 0x1, 0x2, 0x8};
  ZOX_OPER_ARGS a = args(dest, words);
  a.table = TABLE.data() + 2;
  a.lowest = -2;
  a.kind = ZOLK_KIND_SIGNED;
  a.sign_bits = 4;
  ir_zox_look_up(a);
  EXPECT_EQ(dest, (std::vector<float>{10, 20, 30, 40, FILL, FILL}));
}

TEST_F(TableOperators, LookUpOverFloatsOrInstrumentFloatsChangesNothing) {
  for (uint8_t raw_kind : {0, 1}) {
    std::vector<float> dest = {7, 8};
    const std::vector<uint32_t> words = {1, 2};
    ZOX_OPER_ARGS a = args(dest, words);
    if (raw_kind == 0) a.raw = 0;
    if (raw_kind == 1) a.kind = 2;
    ir_zox_add(a);
    EXPECT_EQ(dest, (std::vector<float>{7, 8}));
  }
}

TEST_F(TableOperators, PerStepTablesUseOneSubTableOfTheirElementCountPerStep) {
  const std::vector<float> table = {10, 20, 30, 40, 11, 21, 31, 41};
  const std::vector<int32_t> steps = {0, 1, 1, 2, -1, 1};
  std::vector<float> dest(7, -1);
  const std::vector<uint32_t> words = {1, 1, 3, 0, 0, 4, 0};
  ZOX_OPER_ARGS a = args(dest, words, table);
  a.tbl_type = 2;
  a.elements = 4;
  a.steps = steps.data();
  a.n_steps = static_cast<int32_t>(steps.size());
  ir_zox_look_up(a);
  // Steps 2 and -1 have no sub-table, index 4 is past one, value 6 has no step.
  EXPECT_EQ(dest, (std::vector<float>{20, 21, 41, FILL, FILL, FILL, FILL}));

  std::vector<float> poly(2, -1);
  const std::vector<uint32_t> ones = {1, 1};
  a = args(poly, ones, table);
  a.look_up = 0;
  a.tbl_type = 2;
  a.elements = 4;
  a.steps = steps.data();
  a.n_steps = 2;
  ir_zox_look_up(a);
  EXPECT_EQ(poly, (std::vector<float>{100, 104}));
}

TEST_F(TableOperators, NanInATableIsWrittenAsFill) {
  const std::vector<float> table = {std::numeric_limits<float>::quiet_NaN()};
  std::vector<float> dest = {1};
  const std::vector<uint32_t> words = {0};
  ir_zox_add(args(dest, words, table));
  EXPECT_EQ(dest[0], FILL);
}

TEST_F(TableOperators, CombiningRulesOfTheTenSlots) {
  struct Case {
    int slot;
    float d, v, expected;
  };
  const float big = 2147483648.0f;
  const Case cases[] = {
      {0, 5, 7, 7},
      {1, 5, 7, 12},
      {2, 5, 7, -2},
      {3, 5, 7, 35},
      {4, 5, 2, 2.5f},
      {4, 5, 0, FILL},   // division by zero
      {4, 0, 0, FILL},   // 0 / 0
      {5, 5.96f, 3, 2},  // int(6.01) & 3
      {5, ZOLK_BUFFER_PRESET, 3, FILL},
      {6, 4, 1.96f, 6},  // 4 | int(2.01)
      {7, 16, 2, 4},
      {7, -5, 1, static_cast<float>(0x7FFFFFFEu)},  // u(-4.95) keeps the low 32 bits of -4
      {7, big, -1.5f, 1},  // int(-1.45) = -1 shifts by 31, as 32-bit hardware does
      {7, FILL, 1, FILL},
      {8, 1, 31, big},
      {8, 3, 31, big},  // bits shifted out of 32 are lost
      {8, 1, 32, 1},    // count modulo 32
      {9, 7, 3, 1},
      {9, -8, 3, -1},       // int(-7.95) = -7: the remainder takes the dividend's sign
      {9, -7, 3, 0},        // int(-6.95) = -6
      {9, 8, -4, 2},        // int(-3.95) = -3
      {9, 7, 0, FILL},      // remainder by zero
      {9, 7, -1, FILL},     // int(-0.95) = 0: also by zero
      {9, -big, -1.5f, 0},  // a divisor of -1 gives 0
      {9, FILL, 3, FILL},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " d " << c.d << " v " << c.v);
    const std::vector<float> table = {c.v};
    std::vector<float> dest = {c.d};
    const std::vector<uint32_t> words = {0};
    ZOX_OPER[c.slot](args(dest, words, table));
    EXPECT_EQ(dest[0], c.expected);
  }
}

TEST_F(TableOperators, BufferCombinations) {
  struct Case {
    int slot;
    float d, s, expected;
  };
  const Case cases[] = {
      {1, 5, 2, 7},       {2, 5, 2, 3},    {3, 5, 2, 10},
      {4, 5, 2, 2.5f},    {4, 5, 0, FILL}, {4, 0, 0, FILL},
      {5, 2, 3, 8},       {5, 4, 0.5f, 2}, {5, -8, 1.0f / 3, FILL},  // domain error
      {5, 0, -1, FILL},                                              // pole
      {5, 10, 40, FILL},                                             // beyond the float range
      {5, FILL, 2, FILL}, {0, 5, 2, FILL}, {6, 5, 2, FILL},
      {9, 5, 2, FILL},  // no function
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " d " << c.d << " s " << c.s);
    float dest[2] = {c.d, 99};
    const float src[2] = {c.s, 1};
    EXPECT_EQ(COMBINE_OPER[c.slot](dest, src, 1), 1);
    EXPECT_FLOAT_EQ(dest[0], c.expected);
    EXPECT_EQ(dest[1], 99);  // only n values
  }
}

}  // namespace
