// Internal routines of the reader's header and data files, time keeping, positioning and record
// decoding, shared by their source files and tests. Every routine works on the current record
// (ginfo.cur_ex) unless it says otherwise.
#pragma once

#include "zolk_reader/zolk_internal.h"

enum : int32_t { IR_MS_PER_DAY = 86400000, IR_NS_PER_MS = 1000000 };

// read_drec read a new data or header record during the current call.
extern uint8_t ir_reset_sensors;

// ---------------------------------------------------------------------------------------------
// Time keeping (time_keeping.cpp).
// ---------------------------------------------------------------------------------------------

// Days of a year by the Gregorian rule.
int ir_days_in_year(int year);

// One day back (back set) or forward, across year ends.
void ir_adjust_year_day(int16_t *year, int16_t *day, char back);

// Moves the date by a signed number of days.
void ir_add_days(int16_t *year, int16_t *day, int64_t days);

// Signed number of days from (year1, day1) to (year2, day2).
int64_t ir_days_between(int year1, int day1, int year2, int day2);

// A count of units of 10^unit seconds as milliseconds and nanoseconds; saturates at the
// largest millisecond count rather than overflow.
ms_ns_time ir_instrument_timing(uint32_t value, int8_t unit);

// A point in time normalised to a date, milliseconds of day [0, a day) and nanoseconds within
// the millisecond [0, 10^6); ordered as a whole.
struct ir_instant {
  int16_t year;
  int16_t day;
  int32_t msec;
  int32_t nsec;
};
// The date plus an offset of milliseconds and nanoseconds of any size and sign.
ir_instant ir_normalise_instant(int16_t year, int16_t day, int64_t msec, int64_t nsec);
// The same, without any arithmetic for a time already normalised (inline: the reader makes
// several instants per record read).
inline ir_instant ir_make_instant(int16_t year, int16_t day, int64_t msec, int64_t nsec) {
  if (nsec >= 0 && nsec < IR_NS_PER_MS && msec >= 0 && msec < IR_MS_PER_DAY && day >= 1 &&
      day <= 365)
    return ir_instant{year, day, int32_t(msec), int32_t(nsec)};
  return ir_normalise_instant(year, day, msec, nsec);
}
// A request_time (seconds and nanoseconds of the second) as an instant.
ir_instant ir_request_instant(int16_t year, int16_t day, int32_t sec, int32_t nsec);
// -1, 0 or 1 as a lies before, at or after b.
inline int ir_compare_instants(const ir_instant &a, const ir_instant &b) {
  if (a.year != b.year) return a.year < b.year ? -1 : 1;
  if (a.day != b.day) return a.day < b.day ? -1 : 1;
  if (a.msec != b.msec) return a.msec < b.msec ? -1 : 1;
  if (a.nsec != b.nsec) return a.nsec < b.nsec ? -1 : 1;
  return 0;
}

// Converts the timing words of the current header and derives smp_period, smp_step, sen_step.
void ir_get_time_components();

// Begin and end of the current sample of sensor (smp_begin_off, smp_end_off with their days).
void ir_sample_time(int16_t sensor, char full);

// Begin offset of sample step of sensor relative to the header's day (ms, ns, unnormalised).
void ir_step_begin(int16_t sensor, int32_t step, int64_t *msec, int64_t *nsec);

// Copies the header timing into rec and fills its four times for sensor.
void ir_read_drec_times(ZOX_DATA *rec, int16_t sensor, char full);

// Moves the cursors on after a read; answers 1 when a new sensor set began.
int ir_advance_time_pointers(char full);

// Steps set_off and bit_off over the sensor set just finished.
void ir_reset_sen_set_time();

// Advances after a read (found: the read delivered values), reading the next data record and
// the header of the new sensor set as needed. Answers 1 or the code of those reads.
int ir_read_drec_time_advance(ZOX_DATA *rec, char full, char found);

// ---------------------------------------------------------------------------------------------
// Record views and byte order (record_views.cpp).
// ---------------------------------------------------------------------------------------------

// Container width W of the current description's largest word length.
inline int ir_container_bits(uint8_t max_tdw_len) {
  if (max_tdw_len <= 1) return 1;
  if (max_tdw_len == 2) return 2;
  if (max_tdw_len <= 4) return 4;
  if (max_tdw_len <= 8) return 8;
  if (max_tdw_len <= 16) return 16;
  return 32;
}

// Byte offset of the first sensor set in a data record of the current description.
inline int32_t ir_first_set_offset(const EX_INFO *ex) {
  const int32_t max_nss = ex->max_nss > 0 ? ex->max_nss : 0;
  return 16 + 4 * max_nss + (ex->nano_defined ? 4 : 0);
}

// True when the description's data record length cannot hold the fixed words that every data
// record begins with (all before the first sensor set): no record of it can be read.
inline bool ir_record_shorter_than_fixed_words(const EX_INFO *ex) {
  return ex->ptrs->data_len < ir_first_set_offset(ex);
}

// Sets the views of the header record (header set) and of the data record (data set).
void ir_assign_pointers(char header, char data, ZOX_DATA *rec);

// Converts the current header record (header set; its counts already checked) and the fixed
// words of the data record (data set) from the files' big-endian order to host order.
void ir_network_order(char header, char data);

// Brings the packed words of the data record into host order when they still need it.
void ir_swap_data_array();

