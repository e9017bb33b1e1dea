// Internal interface of unit conversion: the instrument number formats, the table operators and
// buffer combinations, the functions applied after them, the conversion buffers and the four
// table-driven conversions behind convert_to_units.
#pragma once

#include <cstdint>

#include "zolk_reader/zolk.h"

// ---------------------------------------------------------------------------------------------
// Number formats (number_formats.cpp).
// ---------------------------------------------------------------------------------------------

// Source kinds of raw words (the description's d_type values).
enum : uint8_t { ZOLK_KIND_UNSIGNED = 0, ZOLK_KIND_SIGNED = 1 };

// The word as a signed integer of `bits` bits: bit bits-1 is the sign, so a word with it set
// gives word - 2^bits; 32 (and any width outside 1 to 31) takes the whole word as signed 32-bit.
float ir_to_sign(uint32_t word, uint8_t bits);

// The same value as an exact integer.
int64_t ir_signed_value(uint32_t word, uint8_t bits);

// Decodes an instrument float word of kind 2, 4, 5 or 6. A word with mantissa and exponent 0
// is 0, except that sign 1 gives +ZOLK_FLOAT_SPECIAL (exponent sign 0) or -ZOLK_FLOAT_SPECIAL
// (exponent sign 1). Other kinds give +ZOLK_FLOAT_SPECIAL; a value beyond the float range gives
// ZOLK_FILL_VALUE.
float ir_intfp2fp(uint32_t word, uint8_t kind);

// 10^n by n multiplications (n > 0) or -n divisions (n < 0) by 10 in single precision.
float ir_tento(int8_t n);

// c[0] + c[1] x + ... + c[m-1] x^(m-1), summed in double precision; m of 0 or 1 gives c[0],
// so c holds at least one value.
float ir_poly_expand(float x, const float *c, int32_t m);

// out[i] = words[start + i] decoded for i < n: kind 0 unsigned, 1 signed of `bits` bits, other
// kinds instrument floats. The caller keeps start + n within words.
void ir_transfer_data(float *out, const uint32_t *words, int32_t n, uint8_t kind, uint8_t bits,
                      int32_t start);

// The double as a float, with results beyond the float range as +/-infinity.
float ir_narrow(double value);

// ---------------------------------------------------------------------------------------------
// Table operators and buffer combinations (table_operators.cpp).
// ---------------------------------------------------------------------------------------------

// One application of a table: the arguments every ZOX_OPER slot takes.
struct ZOX_OPER_ARGS {
  float *dest;           // the n destination values
  const void *words;     // source words, 32 bits each (unsigned words or floats)
  int32_t start;         // index of the first source word
  int32_t n_words;       // source words there are from start; values past them become fill
  const float *table;    // the table's values
  int32_t elements;      // elements per table, or per sub-table when tbl_type is not 0
  int32_t table_count;   // values of the whole table
  int32_t lowest;        // lowest look-up index (see SENSOR_COMBO::tbl_lowest)
  int32_t n;             // destination values
  uint8_t look_up;       // 1 look-up table, 0 polynomial coefficients
  uint8_t kind;          // source kind of raw words
  int32_t repeat;        // destination values fed by each source word
  uint8_t raw;           // 1 the words are raw values of `kind`, 0 they are floats
  uint8_t sign_bits;     // word width of signed raw values
  uint8_t tbl_type;      // non-zero: one sub-table per sweep step
  const int32_t *steps;  // per destination value: its sweep-step number (sub-table)
  int32_t n_steps;       // entries of steps
};

// A table operator: combines the table's value for each source value into dest.
using ZoxOperFunc = void (*)(const ZOX_OPER_ARGS &args);
// A buffer combination: dest[i] = dest[i] (op) src[i] for i < n; returns n.
using CombineOperFunc = int (*)(float *dest, const float *src, int32_t n);

// The ten table operators and the buffer combinations by slot, filled by ir_oper_asgn.
extern ZoxOperFunc ZOX_OPER[10];
extern CombineOperFunc COMBINE_OPER[10];

// Fills ZOX_OPER and COMBINE_OPER. The combination slots without a function (0, 6 to 9) get
// one that writes the fill value.
void ir_oper_asgn();

