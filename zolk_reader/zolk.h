// The ZOLK data reader's public interface: its time forms, the records of an open source
// (EX_INFO with its PTR_REC) and of one sensor read (ZOX_DATA), the reader's process-wide state,
// its status codes and the calls the conversion engine makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// ---------------------------------------------------------------------------------------------
// Status codes. Every public call returns 1 for success, a positive condition or a negative
// error code; zolk_error_message_str gives the text of an error code.
// ---------------------------------------------------------------------------------------------
enum reader_status_code : int {
  ZOLK_SUCCESS = 1,
  ZOLK_SENSOR_NOT_IN_SET = 2,  // the sensor is not in the current sensor set
  ZOLK_NO_DATA_YET = 3,        // real time: the next record is not there yet
  ZOLK_NO_MORE_DATA_YET = 6,   // real time: as 3, met while advancing after values were delivered
  ZOLK_LOS = 9,                // loss of signal
  ZOLK_NEXT_FILE = 12,         // the data continue in the next file
  ZOLK_NOT_ON_LINE = 1200,     // the catalogue's "files must be promoted first", passed through

  LOCATE_EX_NOT_FOUND = -3,        // no record for the triple and no create asked
  LOCATE_EX_NO_MEMORY = -4,        // the first record could not be allocated
  LOCATE_EX_NO_PTR_REC = -5,       // the new record's PTR_REC could not be allocated
  LOCATE_EX_NO_EXPANSION = -6,     // the registry could not grow
  CREATE_ZOX_NO_MEMORY = -272,     // no memory for a ZOX_DATA record
  CREATE_ZOX_NO_LIST = -273,       // no memory for the list of ZOX_DATA records
  CREATE_ZOX_NO_EXPANSION = -274,  // the list of ZOX_DATA records could not grow

  // convert_to_units
  CONVERT_NEVER_OPENED = -65,       // the source has no record
  CONVERT_BAD_DATA_TYPE = -291,     // data type above 9
  CONVERT_BAD_TABLE = -229,         // table number outside the description's tables
  CONVERT_NO_OPERATION = -226,      // code 2000, an FTXX0 code, or a code outside every range
  CONVERT_NO_INTERMEDIATE = -227,   // 2001-2999 without any 1000-1999
  CONVERT_NO_BUFFER_SPACE = -228,   // the conversion buffers cannot be sized
  CONVERT_NO_ADVANCED = -442,       // a buffer combination reads a buffer nothing writes
  CONVERT_RESERVED_BUFFER = -443,   // a buffer combination names buffer 2
  CONVERT_SAME_BUFFERS = -444,      // a buffer combination names one buffer twice
  CONVERT_CAL_NO_MEMORY = -47,      // no samples, or no memory for the calibration work array
  CONVERT_CAL_DIMENSION = -118,     // a calibration table over data of another dimension
  CONVERT_MODE_BAD_NUMBER = -241,   // mode number outside the record's status bytes
  CONVERT_MODE_NO_TABLE = -242,     // the table is not among the mode's tables
  CONVERT_MODE_BAD_VARIABLE = -32,  // a mode table not over raw or processed mode data

  PITCH_STATUS_NEVER_OPENED = -207,  // pitch_angle_source_status on a source never opened
};

// ---------------------------------------------------------------------------------------------
// Values the reader writes in place of a number.
// ---------------------------------------------------------------------------------------------
// A missing value. Callers treat every value below -3e38 or above +3e38 as missing, which
// covers the two constants below as well.
constexpr float ZOLK_FILL_VALUE = -3.4e38f;
// The preset of the conversion buffers.
constexpr float ZOLK_BUFFER_PRESET = 3.4e38f;
// The instrument float formats' two special codes decode to +/- this value.
constexpr float ZOLK_FLOAT_SPECIAL = 3.402823e38f;

// ---------------------------------------------------------------------------------------------
// Time forms.
// ---------------------------------------------------------------------------------------------

// A time passed to or returned by the public calls. Seconds -1 or -2 in a begin time select
// real-time mode (-1: first record of the real-time file, -2: its last).
struct request_time {
  int16_t year;
  int16_t day;   // day of year
  int32_t sec;   // seconds of day
  int32_t nsec;  // nanoseconds within the second
};

// A time as the ZOLK files and ZOX_DATA hold it.
struct record_time {
  int16_t year;
  int16_t day;   // day of year
  int32_t msec;  // milliseconds of day
  int32_t nsec;  // nanoseconds within the millisecond
};

// A time span or offset: milliseconds and nanoseconds within the millisecond.
struct ms_ns_time {
  int32_t msec;
  int32_t nsec;
};

