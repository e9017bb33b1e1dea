// The engine's row records. The engine keeps no state of its own between its steps: each output
// row kind of each data item has one row record (tab_data), and the rows of a source live in one
// array hung on the source's reader record (EX_INFO: tab_data_alloc, tab_data_list,
// tab_data_count). MODE DATA rows live on the mode companion's record (the source's instance
// whose version is the main record's mode_version; none when mode_version equals version), all
// other rows on the main source's.
//
// Memory: a row array is one malloc'ed block that grows one row at a time (tab_data_append);
// each row owns its value buffer (last_values, malloc'ed; values points into it) and the blocks
// of its two unit conversions (Z2P_set_units_structure). ZOLKtoPDSdata::free_process_memory
// frees all of it and then the reader's records; the reader itself never frees a row.
//
// The reader's fine search (file_pos) writes a sensor-set index into tab_data_count, so a
// caller of file_pos saves and restores the count around it. The number of rows an array
// really holds is kept apart in its first row (allocated_rows), and everything here walks only
// the rows that exist, whatever tab_data_count says.
#pragma once

#include <cstdint>

#include "desc/kebo/kebo_codes.h"

class Dsrc_Data;
class ZOLKtoPDSdata;
struct EX_INFO;
struct ZOX_DATA;

// The unit conversion of a row's values, as convert_to_units takes it: count table
// applications, table tables[i] applied with operator operators[i]. Both arrays live in one
// allocation, block: count operators followed by count table numbers (count x 5 bytes). All
// null and count 0 when the unit applies no table.
struct conv_unit_info {
  int32_t *operators;
  int8_t *tables;
  uint8_t count;
  void *block;
};

// Output row kinds: the KeboDataType of a row, which is also its data type id in the table.
// Data quality (KDT_DATA_QUAL, 5) is the last column of SENSOR rows, never a row of its own.
enum OutputRowKind {
  ROW_SENSOR = KDT_SENSOR,
  ROW_SCAN = KDT_SWEEP,
  ROW_CALIBRATION = KDT_CAL,
  ROW_MODE_DATA = KDT_MODE,
  ROW_PITCH_ANGLE = KDT_PITCH_ANGLE,
  ROW_START_AZ = KDT_START_AZ,
  ROW_STOP_AZ = KDT_STOP_AZ,
};

// Room of a row's name and unit texts (characters, without the terminator) and of its short
// name.
enum { TAB_NAME_LENGTH = 50, TAB_SHORT_NAME_LENGTH = 5 };

// One output row kind of one data item.
struct tab_data {
  conv_unit_info data_conv;  // unit conversion of the row's values
  conv_unit_info qual_conv;  // unit conversion of the quality value (SENSOR rows with one)
  Dsrc_Data *dsrc;           // the row's data item (not owned)
  float *values;             // value buffer of the current pass (the block of last_values)
  float quality;             // quality value of the current record; ZOLK_FILL_VALUE at first
  int32_t end_sec;           // the job's stop time: seconds of day and nanoseconds
  int32_t end_nsec;
  uint16_t samples_first;  // first row only: values of the first record (set on the first pass)
  uint16_t samples;        // values of the row in the current pass
  int16_t end_year;        // the job's stop time: year and day of year
  int16_t end_day;
  // The row's KEBO number: the item's KEBO sensor (SENSOR, SCAN), the calibration set
  // (CALIBRATION), the mode (MODE DATA), 0 (PITCH ANGLE, START AZ, STOP AZ).
  int16_t number;
  int16_t mube_number;  // MUBE number of the calibration set or mode; else mube_sensor
  int16_t mube_sensor;  // MUBE sensor number of the item's KEBO sensor
  int16_t read_status;  // status of the pass's last read_drec
  int8_t data_type;     // the row's OutputRowKind; negated until its unit conversion is set up
  char name[TAB_NAME_LENGTH + 1];
  char unit[TAB_NAME_LENGTH + 1];
  char short_name[TAB_SHORT_NAME_LENGTH + 1];
  uint8_t quality_column;  // SENSOR rows: the source's rows carry a quality column
  uint8_t last_item;       // the row belongs to the last item of the list
  uint8_t set_advanced;    // first row only: the last pass moved to a new sensor set
  int32_t mode_rows;       // MODE DATA rows: rows written for this row so far
  ZOX_DATA *zox;           // the reader record the row reads from (not owned)
  float *last_values;      // owner of the value buffer
  int32_t allocated_rows;  // first row only: rows the array holds
  int32_t value_capacity;  // values the buffer holds (samples never exceeds it when written)
};

// Appends one row to ex's array behind the rows it holds (growing it by one row; tab_data_alloc
// and tab_data_list take the new address) and sets tab_data_count and the first row's
// allocated_rows to the new number of rows. The new row is all
// zero, null and empty but for quality, which holds ZOLK_FILL_VALUE; its caller fills it.
// Answers the row, or null when memory ran out (the array is then unchanged): the first row
// of an array is Z2P_NO_ROW_MEMORY, a later one Z2P_NO_ROW_EXPANSION.
tab_data *tab_data_append(EX_INFO *ex);

// The rows ex's array really holds: tab_data_count, but never more than were appended and 0
// without an array.
int32_t tab_data_rows(const EX_INFO *ex);

// The label of a row kind in the table ("SENSOR", "SCAN", "CALIBRATION", "MODE DATA",
// "PITCH ANGLE", "START AZ", "STOP AZ"); null for another kind.
const char *Z2P_row_kind_label(int kind);

// Sets up conv for count table applications: tables[i] with operators[i]. Clears it first;
// count 0 answers 1 with nothing allocated. Answers 1, or Z2P_NO_CONVERSION_MEMORY (-487)
// when the block cannot be allocated (conv stays clear).
int Z2P_set_units_structure(conv_unit_info *conv, uint8_t count, const char *tables,
                            const int32_t *operators);
// Frees conv's block and clears all its fields.
void Z2P_free_units_structure(conv_unit_info *conv);

// Makes the job's main source current (the source block's data key and extension, the job's
// version) and answers its record; null when the reader has none.
EX_INFO *Z2P_main_source(ZOLKtoPDSdata *job);
// Makes the mode companion of the job's main source current and answers its record; null when
// the main source has none (its mode_version equals its version) or the reader has no record of
// it; the main source is then current when it exists.
EX_INFO *Z2P_mode_companion(ZOLKtoPDSdata *job);

// Sizes the reader record of every row of the main source and then of its mode companion for
// the current header (ir_check_zox_data_memory); a status other than 1 ends the conversion
// through processErrorCode(status, 1), and a main source that cannot be found with
// CHECK_MEMORY_NEVER_OPENED. The main source is current at the end.
void Z2P_check_memory(ZOLKtoPDSdata *job);

// The number of table rows of a product of passes passes: passes x the main source's rows,
// plus, with a mode companion, its rows x the mode_rows of its first row. 0 when the main
// source cannot be found; the main source is current at the end when it can.
long Z2P_ZOLK_count_data_rows(ZOLKtoPDSdata *job, int passes);
