// The instrument number formats: signed words of any width, the instrument float words, powers
// of ten, polynomials, and the decoding of raw words into floats.
#include <cmath>
#include <limits>

#include "zolk_reader/units.h"

namespace {

// Doubles from here on round to infinity when narrowed to a float (FLT_MAX plus half an ulp).
constexpr double FLOAT_OVERFLOW = 0x1.ffffffp+127;

// The fields of an instrument float word.
struct FloatFields {
  bool negative;
  bool negative_exponent;
  uint32_t mantissa;
  uint32_t exponent;
};

// Splits the word into sign, exponent sign, mantissa and exponent fields for kinds 2, 4, 5 and 6,
// stores them in *f, and returns the unsigned magnitude; the caller applies the sign. For example,
// a kind 4 word with mantissa 5 and positive exponent 3 gives 5 × 10^(3−2) = 50.
double instrument_value(uint32_t word, uint8_t kind, FloatFields *f) {
  switch (kind) {
    case 2:
      *f = {(word >> 31) != 0, ((word >> 6) & 1) != 0, (word >> 7) & 0xFFFFFF, word & 0x3F};
      return f->mantissa *
             std::pow(10.0, (f->negative_exponent ? -double(f->exponent) : f->exponent) - 7.0);
    case 4:
      *f = {((word >> 15) & 1) != 0, ((word >> 6) & 1) != 0, (word >> 7) & 0xFF, word & 0x3F};
      return f->mantissa *
             std::pow(10.0, (f->negative_exponent ? -double(f->exponent) : f->exponent) - 2.0);
    // A zero word sets both fields to 0, so ir_intfp2fp returns 0 instead of 128 × 2^−128 / 256.
    case 5:
      *f = {((word >> 15) & 1) != 0, false, word == 0 ? 0 : 128 + ((word >> 8) & 0x7F),
            word & 0xFF};
      return f->mantissa * std::pow(2.0, double(f->exponent) - 128.0) / 256.0;
    // Only kind 6 reaches here, because ir_intfp2fp rejects other kinds. For example, word 0x0103
    // has a nonzero high byte, so the mantissa is 3 + 256 = 259 and the exponent is 1, giving 259
    // × 2 / 512 ≈ 1.01.
    default: {  // 6
      const bool high_byte = ((word >> 8) & 0xFF) != 0;
      *f = {((word >> 14) & 1) != 0, ((word >> 15) & 1) != 0, (word & 0xFF) + (high_byte ? 256 : 0),
            (word >> 8) & 0x3F};
      return f->mantissa *
             std::pow(2.0, f->negative_exponent ? -double(f->exponent) : f->exponent) /
             (high_byte ? 512.0 : 1.0);
    }
  }
}

}  // namespace

// Values at or past the rounding threshold become signed infinity. Anything below it is cast to
// the nearest float, so 1e39 gives +inf.
float ir_narrow(double value) {
  if (value >= FLOAT_OVERFLOW) return std::numeric_limits<float>::infinity();
  if (value <= -FLOAT_OVERFLOW) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

int64_t ir_signed_value(uint32_t word, uint8_t bits) {
  // Widths of 0 or 32 and above reinterpret the whole word as int32. Otherwise the top bit of the
  // width is the sign: bits 12 and word 0xFFF give 4095 − 4096 = −1.
  if (bits == 0 || bits >= 32) return static_cast<int32_t>(word);
  if ((word >> (bits - 1)) & 1) return static_cast<int64_t>(word) - (int64_t{1} << bits);
  return word;
}

float ir_to_sign(uint32_t word, uint8_t bits) {
  return static_cast<float>(ir_signed_value(word, bits));
}

float ir_intfp2fp(uint32_t word, uint8_t kind) {
  if (kind != 2 && kind != 4 && kind != 5 && kind != 6) return ZOLK_FLOAT_SPECIAL;
  FloatFields f;
  const double magnitude = instrument_value(word, kind, &f);
  // A zero field pair is either 0 or ZOLK_FLOAT_SPECIAL, with the exponent-sign bit choosing its
  // sign.
  if (f.mantissa == 0 && f.exponent == 0) {
    if (!f.negative) return 0.0f;
    return f.negative_exponent ? -ZOLK_FLOAT_SPECIAL : ZOLK_FLOAT_SPECIAL;
  }
  const float value = ir_narrow(f.negative ? -magnitude : magnitude);
  // Magnitudes that overflow a float are reported as ZOLK_FILL_VALUE.
  return std::isinf(value) ? ZOLK_FILL_VALUE : value;
}

// Builds the power by repeated float multiplication or division, so n = −2 gives 1/10/10.
float ir_tento(int8_t n) {
  float value = 1.0f;
  for (int i = 0; i < n; ++i) value *= 10.0f;
  for (int i = 0; i > n; --i) value /= 10.0f;
  return value;
}

// Sums c[0] + c[1]x + … + c[m−1]x^(m−1) in double, so m ≤ 1 gives c[0]. For example, x = 2 and c =
// {1, 3, 5} give 1 + 6 + 20 = 27.
float ir_poly_expand(float x, const float *c, int32_t m) {
  double sum = c[0];
  double power = 1.0;
  for (int32_t k = 1; k < m; ++k) {
    power *= x;
    sum += c[k] * power;
  }
  return ir_narrow(sum);
}

// Converts words[start] through words[start+n−1] into out[0..n). Unsigned words are cast, signed
// words use bits as their width, and all other kinds go through ir_intfp2fp.
void ir_transfer_data(float *out, const uint32_t *words, int32_t n, uint8_t kind, uint8_t bits,
                      int32_t start) {
  const uint32_t *from = words + start;
  switch (kind) {
    case ZOLK_KIND_UNSIGNED:
      for (int32_t i = 0; i < n; ++i) out[i] = static_cast<float>(from[i]);
      break;
    case ZOLK_KIND_SIGNED:
      for (int32_t i = 0; i < n; ++i) out[i] = ir_to_sign(from[i], bits);
      break;
    default:
      for (int32_t i = 0; i < n; ++i) out[i] = ir_intfp2fp(from[i], kind);
      break;
  }
}