// ---------------------------------------------------------------------------------------------
// Records owned by other parts of the reader and by the engine; EX_INFO holds them by pointer.
// ---------------------------------------------------------------------------------------------
struct SENSOR_COMBO;    // one sensor combination with its tables and critical actions
struct MODE_INFO;       // one mode (status) record with its tables
struct PITCH_INFO;      // the pitch-angle companion source
struct SPIN_SRC_INFO;   // the start-of-spin companion source
struct POTENTIAL_INFO;  // the spacecraft-potential companion source
struct tab_data;        // the engine's row record; the engine defines it as a struct

enum { ZOLK_PATH_LEN = 4096, ZOLK_MAX_RANK = 10 };

// View of the variable part of a plain-format header record: the sweep steps.
struct HDR_FORMAT_ONE {
  uint16_t *n_steps;  // M, the number of sweep steps
  int16_t *steps;     // the M sweep steps (one when smp_id is 2)
};

// View of the variable part of a tensor-format header record.
struct HDR_FORMAT_TWO {
  int16_t *rank;         // R
  uint32_t *n_elements;  // E
  int32_t *indices;      // E x R rank indices
};

// The parsed view of the current header record and data record of one source, and the cursors
// that walk the data record. The views point into EX_INFO's hdr_buf and data_buf.
struct PTR_REC {
  int32_t data_len;  // bytes of one data record
  int32_t hdr_len;   // length of the header record in hdr_buf; -1 until one has been read

  // Fixed fields of the header record.
  int16_t *year;
  int16_t *day;
  int8_t *time_units;       // unit exponent of the accumulation time
  uint8_t *n_status_bytes;  // S
  uint32_t *accum_time;
  uint32_t *lat_time;
  uint32_t *swp_reset_time;
  uint32_t *sen_reset_time;
  uint16_t *n_sensors;  // N
  // Variable fields of the header record.
  int16_t *sensor_list;   // N sensor numbers
  uint8_t *qualities;     // N data quality bytes
  uint8_t *status_bytes;  // S status (mode) bytes

  // Fixed fields of the data record.
  uint32_t *rec_time;  // milliseconds of the header's day
  uint32_t *spin_period;
  uint32_t *spin_start;
  int32_t *hdr_offsets;  // max_nss header-record offsets
  int32_t *n_sets;       // sensor-set count C
  int32_t *nsec;         // nanoseconds word, null unless nano_defined
  uint8_t *packed;       // start of the packed sensor sets

  // Counts of the current header record, checked against its length and the description when
  // it was read; every index into the header or the sensor sets is bounded by these.
  int32_t hdr_n_sensors;    // N
  int32_t hdr_n_steps;      // M (for a tensor header, the element count E)
  int32_t hdr_n_step_vals;  // sweep steps present: M, or 1 when smp_id is 2
  int32_t hdr_n_status;     // S
  int32_t set_count;        // sensor sets of the current data record: |C|, at least 1

  // Calibration groups of the current header: bit position of each group from the start of a
  // sensor set (-1: no elements), and the elements per group.
  int64_t cal_bit_pos[4];
  int32_t cal_elements[4];
  int64_t set_bits;  // bits of one sensor set: (N x M + calibration elements) x W

  uint8_t hdr_pending;   // a new header record was read while this data record is current
  uint8_t set_advanced;  // the last advance moved to a new sensor set (the engine reads it)
  int32_t hdr_off;       // file offset of the header record in hdr_buf; -1 none
  int32_t set_index;     // current sensor set in the data record; -1 on creation
  int32_t smp_index;     // current sample (sweep step) within the sweep
  int32_t sen_index;     // position of the current sensor in the header's sensor list
  uint8_t advancing;     // set while read_drec advances
  uint8_t swap_pending;  // the packed words of the data record still need host order

  uint8_t *hdr_stage;     // a header record being read, moved into hdr_buf once whole and valid
  int32_t hdr_stage_cap;  // bytes allocated in hdr_stage
  int32_t hdr_cap;        // bytes allocated in hdr_buf

  HDR_FORMAT_ONE *hdr_fmt_one;  // allocated view of a plain-format header
  HDR_FORMAT_TWO *hdr_fmt_two;  // allocated view of a tensor-format header

  // Where each sensor stands in the current header's sensor list, so that a read finds its
  // sensor without a search: for the sensor numbers 0 to sensor_pos_len - 1 (at most the
  // description's sensors), the first position of the number in the list, or -1. Made whenever
  // a header record becomes current; other sensors, and all when there was no memory for the
  // table, are searched for in the list.
  int32_t *sensor_pos;
  int32_t sensor_pos_len;
  int32_t sensor_pos_cap;
};

