// The steps the table-driven conversions share: finding a sensor's table, applying one table
// code or one combination code, and the bounds of the arrays a read delivered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zolk_reader/units.h"

// The values of a record array that may be read: the count delivered (0 when negative),
// limited to the capacity.
int32_t ir_delivered(int64_t count, size_t capacity);

// One table as a conversion applies it.
struct TableView {
  const float *values;
  int32_t count;   // values of the whole table
  int32_t lowest;  // lowest look-up index
  uint8_t expand;  // 1 look-up, 0 polynomial
  int8_t var;      // what the table is applied to
  uint8_t type;    // the description's tbl_type
};

// Table t of the sensor's combination on the current source. False when the conversion skips
// it: a table of type 1 or over mode values, a sensor without a combination, a table the
// combination does not hold or that has no values there.
bool ir_sensor_table(int16_t sensor, int8_t t, TableView *view);

// Where a table takes its source values from.
struct TableSource {
  const void *words;  // 32-bit words: raw values, or floats when raw is 0
  int32_t start;      // first word
  int32_t n_words;    // words there are from start
  uint8_t kind;       // source kind of raw words
  uint8_t raw;
  int32_t repeat;  // destination values fed by each word
};

// The values being built as a source: n floats of dest, one word per value.
TableSource ir_float_source(const float *dest, int32_t n);

// Calibration set `set` of the record as a source, from its element `skip` on, each word
// feeding `repeat` values. A set the source does not describe, or a negative skip, gives no
// words.
TableSource ir_cal_source(const ZOX_DATA *zd, int set, int32_t skip, int32_t repeat);

// Number of calibration values the record holds for a set (0 for a set it does not have), and
// the index of the set's first value in cal_data.
int32_t ir_cal_set_count(const ZOX_DATA *zd, int set);
int32_t ir_cal_set_start(const ZOX_DATA *zd, int set);
// The calibration values the record delivered.
int32_t ir_cal_delivered(const ZOX_DATA *zd);

// The source kind and word width of a sensor's raw values on the current source; a sensor the
// description does not have gives kind 255 (decodes to no number) and width 0.
uint8_t ir_sensor_kind(int16_t sensor);
uint8_t ir_sensor_bits(int16_t sensor);

// The buffer a table code or combination writes: the permanent buffer for 0, else buffer b.
float *ir_destination(uint8_t buffer, float *permanent);

// Applies a table code over n values of dest: the operator of its slot, then its function.
void ir_apply_table(const OperCode &op, const TableView &table, const TableSource &source,
                    float *dest, int32_t n, uint8_t sign_bits, const ZOX_DATA *zd);

// Applies a combination code over n values, the permanent buffer standing for buffer 0.
void ir_apply_combination(const OperCode &op, float *permanent, int32_t n, const ZOX_DATA *zd);
