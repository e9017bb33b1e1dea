// The sensor combinations of a source: its wanted sensors grouped by the table offsets and the
// critical status they share, the ordinary tables read once per combination, and the critical
// actions that re-read a table when the instrument status byte that governs it changes.
#pragma once

#include <cstdint>

#include "zolk_reader/description_values.h"
#include "zolk_reader/table_records.h"

// Status codes of the combination routines (texts in the status table).
enum sensor_table_status_code : int {
  COMBO_NO_OFFSETS = -21,    // scratch: offsets and status bytes per table and sensor
  COMBO_NO_INDEXES = -22,    // combo_of
  COMBO_NO_RECORDS = -23,    // the combination records
  COMBO_NO_FLAGS = -24,      // scratch: per-table flags
  COUNT_NO_SENSOR = -30,     // no wanted sensor, or no memory for the grouping
  COUNT_NO_SIGNATURE = -31,  // no memory for the signature being compared
  CRITICAL_NO_OFFSETS = -33,
  CRITICAL_TABLE_NOT_FOUND = -62,  // a critical table that is not an ordinary table
  TBL_INFO_NO_ARRAYS = -66,
  TBL_INFO_NO_VALUES = -67,            // no memory, or more values than a table can index
  TBL_INFO_FORMAT_0_TYPE_2 = -224,     // format 0 refused for type 2 over non-calibration values
  TBL_INFO_FORMAT_0_PROCESSED = -225,  // format 0 refused for type 0 over processed values
  INIT_NO_CRITICAL = -268,
  CRITICAL_STATUS_NOT_IN_HEADER = -383,  // a critical status number beyond the header's bytes
  CRITICAL_STATE_WITHOUT_OFFSET = -386,  // a status value with no offset among the states read
  TBL_SIZE_NO_CAL_SET = -457,            // a table over a calibration set that is not described
};

// A table whose values follow an instrument status byte: per state of the status, where in the
// description's table the values begin.
struct CRITICAL_INFO {
  int32_t *offsets;     // per state: the first value; -1 where the description gives none
  int32_t n_states;     // entries of offsets
  int32_t last_offset;  // offset applied last, -1 none
  int16_t last_status;  // status value seen last, -1 none
  uint8_t status;       // which of the header's status bytes governs the table; NO_STATUS none
  uint8_t table;        // description table number
};
enum : uint8_t { NO_STATUS = 255 };

// Groups the wanted sensors of the current source into combinations and reads each
// combination's ordinary tables and critical actions, replacing the earlier ones. A sensor's
// combination is combo_of[sensor] (-1 when it is not wanted). Returns 1 or a code; after a
// failure the source has no combinations.
int ir_sensor_combo(int16_t byear, int16_t bday, int32_t bsec, int32_t bns, int16_t eyear,
                    int16_t eday, int32_t esec, int32_t ens);

// Re-reads, for every combination, each critical table whose governing status byte in the
// current header record has changed, at the offset of the new state. Works on the current
// source and marks a public call while it does. Returns 1, CRITICAL_TABLE_NOT_FOUND,
// CRITICAL_STATUS_NOT_IN_HEADER, CRITICAL_STATE_WITHOUT_OFFSET or a table reading code.
int ir_check_critical_status(int16_t byear, int16_t bday, int32_t bsec, int32_t bns, int16_t eyear,
                             int16_t eday, int32_t esec, int32_t ens);

// Reads combination c's ordinary tables for its first sensor. Returns 1 or a code.
int ir_get_tbl_info(int16_t sensor, int16_t c, const desc_times &times);

// Sets the number of values of each of combination c's tables (by format, variable and expand
// flag) and answers their sum in *size. Returns 1, TBL_SIZE_NO_CAL_SET or TBL_INFO_NO_VALUES.
int ir_tbl_size(int16_t c, int64_t *size);

// Fills critical record j of combination c for table t: the status that governs the table for
// the sensor and, per state of that status, the table offset. Returns 1 or a code.
int ir_get_critical_info(uint8_t t, int j, int16_t sensor, int16_t c, const desc_times &times);