// EX_INFO::header_format: the layout of the source's header records.
enum header_format_code : uint8_t {
  HEADER_PLAIN = 1,   // sweep steps per sensor
  HEADER_TENSOR = 2,  // tensor elements with their rank indices
  HEADER_UNSET = 255  // the description has not been read
};

// EX_INFO::max_tdw_len before the source's description has been read (or after a read that
// failed part-way).
enum : uint8_t { DESCRIPTION_UNREAD = 255 };

// The times the last read of a source computed (ir_read_drec_times) and the inputs they were
// computed from, the header record and the description standing for their values by
// layout_serial and the header's timing by timing_stamp: a read whose inputs are the same, as
// the reads of the other sensors of a sensor set mostly are, takes them as they are.
struct READ_TIMES {
  uint8_t valid;
  // The inputs.
  uint64_t layout_serial;
  uint32_t timing_stamp;
  uint32_t rec_time;
  int32_t rec_nsec;
  int32_t smp_index;
  int32_t sen_index;
  ms_ns_time set_off;
  int32_t sensor_offset;
  uint8_t full;
  // The sample's begin was found within the description's span (ir_next_zox_file).
  uint8_t within_span;
  // The times.
  ms_ns_time smp_begin_off;
  ms_ns_time smp_end_off;
  int32_t smp_begin_days;
  int32_t smp_end_days;
  record_time smp_begin;
  record_time smp_end;
  record_time set_begin;
  record_time set_end;
};

// The record of one open source instance, found by its triple (data key, extension, version).
// Records stay where they are until free_experiment_info, but callers keep the triple and
// locate the record again (ir_locate_ex) rather than keep a pointer to it. Arrays are owned by
// the record and null when absent.
struct EX_INFO {
  uint8_t *hdr_buf;          // the current header record
  uint8_t *data_buf;         // the current data record, data_buf_len bytes
  int16_t *cal_block;        // storage of cal_use and cal_count
  PTR_REC *ptrs;             // allocated with the record
  SENSOR_COMBO *combos;      // n_combos sensor combinations
  MODE_INFO *modes;          // n_status mode records
  tab_data *tab_data_alloc;  // the engine's row array as allocated; the reader only clears it
  int32_t *sen_time_off;     // per sensor: time offset, ms
  int16_t *combo_of;         // per sensor: its combination, -1 when not wanted
  float *consts;             // 4 (6 when phi_method is 1) blocks of n_sensors constants
  PITCH_INFO *pitch_info;    // non-null once the pitch-angle source is set up
  SPIN_SRC_INFO *spin_info;  // non-null once the start-of-spin source is set up
  int32_t *spin_time_off;    // per sensor: spin time offset
  POTENTIAL_INFO *pot_info;  // non-null once the potential source is set up
  tab_data *tab_data_list;   // the engine's row array as used

  int hdr_fd;        // open header file, -1 when closed
  int data_fd;       // open data file, -1 when closed
  ino_t hdr_inode;   // header file last opened in real-time mode
  ino_t data_inode;  // data file last opened in real-time mode
  uint32_t data_key;

  request_time btime;  // begin of the requested range; negative seconds: real time
  request_time etime;  // end of the requested range

  ms_ns_time smp_begin_off;  // begin of the current sample relative to the record's day
  ms_ns_time smp_end_off;    // end of the current sample
  int32_t smp_begin_days;    // whole days the sample's begin lies after the header's day
  int32_t smp_end_days;      // likewise its end
  ms_ns_time set_off;        // offset of the current sensor set from the record time

  int32_t tab_data_count;  // the engine's row count
  int32_t e_msec;          // end of the description's time span, ms of day
  int32_t fill;            // raw value that marks missing data (when fill_flag is 1)
  int32_t bit_off;         // bit position of the current sensor set in the packed data
  // Bytes data_buf holds: data_len, or only the record's fixed words when the playback data
  // file held nothing but a terminating piece at the open (no whole record to read there).
  int32_t data_buf_len;
  // The playback data file's size when the open refused the description's record length as
  // larger than the file, kept for the refusal's message; -1 when the last open refused none.
  int64_t refused_data_file_bytes;
  // The bytes of the record's fixed words when the open refused the description's record length
  // as shorter than they are, kept for the refusal's message; -1 when the last open refused none.
  int32_t refused_fixed_words_bytes;

