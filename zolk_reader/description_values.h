// The reading of a source's MUBE description into its EX_INFO record: the sizing and changeable
// values, the per-sensor constants, the conversion tables and the mode records, with the one rule
// by which each routine turns the description reader's statuses into codes of its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "zolk_reader/zolk_internal.h"

// ---------------------------------------------------------------------------------------------
// Status codes of the description routines (texts in the status table).
// ---------------------------------------------------------------------------------------------
enum description_status_code : int {
  ONCE_NO_CAL_BLOCK = -17,     // calibration use and count values
  CONSTANTS_NO_MEMORY = -63,   // the constant blocks, or no sensors
  CONSTANTS_NO_SCRATCH = -64,  // the scale values of the constants
  ONCE_NO_DATA_RECORD = -88,   // data_len short of the fixed words or beyond the data file, or
                               // the data record buffer
  ONCE_NO_D_TYPE = -89,        // sen_d_type, or no sensors
  ONCE_NO_TBL_VAR = -90,
  ONCE_NO_CAL_TARGET = -91,
  ONCE_NO_CAL_WORD_LEN = -92,
  ONCE_NO_TDW_LEN = -93,
  ONCE_NO_TBL_TYPE = -94,
  ONCE_NO_SEN_STATUS = -95,
  ONCE_NO_TBL_EXPAND = -96,
  NEW_TBL_NO_SCRATCH = -117,  // the scale values of a table read as stored
  READ_IN_NO_SCRATCH = -125,  // the values and scales of a format-0 table
  CREATE_NO_SCRATCH = -131,   // the coefficients of an expanded table
  MODE_NO_RECORDS = -230,
  MODE_NO_TABLE_INFO = -231,
  MODE_FORMAT_0_TYPE_2 = -237,     // format 0 refused for a mode table of type 2
  MODE_FORMAT_0_PROCESSED = -238,  // format 0 refused for type 0 over processed mode values
  MODE_NO_VALUES = -239,
  ONCE_TABLE_ORDER = -240,  // text and mode tables must follow the ordinary ones
  ONCE_NO_CAL_SCOPE = -349,
  ONCE_BAD_HEADER_FORMAT = -351,
  ONCE_BAD_RANK = -352,
  ONCE_BAD_RANK_LENGTH = -353,
  UPDATE_TENSOR_PITCH = -366,
  UPDATE_TENSOR_NO_FILL = -367,
  ONCE_TENSOR_TABLES = -375,
  ONCE_TENSOR_CAL_SETS = -376,
  ONCE_TENSOR_MAX_NSS = -377,
  ONCE_TENSOR_SMP_ID = -378,
  ONCE_TENSOR_DA_METHOD = -379,
  ONCE_TENSOR_SWP_LEN = -380,
  ONCE_TENSOR_SEN_MODE = -381,
  ONCE_NO_SPIN_TIME_OFF = -393,
  NEW_TBL_BAD_OFFSET = -423,  // no offset, or a window outside the table's values
  UPDATE_TENSOR_SPIN = -424,
  ONCE_NO_CAL_D_TYPE = -441,
  UPDATE_TENSOR_POTENTIAL = -445,
};

// ---------------------------------------------------------------------------------------------
// Status mapping. Every routine that queries the description turns the description reader's
// five statuses into codes of its own: not found (-811) gives the routine's base B, too many
// elements (-805) B-1, table number too large (-807) B-2, constant number too large (-808) B-3,
// field not defined (-806) B-4. Every other status passes unchanged (1200 and the catalogue's
// codes included).
// ---------------------------------------------------------------------------------------------
enum mube_rval_base : int {
  IR_ONCE_RVAL = -83,               // ir_read_zox_once
  IR_UPDATE_RVAL = -73,             // ir_read_zox_update
  IR_GET_CONST_RVAL = -137,         // ir_get_constants
  IR_GET_NEW_RVAL = -112,           // ir_get_new_tbl
  IR_MODE_TBL_SIZE_RVAL = -97,      // ir_mode_tbl_size
  IR_GET_MODE_TBL_RVAL = -232,      // ir_get_mode_tbl
  IR_READ_IN_RVAL = -126,           // ir_read_in_tbl
  IR_CREATE_RVAL = -132,            // ir_create_tbl
  IR_ALLOC_EXP_ONCE_RVAL = -102,    // ir_alloc_exp_once (time offsets)
  IR_SENSOR_COMBO_RVAL = -25,       // ir_sensor_combo
  IR_GET_SENSOR_TABLES_RVAL = -78,  // ir_get_sensor_tables
  IR_GET_TBL_INFO_RVAL = -68,       // ir_get_tbl_info
  IR_GET_CRIT_RVAL = -107,          // ir_get_critical_info
};

