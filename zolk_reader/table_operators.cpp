// The table operators (ZOX_OPER) and the buffer combinations (COMBINE_OPER).
//
// An operator walks the source words, finds the table's value for each (a look-up entry or a
// polynomial), and combines it into the destination by its rule. The form of the table and the
// decoding of the source are chosen once per application; the loops are instantiated per rule
// and form. Inside, a missing value travels as NaN and is written as the fill value.
#include <cmath>
#include <cstring>
#include <limits>

#include "zolk_reader/units.h"

ZoxOperFunc ZOX_OPER[10];
CombineOperFunc COMBINE_OPER[10];

namespace {

constexpr float MISSING = std::numeric_limits<float>::quiet_NaN();

inline float written(float value) { return std::isnan(value) ? ZOLK_FILL_VALUE : value; }

// ----- Integer views of a value, as the bit operators take them ------------------------------

// int(x): truncated toward zero to signed 32 bits; false when out of range or NaN.
inline bool to_int32(double x, int32_t *out) {
  if (!(x > -2147483649.0 && x < 2147483648.0)) return false;
  *out = static_cast<int32_t>(x);
  return true;
}

// u(x): truncated toward zero to 64 bits, keeping the low 32; false when out of range or NaN.
inline bool to_low_u32(double x, uint32_t *out) {
  if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) return false;
  *out = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(x)));
  return true;
}

// ----- The combining rules --------------------------------------------------------------------

struct SetRule {
  static float apply(float, float v) { return v; }
};
struct AddRule {
  static float apply(float d, float v) { return d + v; }
};
struct SubtractRule {
  static float apply(float d, float v) { return d - v; }
};
struct MultiplyRule {
  static float apply(float d, float v) { return d * v; }
};
struct DivideRule {
  static float apply(float d, float v) { return v == 0.0f ? MISSING : d / v; }
};
struct AndRule {
  static float apply(float d, float v) {
    int32_t a, b;
    if (!to_int32(d + 0.05, &a) || !to_int32(v + 0.05, &b)) return MISSING;
    return static_cast<float>(a & b);
  }
};
struct OrRule {
  static float apply(float d, float v) {
    int32_t a, b;
    if (!to_int32(d + 0.05, &a) || !to_int32(v + 0.05, &b)) return MISSING;
    return static_cast<float>(a | b);
  }
};
struct ShiftRightRule {
  static float apply(float d, float v) {
    uint32_t a;
    int32_t count;
    if (!to_low_u32(d + 0.05, &a) || !to_int32(v + 0.05, &count)) return MISSING;
    return static_cast<float>(a >> (static_cast<uint32_t>(count) & 31));
  }
};
struct ShiftLeftRule {
  static float apply(float d, float v) {
    uint32_t a;
    int32_t count;
    if (!to_low_u32(d + 0.05, &a) || !to_int32(v + 0.05, &count)) return MISSING;
    return static_cast<float>(a << (static_cast<uint32_t>(count) & 31));
  }
};
struct ModRule {
  static float apply(float d, float v) {
    int32_t a, b;
    if (!to_int32(d + 0.05, &a) || !to_int32(v + 0.05, &b) || b == 0) return MISSING;
    return b == -1 ? 0.0f : static_cast<float>(a % b);
  }
};

// ----- Reading the source ---------------------------------------------------------------------

inline uint32_t word_at(const void *words, int64_t j) {
  uint32_t word;
  std::memcpy(&word, static_cast<const char *>(words) + 4 * j, sizeof word);
  return word;
}

// Decoders of a source word into the x of a polynomial.
struct UnsignedX {
  float operator()(uint32_t w) const { return static_cast<float>(w); }
};
struct SignedX {
  uint8_t bits;
  float operator()(uint32_t w) const { return ir_to_sign(w, bits); }
};
struct InstrumentX {
  uint8_t kind;
  float operator()(uint32_t w) const { return ir_intfp2fp(w, kind); }
};
struct FloatX {
  float operator()(uint32_t w) const {
    float x;
    std::memcpy(&x, &w, sizeof x);
    return x;
  }
};

// Decoders of a source word into a look-up index.
struct UnsignedIndex {
  int64_t operator()(uint32_t w) const { return w; }
};
struct SignedIndex {
  uint8_t bits;
  int64_t operator()(uint32_t w) const { return ir_signed_value(w, bits); }
};