  // Timing of the current header record, and the steps derived from it.
  ms_ns_time accum_time;
  ms_ns_time lat_time;
  ms_ns_time swp_reset_time;
  ms_ns_time sen_reset_time;
  ms_ns_time smp_step;
  ms_ns_time sen_step;
  ms_ns_time smp_period;
  uint32_t timing_stamp;  // counts the changes of the timing above
  // Names the source's present header record and description: a new value (unique in the
  // process, see ir_new_layout) whenever a header record becomes current, the description is
  // read, or the source is reset or positioned. What the reads work out once for a layout (the
  // times of a sensor set, a caller's record sized and given the header's values) is kept
  // against it.
  uint64_t layout_serial;
  READ_TIMES read_times;

  int16_t e_year;  // end of the description's span; -1: no end
  int16_t e_day;
  int16_t e_usec;
  // The catalogue named the description in force for the open data files although their
  // records lie past its own span, and names it for the end of the range too: those records
  // ask no more.
  uint8_t span_outlived_confirmed;
  int16_t swp_len;          // steps in a sweep
  int16_t *cal_use;         // per calibration set (in cal_block)
  int16_t *cal_count;       // per calibration set: elements in the current header (in cal_block)
  int16_t last_num_sample;  // samples of the sensor read last
  int16_t n_sensors;
  int16_t n_combos;
  int16_t max_packing;
  int16_t max_nss;  // sensor sets per data record

  int16_t version;       // version of this instance
  int16_t mode_version;  // version of the mode-data companion; equal to version when none
  int16_t pitch_version;
  int16_t spin_version;
  int16_t pot_version;

  char hdr_name[ZOLK_PATH_LEN];   // path of the open header file
  char data_name[ZOLK_PATH_LEN];  // path of the open data file
  char exten[3];                  // the extension's first two characters

  uint8_t positioned;  // file_pos leaves a positioned instance alone
  uint8_t first_open;  // 1 until the first set-up made the sensor selection flags
  uint8_t fill_flag;
  uint8_t n_tbls;
  uint8_t n_consts;
  uint8_t max_tdw_len;   // largest word length; DESCRIPTION_UNREAD: description not read yet
  uint8_t *sen_tdw_len;  // per sensor
  uint8_t *sen_status;   // per sensor
  uint8_t n_cal_sets;
  uint8_t *cal_word_len;  // per calibration set
  uint8_t smp_id;
  uint8_t *sen_d_type;  // per sensor
  uint8_t sen_mode;
  uint8_t sen_mode_bits[3];  // s1, s2, s3 derived from sen_mode
  uint8_t *hdr_rec;          // the current header record (start of hdr_buf)
  uint8_t *data_rec;         // the current data record (start of data_buf)
  uint8_t sel_untouched;     // 1 until the first select_sensor
  uint8_t los_flag;          // no more data from this source
  uint8_t *sensor_sel;       // per sensor: 1 when wanted
  int16_t sensor_sel_len;    // entries allocated in sensor_sel
  uint8_t new_data_rec;      // 0 no, 1 yes, 2 yes (met while advancing)
  uint8_t new_hdr_rec;       // as new_data_rec, for the header record
  uint8_t da_method;
  uint8_t *tbl_types;    // per table
  uint8_t *tbl_vars;     // per table
  uint8_t *tbl_expands;  // per table
  uint8_t *cal_target;   // per calibration set
  uint8_t *cal_scope;    // per calibration set
  uint8_t *cal_d_type;   // per calibration set
  uint8_t combo_tbls;    // tables with a critical action
  uint8_t n_status;      // mode records
  uint8_t mode_role;     // 0 plain, 1 has a mode companion, 2 is one, 3 pitch, 4 spin, 5 potential
  uint8_t pitch_wanted;
  uint8_t spin_wanted;
  uint8_t pot_wanted;
  uint8_t phi_method;
  uint8_t nano_defined;
  uint8_t data_lat_units;
  uint8_t swp_reset_units;
  uint8_t sen_reset_units;
  int16_t last_sensor;    // sensor of the last read_drec, -1 none
  uint8_t header_format;  // a header_format_code
  int16_t rank;           // tensor rank, -1 unset
  int32_t rank_lengths[ZOLK_MAX_RANK];
};

// Per-sample work area of the pitch-angle computation of one read.
struct PITCH_SAMPLE {
  float unit_field[3];   // unit vector of the averaged field
  float averages[4][3];  // start azimuth, stop azimuth and the two constants, per component
};
struct PITCH_WORK {
  PITCH_SAMPLE *samples;
  size_t capacity;  // samples allocated
};