// The routine's code for a description reader's status.
int ir_mube_rval(int status, mube_rval_base base);

// ---------------------------------------------------------------------------------------------
// Description queries.
// ---------------------------------------------------------------------------------------------

// The range a description is read for: the requested begin (or, after a change of description,
// the new begin) and the requested end.
struct desc_times {
  request_time begin;
  request_time end;
};
desc_times ir_desc_times(int16_t byear, int16_t bday, int32_t bsec, int32_t bns, int16_t eyear,
                         int16_t eday, int32_t esec, int32_t ens);

// One field of the current source's description (ReadMUBE with the source's data key): count
// elements from start (1 for a single value). Returns the description reader's status.
int ir_read_mube(const desc_times &times, void *out, int field, int16_t index, int32_t start,
                 int16_t count);

// A list of n elements of `width` bytes from start, read in as many windows as the reader's
// 16-bit count needs; n of 0 or less reads nothing and answers 1.
int ir_read_mube_list(const desc_times &times, void *out, size_t width, int field, int16_t index,
                      int32_t start, int32_t n);

// Reads fields for one routine, answering the routine's codes for the description reader's
// statuses (ir_mube_rval).
class desc_reader {
 public:
  desc_reader(const desc_times &times, mube_rval_base base) : times_(times), base_(base) {}

  // One value of the field into out.
  int value(int field, void *out, int16_t index = 0, int32_t start = 0) const {
    return ir_mube_rval(ir_read_mube(times_, out, field, index, start, 1), base_);
  }
  // n elements of `width` bytes from start.
  int list(int field, void *out, size_t width, int16_t index, int32_t start, int32_t n) const {
    return ir_mube_rval(ir_read_mube_list(times_, out, width, field, index, start, n), base_);
  }
  const desc_times &times() const { return times_; }

 private:
  const desc_times &times_;
  mube_rval_base base_;
};

// A zeroed array of n elements from the reader's allocator (at least one byte, so that an empty
// array is told from a failed allocation); null when memory fails.
template <typename T>
T *ir_zeroed_array(size_t n) {
  return static_cast<T *>(ir_calloc(std::max<size_t>(n, 1), sizeof(T)));
}

// Replaces array by a zeroed one of n elements, or by null when n is 0; false when memory fails
// (the array is then null).
template <typename T>
bool ir_replace_array(T *&array, size_t n) {
  std::free(array);
  array = nullptr;
  if (n == 0) return true;
  array = ir_zeroed_array<T>(n);
  return array != nullptr;
}

// The scratch space holds at least `bytes` bytes after a 1; 0 when it cannot grow (it keeps its
// contents and size then).
int ir_grow_tmp_space(size_t bytes);

// Table kinds of the description (tbl_type, tbl_var).
enum : uint8_t { TBL_TYPE_PLAIN = 0, TBL_TYPE_TEXT = 1, TBL_TYPE_PER_STEP = 2 };
enum : int8_t {
  TBL_VAR_RAW = 0,
  TBL_VAR_PROCESSED = 1,
  TBL_VAR_SWEEP_STEP = 2,
  TBL_VAR_POTENTIAL = 3,
  TBL_VAR_RAW_MODE = 4,
  TBL_VAR_PROCESSED_MODE = 5,
};

