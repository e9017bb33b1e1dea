// "%13.6e" of a float, exactly as printf writes it, by integer arithmetic on the float's bits.
//
// Method. A finite non-zero float is m x 2^e exactly, m below 2^24. Its decimal exponent k is
// floor(log10 |value|); from the binary exponent e2 = floor(log2 |value|) comes k0 =
// floor(e2 x log10 2), and k is k0 or k0 + 1. The magnitude scaled by 10^(6 - k0),
// V = m x 2^e x 10^(6 - k0), lies in [10^6, 2 x 10^7). It is computed exactly, as its integer
// part and where its fraction lies against one half:
//  - p = 6 - k0 >= 0: V = (m x 5^p) x 2^(e + p). The product m x 5^p is an integer of at most
//    128 bits (64 while p <= 17) and the power of two a shift; the bits shifted out are the
//    fraction.
//  - p < 0: V = m x 2^e / 10^-p, an integer quotient whose remainder is the fraction.
// An integer part of 10^7 or more means the exponent is k0 + 1: its last digit moves into the
// fraction. The seven digits are the integer part rounded to nearest with ties to even, as
// printf rounds the exact value; a rounding up to 10^7 gives 1.000000 and the next exponent.
// Nothing is approximated; tools/check_float_format compares the result with printf for every
// one of the 2^32 float bit patterns.
#include "engine/float_format.h"

#include <cstdint>
#include <cstring>

namespace {

using u128 = unsigned __int128;

// Where the part of the scaled value below its integer part lies.
enum Fraction { kNoFraction, kBelowHalf, kHalf, kAboveHalf };

struct Scaled {
  uint64_t integer;
  Fraction fraction;
};

constexpr int kMaxPow5 = 51;  // 6 - floor(log10) of the smallest denormal, 1.4e-45
constexpr int kMaxPow5In64 = 17;

struct Pow5Table {
  u128 value[kMaxPow5 + 1];
};
constexpr Pow5Table MakePow5Table() {
  Pow5Table table{};
  u128 power = 1;
  for (int i = 0; i <= kMaxPow5; ++i, power *= 5) table.value[i] = power;
  return table;
}
constexpr Pow5Table kPow5 = MakePow5Table();

struct PairTable {
  char text[200];
};
constexpr PairTable MakePairTable() {
  PairTable table{};
  for (int i = 0; i < 100; ++i) {
    table.text[2 * i] = static_cast<char>('0' + i / 10);
    table.text[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return table;
}
constexpr PairTable kPairs = MakePairTable();

// The fraction rest / denominator (rest below denominator) against one half.
template <typename U>
Fraction FractionOf(U rest, U denominator) {
  if (rest == 0) return kNoFraction;
  const U other = denominator - rest;
  return rest < other ? kBelowHalf : rest == other ? kHalf : kAboveHalf;
}

// m x 5^p x 2^shift for p >= 0.
template <typename U>
Scaled ScaleUp(U product, int shift) {
  if (shift >= 0) return {static_cast<uint64_t>(product << shift), kNoFraction};
  const int right = -shift;
  const U one = 1;
  return {static_cast<uint64_t>(product >> right),
          FractionOf<U>(product & ((one << right) - 1), one << right)};
}

// numerator / denominator.
template <typename U>
Scaled Divide(U numerator, U denominator) {
  return {static_cast<uint64_t>(numerator / denominator),
          FractionOf<U>(numerator % denominator, denominator)};
}

// m x 2^e x 10^p, exactly.
Scaled Scale(uint32_t m, int e, int p) {
  if (p >= 0) {
    if (p <= kMaxPow5In64)
      return ScaleUp<uint64_t>(m * static_cast<uint64_t>(kPow5.value[p]), e + p);
    return ScaleUp<u128>(m * kPow5.value[p], e + p);
  }
  // 10^q = 5^q x 2^q: the power of two goes to the numerator or the denominator.
  const int q = -p;
  const u128 numerator = e >= q ? static_cast<u128>(m) << (e - q) : m;
  const u128 denominator = e >= q ? kPow5.value[q] : kPow5.value[q] << (q - e);
  if ((numerator >> 64) == 0 && (denominator >> 64) == 0)
    return Divide<uint64_t>(static_cast<uint64_t>(numerator), static_cast<uint64_t>(denominator));
  return Divide<u128>(numerator, denominator);
}

// The scaled value divided by ten: its last digit joins the fraction.
Scaled DropDigit(Scaled v) {
  const unsigned digit = static_cast<unsigned>(v.integer % 10);
  Fraction fraction;
  if (digit == 0)
    fraction = v.fraction == kNoFraction ? kNoFraction : kBelowHalf;
  else if (digit < 5)
    fraction = kBelowHalf;
  else if (digit == 5)
    fraction = v.fraction == kNoFraction ? kHalf : kAboveHalf;
  else
    fraction = kAboveHalf;
  return {v.integer / 10, fraction};
}

char *Pair(char *out, unsigned value) {
  std::memcpy(out, kPairs.text + 2 * value, 2);
  return out + 2;
}

// "d.dddddde+xx" of seven digits (10^6 to 10^7 - 1) and a decimal exponent (|exponent| < 100).
char *WriteDigits(char *out, uint32_t digits, int exponent) {
  *out++ = static_cast<char>('0' + digits / 1000000);
  *out++ = '.';
  const uint32_t rest = digits % 1000000;
  out = Pair(out, rest / 10000);
  out = Pair(out, rest / 100 % 100);
  out = Pair(out, rest % 100);
  *out++ = 'e';
  *out++ = exponent < 0 ? '-' : '+';
  return Pair(out, static_cast<unsigned>(exponent < 0 ? -exponent : exponent));
}

// Infinities and NaN as glibc's printf writes them, right-aligned in 13 characters.
char *WriteNotFinite(char *out, bool negative, bool nan) {
  const char *text = nan ? (negative ? "-nan" : "nan") : (negative ? "-inf" : "inf");
  const size_t length = std::strlen(text);
  std::memset(out, ' ', 13 - length);
  std::memcpy(out + 13 - length, text, length);
  return out + 13;
}

}  // namespace

char *Z2P_format_e13_6(char *out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 31) != 0;
  const uint32_t biased = (bits >> 23) & 0xFF;
  uint32_t m = bits & 0x7FFFFF;
  if (biased == 0xFF) return WriteNotFinite(out, negative, m != 0);
  *out++ = negative ? '-' : ' ';
  if (biased == 0 && m == 0) {
    std::memcpy(out, "0.000000e+00", 12);
    return out + 12;
  }
  int e = -149;  // a denormal's
  if (biased != 0) {
    m |= 1u << 23;
    e = static_cast<int>(biased) - 150;
  }
  const int e2 = e + 31 - __builtin_clz(m);
  int exponent = (e2 * 78913) >> 18;  // floor(e2 x log10 2), an arithmetic shift
  Scaled v = Scale(m, e, 6 - exponent);
  if (v.integer >= 10000000) {
    v = DropDigit(v);
    ++exponent;
  }
  uint32_t digits = static_cast<uint32_t>(v.integer);
  if (v.fraction == kAboveHalf || (v.fraction == kHalf && (digits & 1) != 0)) {
    if (++digits == 10000000) {
      digits = 1000000;
      ++exponent;
    }
  }
  return WriteDigits(out, digits, exponent);
}