// The values of one sensor of one source as the last read delivered them. Created only by
// create_zox_data_structure and freed only by free_experiment_info; callers keep the pointer.
// Capacities count the elements allocated.
struct ZOX_DATA {
  uint32_t data_key;      // source of the last read
  int16_t sensor;         // sensor of the last read
  record_time smp_begin;  // begin and end of the sample
  record_time smp_end;
  record_time set_begin;  // begin and end of the sensor set
  record_time set_end;
  ms_ns_time accum_time;  // timing of the current header
  ms_ns_time lat_time;
  ms_ns_time swp_reset_time;
  ms_ns_time sen_reset_time;
  float *start_az;  // per sample; one block with stop_az as its second half
  float *stop_az;
  float consts[2];      // the sensor's constants of ids 4 and 5
  float *pitch;         // pitch angle per sample
  float *potential;     // spacecraft potential per sample
  int32_t n_hdr_vals;   // entries of hdr_vals
  uint16_t num_sample;  // values of the sensor in this sweep
  int32_t n_cal;        // calibration values: capacity after sizing, delivered after a read
  uint16_t n_angles;
  uint16_t n_pitch;
  uint16_t n_potential;
  uint32_t spin_start;
  uint32_t spin_period;
  uint32_t *cal_data;   // calibration values
  uint32_t *data;       // the sensor's raw values
  int32_t *hdr_vals;    // the header's sweep steps
  uint32_t *hdr_bytes;  // the header's status (mode) bytes
  int32_t quality;      // the sensor's data quality, -1 when not in the record
  size_t cal_data_cap;
  size_t data_cap;
  size_t hdr_vals_cap;
  size_t hdr_bytes_cap;
  size_t angle_cap;  // samples of each half of the start_az block
  size_t pitch_cap;
  size_t potential_cap;
  uint8_t n_hdr_bytes;
  uint8_t hdr_change;     // a new header record was applied at this read
  char exten[3];          // extension of the last read
  uint8_t filled;         // this read filled data values for the sensor
  int16_t version;        // version of the last read
  uint8_t no_angles;      // set by a caller that reads no azimuths: reads leave start_az and
                          // stop_az alone and deliver n_angles 0
  int16_t *cal_counts;    // per calibration set: elements delivered
  size_t cal_counts_cap;  // entries allocated in cal_counts
  PITCH_WORK *pitch_work;
  uint64_t layout_serial;  // the source layout (EX_INFO::layout_serial) the record is sized for
                           // and holds the sweep steps and status bytes of; 0 none
};

// ---------------------------------------------------------------------------------------------
// Companion sources. A source whose description names them reads other sources in step with
// itself: a magnetic-field source for pitch angles, a spacecraft-potential source and a
// start-of-spin source. Each companion is an extra instance of its source with a version of
// its own, and its record hangs on the primary's EX_INFO. The engine finds the pitch-angle
// instance by the triple PITCH_INFO::src.data_key, .exten, .version.
// ---------------------------------------------------------------------------------------------

// One sensor of a companion source whose values are averaged over each primary sample.
struct COMPANION_COMPONENT {
  int16_t sensor;       // the companion's sensor
  ZOX_DATA *record;     // the companion's record for the sensor
  uint8_t need_record;  // a new record must be read before the component is used again
  uint8_t done;         // the current primary sample is complete for this component
};

// What the pitch-angle and potential records share: the companion instance, the primary's
// sample intervals and the state of reading the companion in step with the primary, whose
// values are averaged over each primary sample weighted by how much of it each companion
// record covers. The per-sample arrays hold `capacity` samples.
struct COMPANION_SOURCE {
  uint32_t data_key;           // the companion's data key; 0 none
  char exten[3];               // the companion's extension: the primary's
  int16_t version;             // version of the companion instance
  int16_t status;              // outcome of the last set-up or acquisition: 1 usable
  uint8_t mode_role;           // the companion's mode_role: 3 pitch angle, 5 potential
  request_time requested_end;  // end of the primary's range, for re-opening the companion
  uint8_t num_tbls;            // the tables that turn the companion's raw values into units
  int8_t *tbls;
  int32_t *opers;
  uint8_t record_kept;    // rec_begin and rec_end hold the times of a record read
  record_time rec_begin;  // times of the companion records in use
  record_time rec_end;
  uint8_t times_needed;    // intervals and averages are made afresh at the next read
  uint8_t gap_pending;     // the last read met a loss of signal or a file end after its
                           // values: the companion is re-opened before the next read
  uint8_t all_equal;       // every sample interval begins where sample 0's begins
  int32_t capacity;        // primary samples the per-sample arrays hold
  record_time *smp_begin;  // per primary sample: the interval it is averaged over
  record_time *smp_end;
  uint8_t n_components;  // 3 for the field, 1 for the potential
  COMPANION_COMPONENT comp[3];
};