// The table operators. Each walks the source (each word feeds `repeat` destination values),
// takes the table's value v for it (look-up or polynomial) and sets dest[i] to:
void ir_zox_look_up(const ZOX_OPER_ARGS &args);   // v
void ir_zox_add(const ZOX_OPER_ARGS &args);       // dest + v
void ir_zox_subtract(const ZOX_OPER_ARGS &args);  // dest - v
void ir_zox_multiply(const ZOX_OPER_ARGS &args);  // dest * v
void ir_zox_divide(const ZOX_OPER_ARGS &args);    // dest / v
void ir_zox_and(const ZOX_OPER_ARGS &args);       // int(dest + 0.05) & int(v + 0.05)
void ir_zox_or(const ZOX_OPER_ARGS &args);        // int(dest + 0.05) | int(v + 0.05)
void ir_zox_shiftr(const ZOX_OPER_ARGS &args);    // u(dest + 0.05) >> (int(v + 0.05) & 31)
void ir_zox_shiftl(const ZOX_OPER_ARGS &args);    // u(dest + 0.05) << (int(v + 0.05) & 31)
void ir_zox_mod(const ZOX_OPER_ARGS &args);       // int(dest + 0.05) % int(v + 0.05)
// A value becomes the fill value where it has no source word, no table value (index outside
// the table) or no defined result (division or remainder by 0, an integer conversion out of
// range, NaN). int() truncates to 32 bits, u() to 64 bits keeping the low 32; a shift count is
// taken modulo 32 as 32-bit hardware does, and x % -1 is 0.

int ir_combine_add(float *dest, const float *src, int32_t n);
int ir_combine_subtract(float *dest, const float *src, int32_t n);
int ir_combine_multiply(float *dest, const float *src, int32_t n);
int ir_combine_divide(float *dest, const float *src, int32_t n);      // fill where src is 0
int ir_combine_power(float *dest, const float *src, int32_t n);       // fill where pow fails
int ir_combine_unassigned(float *dest, const float *src, int32_t n);  // fill everywhere

// ---------------------------------------------------------------------------------------------
// Functions applied after an operator (ex_functions.cpp).
// ---------------------------------------------------------------------------------------------

// Applies function `code` (1 to 30) to values[0 .. n-1] in place; other codes change nothing.
// Codes 14 and 15 use zd's accumulation time, 18 and 20 its azimuths (a value without an
// azimuth becomes the fill value). Undefined results give the fill value, never NaN.
void ir_zox_ex_func(int32_t code, float *values, int32_t n, const ZOX_DATA *zd);

// ---------------------------------------------------------------------------------------------
// Operator codes and the conversion buffers (unit_conversion.cpp).
// ---------------------------------------------------------------------------------------------

// What one operator code asks for.
struct OperCode {
  enum Kind : uint8_t {
    TABLE,            // 0-999, 1000-1999, 3000-9999: apply a table into `buffer`
    COMBINE_INTER,    // 2001-2999: combine buffer 1 into the permanent buffer
    COMBINE_BUFFERS,  // 10001-99999 (FTXXO): buffer `to` (op)= buffer `from`
    INVALID           // 2000, 10000 and codes outside every range
  } kind;
  uint8_t buffer;    // TABLE: destination buffer, 0 = the permanent buffer
  uint8_t from;      // COMBINE_BUFFERS: F
  uint8_t to;        // COMBINE_BUFFERS: T, 0 = the permanent buffer
  uint8_t slot;      // ZOX_OPER slot (TABLE) or COMBINE_OPER slot
  uint8_t function;  // ir_zox_ex_func code applied afterwards, 0 none
};
OperCode ir_decode_oper(int32_t code);

// Checks an entry list against the current source: returns 1 or the first CONVERT_ status, and
// sets *uses_buffers when a code reads or writes a conversion buffer.
int ir_check_oper_codes(uint8_t num_tbls, const int8_t *tbls, const int32_t *opers,
                        bool *uses_buffers);

// The nine conversion buffers live in ir_tmp_space, buffer b (1 to 9) at float
// (b - 1) * ir_buf_len. Sizes them for `values` floats each (at least swp_len) and presets them
// to ZOLK_BUFFER_PRESET; returns 1 or CONVERT_NO_BUFFER_SPACE.
int ir_prepare_buffers(int32_t values);
extern int32_t ir_buf_len;
float *ir_buffer(int b);

// ---------------------------------------------------------------------------------------------
// The table-driven conversions (sensor_conversion.cpp, calibration_conversion.cpp,
// mode_conversion.cpp), on the current source. out holds the values of the kind.
// ---------------------------------------------------------------------------------------------
void ir_convert_sensor_data(int16_t sensor, uint8_t num_tbls, const int8_t *tbls,
                            const int32_t *opers, float *out, uint8_t fill_flag, int32_t fill,
                            ZOX_DATA *zd);
void ir_convert_sweep_data(int16_t sensor, uint8_t num_tbls, const int8_t *tbls,
                           const int32_t *opers, float *out, ZOX_DATA *zd);
int ir_convert_cal_data(int16_t sensor, uint8_t cal_set, uint8_t num_tbls, const int8_t *tbls,
                        const int32_t *opers, float *out, uint8_t fill_flag, int32_t fill,
                        ZOX_DATA *zd);
int ir_convert_mode_data(int16_t mode, uint8_t num_tbls, const int8_t *tbls, const int32_t *opers,
                         float *out, ZOX_DATA *zd);