// Take the whole header record of length bytes read into hdr_stage, in the plain or the
// tensor format: check its counts against its length and the description and, when valid,
// make it the current header (hdr_buf, counts, host order, views, and for the plain format the
// calibration groups). Answer 1 or a status; the current header stays as it was on failure.
int ir_read_header_format_one(int32_t length);
int ir_read_header_format_two(int32_t length);

// Calibration elements per set (cal_count) and per group for the current header.
void ir_number_of_cal_elements();

// Header offset of the current sensor set (the first one when C is not positive).
int32_t ir_current_header_offset();

// Position of sensor in the current header's sensor list (its first entry), or -1.
int32_t ir_sensor_position(int16_t sensor);

// True when sensor is within the current description's sensors.
inline bool ir_sensor_in_description(int32_t sensor) {
  return sensor >= 0 && sensor < ginfo.cur_ex->n_sensors;
}

// ---------------------------------------------------------------------------------------------
// Reading records (record_io.cpp).
// ---------------------------------------------------------------------------------------------

// 1 when the source reads its real-time files.
bool ir_real_time(const EX_INFO *ex);

// What the data file ex has open holds, measured against one record of its description
// (data_len): a whole record or more; less, but a terminating piece (first header offset -1 or
// -2: the data lost, or continued in the next file, from the file's start); or less and no such
// piece, nothing to read. For the last two *file_bytes is the file's size. A real-time data file
// grows while it is read, and one that cannot be measured is left to its reads: both count as
// holding records.
enum data_file_content { DATA_FILE_RECORDS, DATA_FILE_END_PIECE, DATA_FILE_NOTHING };
data_file_content ir_data_file_content(const EX_INFO *ex, int64_t *file_bytes);

// Reads the header record at the header file's position. Answers 1, 9, 12, 0 (real time: not
// complete yet) or a status.
int ir_read_header();

// Reads the next data record. Answers 1, 3, 6, 9, 12 or a status. The record reads take at
// most data_buf_len bytes: a buffer shorter than a record (a file of a terminating piece alone)
// never holds a whole one, and what is read into it counts as a piece.
int ir_new_data_record(char advancing);

// Gets the header record of the current sensor set. Answers 1, 3, 6, 9, 12 or a status.
int ir_new_header_record(char advancing, ZOX_DATA *rec);

// Reads whole data record `index` for positioning. Answers 1, 0 (real time: nothing there),
// -36, -40, -41 (positioning codes), or 9, 12 for a terminating piece in real time.
int ir_read_record_at(int64_t index);

// ---------------------------------------------------------------------------------------------
// Sizing a caller's record (zox_sizing.cpp).
// ---------------------------------------------------------------------------------------------
int ir_check_dependent_on_header(ZOX_DATA *rec);
int ir_check_cal_size(ZOX_DATA *rec);
int ir_alloc_swp_data(int32_t count, ZOX_DATA *rec);

// ---------------------------------------------------------------------------------------------
// Opening and description changes (source_files.cpp, description_change.cpp).
// ---------------------------------------------------------------------------------------------
int ir_file_setup(uint32_t key, const char *exten, int16_t version, const request_time &begin,
                  const request_time &end);
int ir_playback_data_files();
int ir_realtime_data_files();
// Test use only: the pause between two real-time tries, in microseconds (500,000 normally).
void ir_set_realtime_pause_for_tests(long microseconds);

int ir_alloc_exp_once();
// True when the time lies past the end of the own span of ex's description in force.
bool ir_past_description_span(const EX_INFO *ex, const ir_instant &time);
// True when time lies past the own span of ex's description in force and the catalogue names
// that description for the end of the requested range too: it then holds for every record of
// the range, and later records need not ask the catalogue again.
bool ir_outlived_description_holds(const EX_INFO *ex, const ir_instant &time);
int ir_next_zox_file(int64_t msec, int64_t nsec);
int ir_new_zox_file(int16_t year, int16_t day, int32_t sec, int32_t nsec);

// ---------------------------------------------------------------------------------------------
// Positioning (positioning.cpp).
// ---------------------------------------------------------------------------------------------
int ir_position_playback(ZOX_DATA *rec, const ir_instant &begin);
int ir_position_real_time(int32_t bsec);
int ir_fine_search(ZOX_DATA *rec, const ir_instant &begin);

// ---------------------------------------------------------------------------------------------
// Decoding (record_decoding.cpp, value_extraction.cpp, azimuth.cpp).
// ---------------------------------------------------------------------------------------------
int ir_reset_header(ZOX_DATA *rec, int16_t sensor, char full);
int ir_read_drec_data_values(ZOX_DATA *rec, int16_t sensor, char advance, char full, int32_t p);
// Number of samples a read delivers: M - smp_index, or 1 for one sample of a single-step source.
inline int32_t ir_sample_count(char full) {
  const EX_INFO *ex = ginfo.cur_ex;
  if (ex->header_format == HEADER_TENSOR) return 1;
  if (ex->smp_id == 2 && !full) return 1;
  return ex->ptrs->hdr_n_steps - ex->ptrs->smp_index;
}
int ir_fill_data_array(int32_t p, char full, ZOX_DATA *rec);
void ir_fill_cal_arrays(int32_t p, ZOX_DATA *rec);
int ir_fill_angle_array(char full, int16_t sensor, ZOX_DATA *rec);
// Brings an angle in degrees into [0, 360).
double ir_normalise_angle(double degrees);