// The pitch-angle source of a primary (EX_INFO::pitch_info).
enum { PITCH_COMPONENTS = 3, PITCH_EXTRA_SUMS = 4 };
struct PITCH_INFO {
  COMPANION_SOURCE src;  // the field source; components x, y, z
  int16_t format;        // 1 computed from the field source, 0 constant angles, else none
  // Per sample and component (index 3 x sample + component), the time-weighted sums of the
  // field value and of the component record's first start azimuth, first stop azimuth and
  // two constants; after an acquisition, their averages. Below -3e38: missing.
  double *field_sums;
  double *extra_sums[PITCH_EXTRA_SUMS];
  float *weights;          // the time fractions summed into them; -1 none yet
  int16_t n_normals;       // sensors of the primary the next two arrays hold
  double *normals;         // per sensor the x, y, z of its aperture normal; with constant
                           // angles one value per sensor, its angle in degrees
  double *normal_lengths;  // per sensor the length of its normal
};

// The spacecraft-potential source of a primary (EX_INFO::pot_info).
struct POTENTIAL_INFO {
  COMPANION_SOURCE src;  // the potential source; one component
  float replace_value;   // the potential of a sample that no potential value covers
  double *sums;          // per sample, the time-weighted potential; its average after an
                         // acquisition
  float *weights;        // per sample, the time fractions summed; -1 none yet
};

// The start-of-spin source of a primary (EX_INFO::spin_info): set up, positioned and released
// with the primary; nothing reads its records.
struct SPIN_SRC_INFO {
  uint32_t data_key;  // the start-of-spin source's data key; 0 none
  int32_t msec_adj;   // the description's adjustments, kept only
  int32_t nsec_adj;
  int16_t version;      // version of the companion instance
  int16_t sensor;       // the companion's sensor
  int16_t status;       // outcome of the set-up: 1 usable
  uint8_t need_record;  // 1; positioning is due while it is set
  char exten[3];        // the primary's extension
  ZOX_DATA *record;     // the companion's record
};

// ---------------------------------------------------------------------------------------------
// Process-wide state.
// ---------------------------------------------------------------------------------------------
struct READER_STATE {
  int32_t n_ex;           // number of EX_INFO records
  int32_t cur_index;      // index of the current record
  EX_INFO **ex_list;      // the records, in order of creation
  EX_INFO *cur_ex;        // the current record; every reader routine works on it
  uint8_t in_call;        // a public call is working on the record it located
  uint16_t next_version;  // next version number get_version_number hands out
  ZOX_DATA **zox_list;    // every ZOX_DATA record created
  int32_t zox_count;
};
extern READER_STATE ginfo;

// ---------------------------------------------------------------------------------------------
// Calls.
// ---------------------------------------------------------------------------------------------

// Initialises the reader for a conversion: an empty registry, version numbers from 0, the
// scratch space, and the soft open-file limit raised to the hard one (the process ends with
// status -1 after printing the system error when the limit cannot be read or set). Does nothing
// when the reader is already initialised.
void init_zolk();

// Releases every record, every ZOX_DATA record, the scratch space and every open MUBE
// description, and closes the sources' files; the next init_zolk starts afresh.
void free_experiment_info();

// Stores in *version a version number for a new source instance: one lent back by a released
// record (data key 0) when there is one, else the next unused number.
void get_version_number(int16_t *version);

// Makes the record of the triple current (ginfo.cur_ex, ginfo.cur_index). The extension counts
// by its first two characters. With create set, a missing record is appended. Returns 1,
// LOCATE_EX_NOT_FOUND (no match, no create) or LOCATE_EX_NO_MEMORY / _NO_PTR_REC /
// _NO_EXPANSION; a record that cannot be completed is not registered.
int ir_locate_ex(uint32_t key, const char *exten, int16_t version, char create);

// Creates one ZOX_DATA record (all zero), registers it and stores it in *out. Returns 1 or
// CREATE_ZOX_NO_MEMORY / _NO_LIST / _NO_EXPANSION.
int create_zox_data_structure(ZOX_DATA **out);