// Table t's variable with its sign (-j: calibration set j-1).
int8_t ir_table_var(const EX_INFO *ex, int t);
// A table over the data (not text, not over mode values): one of the first tables.
bool ir_ordinary_table(const EX_INFO *ex, int t);
// A table over raw or processed mode values that is not text.
bool ir_mode_table(const EX_INFO *ex, int t);

// ---------------------------------------------------------------------------------------------
// The description values of the current source (ginfo.cur_ex).
// ---------------------------------------------------------------------------------------------

// Reads the sizing values and makes the per-sensor, per-table and per-calibration-set arrays
// (replacing those of an earlier read), checks a tensor-format description, then reads the
// changeable values (ir_read_zox_update). Drops the sensor combinations and mode records first,
// since their sizes follow these values. Returns 1, 1200 (the description is not on line), a
// catalogue code or a reader code. A record length (data_len) shorter than the record's fixed
// words is refused with ONCE_NO_DATA_RECORD, and so is one larger than the playback data file
// that is open, before anything is allocated for it, unless the file holds a terminating piece
// alone (refused_fixed_words_bytes, refused_data_file_bytes and data_buf_len say which).
int ir_read_zox_once(int16_t byear, int16_t bday, int32_t bsec, int32_t bns, int16_t eyear,
                     int16_t eday, int32_t esec, int32_t ens);

// Reads the values that may change from one description file to the next: the span's end, the
// fill value, the companion sources wanted, the sensor statuses, each table's type, variable
// and expand flag (an expand flag on a table over processed, potential or processed mode values
// is cleared with a printed notice), the table order, the unit codes and the constants.
// Returns 1 or a code.
int ir_read_zox_update(int16_t byear, int16_t bday, int32_t bsec, int32_t bns, int16_t eyear,
                       int16_t eday, int32_t esec, int32_t ens);

// Makes the per-sensor constant blocks (4, or 6 when phi_method is 1) and fills them from the
// description's constants of ids 2 to 5 (and 9, 10), each value scaled by 10^scale. Returns 1
// or a code.
int ir_get_constants(const desc_times &times);

// ---------------------------------------------------------------------------------------------
// Tables.
// ---------------------------------------------------------------------------------------------

// One table to read for one sensor (or mode row) into count floats at dest.
struct table_request {
  int16_t row;     // sensor, or mode row
  uint8_t table;   // description table number
  uint8_t expand;  // 1: the values are computed from the table's polynomial
  int8_t format;   // the table's format for the row
  float *dest;
  int32_t count;
  int32_t offset;  // first value in the description's table; -1: the description says
};

// Fills dest with one table's values, by format and expansion: format 0 reads the values
// (ir_read_in_tbl); a positive format with expand computes count values from its coefficients
// (ir_create_tbl); a positive format without expand stores the values as read, scaled when the
// table has scales (a table without scales keeps the 32-bit words as they stand); a negative
// format reads nothing. A window outside the table's values answers NEW_TBL_BAD_OFFSET.
// Returns 1 or a code.
int ir_get_new_tbl(const table_request &request, const desc_times &times);

// A format-0 table: count values converted to floats and scaled. Returns 1 or a code.
int ir_read_in_tbl(const table_request &request, const desc_times &times);

// An expanded table: the format's coefficients, scaled, evaluated at x = 0 .. count-1 (for a
// table over the raw values of a signed sensor at -count/2 .. count/2-1). Returns 1 or a code.
int ir_create_tbl(const table_request &request, const desc_times &times);

// ---------------------------------------------------------------------------------------------
// Mode records (one per status row, with the row's mode tables).
// ---------------------------------------------------------------------------------------------

// Drops the mode records and makes them again for every status row. Returns 1 or a code.
int ir_get_mode_info(int16_t byear, int16_t bday, int32_t bsec, int32_t bns, int16_t eyear,
                     int16_t eday, int32_t esec, int32_t ens);

// Reads the mode tables of one row into its (zeroed) record. Returns 1 or a code.
int ir_get_mode_tbl(int16_t row, const desc_times &times);

// The number of values of each mode table of the row, into its record's counts, and their sum.
// Returns 1 or a code.
int ir_mode_tbl_size(int16_t row, int64_t *size, const desc_times &times);