// ----- The table's value for a source word ----------------------------------------------------
// Each form tells whether its value depends on the destination value (per_value: the sweep step
// of that value chooses the sub-table) or only on the word.

template <class Index>
struct LookUp {
  static constexpr bool per_value = false;
  Index index;
  const float *table;
  int64_t lowest, end;
  float operator()(uint32_t w, int32_t) const {
    const int64_t i = index(w);
    return i >= lowest && i < end ? table[i] : MISSING;
  }
};

// Sub-table k of e elements starts at table[e * k]; k is the destination value's sweep step.
struct SubTables {
  const float *table;
  int64_t elements, count;
  const int32_t *steps;
  int32_t n_steps;
  // The first element of value i's sub-table, or null when it has none.
  const float *of(int32_t i) const {
    if (i >= n_steps || steps[i] < 0 || elements <= 0) return nullptr;
    const int64_t first = elements * steps[i];
    return first + elements <= count ? table + first : nullptr;
  }
};

template <class Index>
struct StepLookUp {
  static constexpr bool per_value = true;
  Index index;
  SubTables sub;
  float operator()(uint32_t w, int32_t i) const {
    const float *t = sub.of(i);
    const int64_t k = index(w);
    return t != nullptr && k >= 0 && k < sub.elements ? t[k] : MISSING;
  }
};

template <class X>
struct Polynomial {
  static constexpr bool per_value = false;
  X x;
  const float *coefficients;
  int32_t m;
  float operator()(uint32_t w, int32_t) const { return ir_poly_expand(x(w), coefficients, m); }
};

template <class X>
struct StepPolynomial {
  static constexpr bool per_value = true;
  X x;
  SubTables sub;
  float operator()(uint32_t w, int32_t i) const {
    const float *c = sub.of(i);
    return c != nullptr ? ir_poly_expand(x(w), c, static_cast<int32_t>(sub.elements)) : MISSING;
  }
};

// ----- The walk ---------------------------------------------------------------------------------

// Source word j feeds the next min(repeat, n - done) destination values; values beyond the
// source's words become the fill value.
template <class Rule, class Value>
void walk(const ZOX_OPER_ARGS &a, const Value &value) {
  float *dest = a.dest;
  const int32_t repeat = a.repeat > 0 ? a.repeat : 1;
  int32_t done = 0;
  for (int64_t j = 0; done < a.n; ++j) {
    const int32_t end = a.n - done > repeat ? done + repeat : a.n;
    if (j >= a.n_words) {
      for (int32_t i = done; i < end; ++i) dest[i] = ZOLK_FILL_VALUE;
    } else {
      const uint32_t w = word_at(a.words, a.start + j);
      if constexpr (Value::per_value) {
        for (int32_t i = done; i < end; ++i) dest[i] = written(Rule::apply(dest[i], value(w, i)));
      } else {
        const float v = value(w, done);
        for (int32_t i = done; i < end; ++i) dest[i] = written(Rule::apply(dest[i], v));
      }
    }
    done = end;
  }
}

SubTables sub_tables(const ZOX_OPER_ARGS &a) {
  return {a.table, a.elements, a.table_count, a.steps, a.n_steps};
}

template <class Rule, class Index>
void apply_look_up(const ZOX_OPER_ARGS &a, Index index) {
  if (a.tbl_type != 0) {
    walk<Rule>(a, StepLookUp<Index>{index, sub_tables(a)});
  } else {
    walk<Rule>(a, LookUp<Index>{index, a.table, a.lowest, int64_t{a.lowest} + a.table_count});
  }
}

template <class Rule, class X>
void apply_polynomial(const ZOX_OPER_ARGS &a, X x) {
  if (a.tbl_type != 0) {
    walk<Rule>(a, StepPolynomial<X>{x, sub_tables(a)});
  } else if (a.elements > 0) {
    walk<Rule>(a, Polynomial<X>{x, a.table, a.elements});
  }
}