// Converts the values of one kind that the last read_drec left in zd into physical units and
// writes them to out. data_type: 1 sensor data (num_sample values), 2 sweep steps (n_hdr_vals),
// 3 calibration set cal_set spread over num_sample values, 4 the status byte of mode `sensor`
// (1 value), 5 data quality (1), 6 pitch angles (n_pitch, or num_sample fill values), 7 start
// and 8 stop azimuths (n_angles), 9 spacecraft potential (n_potential, or num_sample fill
// values); 0 and below convert nothing. The caller sizes out for that many values; nothing past
// them is written. For each of the num_tbls entries, tbls[i] names a description table and
// opers[i] the operator code that applies it (or a buffer combination). With fill_flag set, raw
// sensor and calibration values equal to fill become ZOLK_FILL_VALUE. Types 5 to 9 apply no
// table, but their list is checked like the others. Returns 1 or a CONVERT_ status; every check
// of the list happens before out is written. No value written is NaN.
int convert_to_units(uint32_t data_key, const char *exten, int16_t version, ZOX_DATA *zd,
                     int16_t sensor, int8_t data_type, uint8_t cal_set, uint8_t num_tbls,
                     const int8_t *tbls, const int32_t *opers, float *out, uint8_t fill_flag,
                     int32_t fill);

// 1 when a conversion of data_type with these operator codes reads the azimuths of its record
// (the start and stop azimuth types 7 and 8, and the functions 18 and 20 after a table or
// combination), else 0. A caller none of whose conversions of a record read them may set the
// record's no_angles.
int conversion_reads_azimuths(int8_t data_type, uint8_t num_tbls, const int32_t *opers);

// The pitch-angle source of an opened source: *state is 0 (the source has none), 1 (usable),
// 2 (the catalogue failed), 3 (its files must be fetched first) or 4 (any other failure), and
// *pitch_key its data key whenever the description computes angles from one (else 0).
// Returns 1 or PITCH_STATUS_NEVER_OPENED.
int pitch_angle_source_status(uint32_t key, const char *exten, int16_t version, int16_t *state,
                              uint32_t *pitch_key);

// Writes the message of a reader status into buffer (at most size bytes, always terminated
// when size > 0). Only the low 16 bits of code count. Messages that name a file take it from the
// current source (empty when there is none); -812 (a text description that did not parse) has
// the description reader's text, naming the file and the line; a code without a text gives
// "ERROR CODE %d NOT RECOGNIZED BY ZOLK READ ROUTINES.".
void zolk_error_message_str(int code, char *buffer, size_t size);

// Whether a status says that a header or data file could not be opened or read: a file the
// catalogue lists that is missing, unreadable or cut short, as opposed to data not being there.
bool zolk_file_failure(int status);

// ---------------------------------------------------------------------------------------------
// Header and data files, positioning and record decoding.
// ---------------------------------------------------------------------------------------------
enum file_status_code : int {
  SETUP_NO_EX_INFO = -7,  // the source's record could not be allocated
  SETUP_NO_PTR_REC = -8,
  SETUP_NO_EXPANSION = -9,
  REALTIME_NO_HEADER_FILE = -10,  // no new real-time header file appeared
  REALTIME_NO_DATA_FILE = -11,    // no new real-time data file appeared
  REALTIME_TIMER_RESTORE = -12,   // the caller's interval timer could not be restored
  SETUP_NO_SENSOR_FLAGS = -13,
  FIRST_HEADER_READ_ERROR = -14,
  FIRST_HEADER_NO_MEMORY = -15,
  FIRST_HEADER_NO_EXPANSION = -16,
  SHORT_RECORD = -18,  // a record ended before its length
  SELECT_NEVER_OPENED = -19,
  NO_TIME_OFFSETS = -20,
  POS_NEVER_OPENED = -34,
  POS_MODE_COMPANION = -35,
  POS_DATA_READ_ERROR = -36,
  POS_HEADER_READ_ERROR = -37,
  POS_HEADER_NO_MEMORY = -38,
  POS_HEADER_NO_EXPANSION = -39,
  POS_LOS = -40,
  POS_NEXT_FILE = -41,
  HEADER_READ_ERROR = -42,
  HEADER_NO_MEMORY = -43,
  HEADER_NO_EXPANSION = -44,
  BAD_HEADER_RECORD = -45,  // a header record that its own counts or the description refute
  READ_NEVER_OPENED = -46,
  READ_FILES_CLOSED = -48,
  DATA_READ_ERROR = -49,  // also a data record that its counts or its header refute
  SET_HEADER_READ_ERROR = -50,
  SET_HEADER_NO_MEMORY = -51,
  SET_HEADER_NO_EXPANSION = -52,
  RESET_NEVER_OPENED = -55,
  BAD_RECORD_LAYOUT = -88,  // data_len cannot hold the fixed words of a data record
  PLAYBACK_NO_HEADER_FILE = -120,
  PLAYBACK_NO_DATA_FILE = -121,
  CHECK_MEMORY_NEVER_OPENED = -122,
  NEXT_START_NEVER_OPENED = -204,
  NEXT_START_NO_MODE = -205,
  NEXT_START_NO_COMPANION = -206,
  HEADER_ONE_NO_VIEW = -354,
  HEADER_TWO_NO_VIEW = -355,
  TENSOR_TOO_MANY_ELEMENTS = -356,  // more elements than the rank lengths allow
  TENSOR_RANK_MISMATCH = -357,      // the header's rank is not the description's
  TENSOR_INDEX_RANGE = -358,        // an element's index beyond its rank length
  TENSOR_NO_ELEMENTS = -359,
  TENSOR_MIX_UP = -362,  // tensor-format data where only the plain format is read
  // The read failures of a tensor-format source, in place of DATA_READ_ERROR and
  // SET_HEADER_READ_ERROR / _NO_MEMORY / _NO_EXPANSION.
  TENSOR_DATA_READ_ERROR = -365,
  TENSOR_HEADER_READ_ERROR = -368,
  TENSOR_HEADER_NO_MEMORY = -369,
  TENSOR_HEADER_NO_EXPANSION = -370,
};

