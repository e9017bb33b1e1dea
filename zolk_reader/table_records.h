// The in-memory form of a source's conversion tables: one record per sensor combination (the
// ordinary tables as they apply to the combination's sensors) and one per mode row (the tables
// over the mode values). Table reading fills them; unit conversion reads them.
#pragma once

#include <cstdint>

struct CRITICAL_INFO;  // a table whose read position follows an instrument status byte

// The ordinary tables (description tables 0 .. n_tbls-1) of one sensor combination. The
// per-table arrays have n_tbls entries.
struct SENSOR_COMBO {
  float *values;       // every table's values, table after table
  float **tbl_ptr;     // per table: its values; null when it has none (negative format)
  int32_t *tbl_count;  // per table: number of values; 0 when it does not apply here
  // Per table: the index of its first value relative to tbl_ptr, so a look-up may use indexes
  // tbl_lowest .. tbl_lowest + tbl_count - 1. It is -(count / 2) when tbl_ptr addresses the
  // middle entry of an expanded table over signed raw values, else 0.
  int32_t *tbl_lowest;
  uint8_t *tbl_expand;  // per table: 1 the values are indexed by the source value, 0 they are
                        // polynomial coefficients
  int8_t *tbl_var;      // per table: its tbl_var, what it is applied to (-j: calibration set j-1)
  int32_t *tbl_format;  // per table: its format for the combination's first sensor
  uint8_t n_tbls;       // number of ordinary tables
  uint8_t max_tdw_len;  // largest word length of the combination's sensors
  CRITICAL_INFO *crit;  // one record per table with a critical action
};

// The tables of one mode row. The per-table arrays have n_tbls entries.
struct MODE_INFO {
  float *values;        // every table's values, table after table
  float **tbl_ptr;      // per table: its values; null for a negative format
  int32_t *tbl_count;   // per table: number of values
  uint8_t *tbl_expand;  // per table: 1 indexed by the source value, 0 polynomial coefficients
  uint8_t *tbl_var;     // per table: 4 the raw mode value, 5 the processed mode value
  int32_t *tbl_format;  // per table: its format for this row
  uint8_t *tbl_num;     // per table: the description table number
  uint8_t n_tbls;       // number of mode tables
};