// One table application with the rule of an operator. A look-up over floats or over instrument
// float words has no index and changes nothing.
template <class Rule>
void apply(const ZOX_OPER_ARGS &a) {
  if (a.n <= 0 || a.table == nullptr) return;
  if (a.look_up) {
    if (!a.raw) return;
    if (a.kind == ZOLK_KIND_UNSIGNED) apply_look_up<Rule>(a, UnsignedIndex{});
    if (a.kind == ZOLK_KIND_SIGNED) apply_look_up<Rule>(a, SignedIndex{a.sign_bits});
    return;
  }
  if (!a.raw) {
    apply_polynomial<Rule>(a, FloatX{});
  } else if (a.kind == ZOLK_KIND_UNSIGNED) {
    apply_polynomial<Rule>(a, UnsignedX{});
  } else if (a.kind == ZOLK_KIND_SIGNED) {
    apply_polynomial<Rule>(a, SignedX{a.sign_bits});
  } else {
    apply_polynomial<Rule>(a, InstrumentX{a.kind});
  }
}

// ----- Buffer combinations ----------------------------------------------------------------------

template <class Rule>
int combine(float *dest, const float *src, int32_t n) {
  for (int32_t i = 0; i < n; ++i) dest[i] = written(Rule::apply(dest[i], src[i]));
  return n;
}

}  // namespace

void ir_zox_look_up(const ZOX_OPER_ARGS &args) { apply<SetRule>(args); }
void ir_zox_add(const ZOX_OPER_ARGS &args) { apply<AddRule>(args); }
void ir_zox_subtract(const ZOX_OPER_ARGS &args) { apply<SubtractRule>(args); }
void ir_zox_multiply(const ZOX_OPER_ARGS &args) { apply<MultiplyRule>(args); }
void ir_zox_divide(const ZOX_OPER_ARGS &args) { apply<DivideRule>(args); }
void ir_zox_and(const ZOX_OPER_ARGS &args) { apply<AndRule>(args); }
void ir_zox_or(const ZOX_OPER_ARGS &args) { apply<OrRule>(args); }
void ir_zox_shiftr(const ZOX_OPER_ARGS &args) { apply<ShiftRightRule>(args); }
void ir_zox_shiftl(const ZOX_OPER_ARGS &args) { apply<ShiftLeftRule>(args); }
void ir_zox_mod(const ZOX_OPER_ARGS &args) { apply<ModRule>(args); }

int ir_combine_add(float *dest, const float *src, int32_t n) {
  return combine<AddRule>(dest, src, n);
}
int ir_combine_subtract(float *dest, const float *src, int32_t n) {
  return combine<SubtractRule>(dest, src, n);
}
int ir_combine_multiply(float *dest, const float *src, int32_t n) {
  return combine<MultiplyRule>(dest, src, n);
}
int ir_combine_divide(float *dest, const float *src, int32_t n) {
  return combine<DivideRule>(dest, src, n);
}

int ir_combine_power(float *dest, const float *src, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const double result = std::pow(static_cast<double>(dest[i]), static_cast<double>(src[i]));
    const float value = ir_narrow(result);
    dest[i] = std::isfinite(value) ? value : ZOLK_FILL_VALUE;
  }
  return n;
}

int ir_combine_unassigned(float *dest, const float *, int32_t n) {
  for (int32_t i = 0; i < n; ++i) dest[i] = ZOLK_FILL_VALUE;
  return n;
}

void ir_oper_asgn() {
  ZOX_OPER[0] = ir_zox_look_up;
  ZOX_OPER[1] = ir_zox_add;
  ZOX_OPER[2] = ir_zox_subtract;
  ZOX_OPER[3] = ir_zox_multiply;
  ZOX_OPER[4] = ir_zox_divide;
  ZOX_OPER[5] = ir_zox_and;
  ZOX_OPER[6] = ir_zox_or;
  ZOX_OPER[7] = ir_zox_shiftr;
  ZOX_OPER[8] = ir_zox_shiftl;
  ZOX_OPER[9] = ir_zox_mod;

  for (CombineOperFunc &slot : COMBINE_OPER) slot = ir_combine_unassigned;
  COMBINE_OPER[1] = ir_combine_add;
  COMBINE_OPER[2] = ir_combine_subtract;
  COMBINE_OPER[3] = ir_combine_multiply;
  COMBINE_OPER[4] = ir_combine_divide;
  COMBINE_OPER[5] = ir_combine_power;
}