// Brings time into one day, stepping the date across year ends: unit 1 means seconds, any
// other unit milliseconds.
void adjust_time(int16_t *year, int16_t *day, int32_t *time, char unit);

// Opens a source for the range begin (byear, bday, bsec, bns) to end: creates its record, finds
// its header and data files through the catalogue (a negative bsec selects the real-time files)
// and reads its description. mode 0 plain, 1 with a mode-data companion (another instance of
// the same source), 2 for that companion. Returns 1, ZOLK_NOT_ON_LINE (the files must be
// fetched first) or a negative status.
int file_open(uint32_t key, const char *exten, int16_t version, int16_t byear, int16_t bday,
              int32_t bsec, int32_t bns, int16_t eyear, int16_t eday, int32_t esec, int32_t ens,
              char mode);

// Closes the source's files and opens it again for a new range, keeping its versions; the
// source must be positioned again. Returns 1, ZOLK_NOT_ON_LINE or a negative status.
int reset_experiment_info(uint32_t key, const char *exten, int16_t version, int16_t byear,
                          int16_t bday, int32_t bsec, int32_t bns, int16_t eyear, int16_t eday,
                          int32_t esec, int32_t ens);

// Positions an opened source (and its mode companion) at the begin of the range, on the first
// sample whose end lies after the begin; rec receives that sample's times. Writes the current
// sensor set's index into the record's tab_data_count: callers that keep a count there save and
// restore it. Does nothing on a source already positioned. Returns 1, 0 (real time: no data
// yet) or a negative status.
int file_pos(uint32_t key, const char *exten, int16_t version, ZOX_DATA *rec, int16_t byear,
             int16_t bday, int32_t bsec, int32_t bns, int16_t eyear, int16_t eday, int32_t esec,
             int32_t ens);

// Delivers into rec the next sweep (full set) or sample (full clear on a single-step source)
// of one sensor at the source's cursors, and advances the cursors when advance is set.
// Returns 1 (values delivered), 2 (sensor not at the cursor; times only, quality -1), 3 or 6
// (real time: no further record yet; 6 after this read delivered values), 9 (loss of signal),
// 12 (the data continue in the next file) or a negative status. A record with no_angles set
// gets no azimuths (n_angles 0).
int read_drec(uint32_t key, const char *exten, int16_t version, ZOX_DATA *rec, int16_t sensor,
              char advance, char full);

// The time just after the last sample read, of the source (mode 0) or of its mode companion
// (mode 1), as year, day, seconds of day and nanoseconds. Returns 1 or NEXT_START_*.
int next_file_start_time(uint32_t key, const char *exten, int16_t version, char mode, int16_t *year,
                         int16_t *day, int32_t *sec, int32_t *ns);

// Marks a sensor as wanted; the first call on a source first clears every mark (until then all
// sensors count as wanted). A sensor outside the description is ignored. Returns 1 or
// SELECT_NEVER_OPENED.
int select_sensor(uint32_t key, const char *exten, int16_t version, int16_t sensor);

// Makes rec large enough for the source's current header record. Returns 1,
// CHECK_MEMORY_NEVER_OPENED or a sizing status.
int ir_check_zox_data_memory(uint32_t key, const char *exten, int16_t version, ZOX_DATA *rec);
