// The companion averager shared by the pitch-angle and potential sources, and the steps of
// setting a companion up from its primary's description: the primary's sample intervals, the
// part of each sample a companion record covers, reading the companion in step with the
// primary, and opening the companion instance.
#pragma once

#include "zolk_reader/companions.h"
#include "zolk_reader/description_values.h"
#include "zolk_reader/files_internal.h"

// Bases by which the set-ups turn the description reader's statuses into their own codes.
constexpr mube_rval_base IR_GET_PINFO_RVAL = static_cast<mube_rval_base>(-280);
constexpr mube_rval_base IR_GET_POT_INFO_RVAL = static_cast<mube_rval_base>(-446);
constexpr mube_rval_base IR_GET_SINFO_RVAL = static_cast<mube_rval_base>(-428);

// ---------------------------------------------------------------------------------------------
// Set-up (companion_setup.cpp).
// ---------------------------------------------------------------------------------------------

// The companion's data key from the description section whose five hierarchy names the fields
// project .. vinstrument name: each name is copied and cut at its first blank, and the five
// become a key through the catalogue. Answers 1 or the reader's or the catalogue's code.
int ir_companion_data_key(const desc_reader &read, const int fields[5], uint32_t *key);

// The data key of a companion whose section the field present_field tells (0 without it) and
// whose five names the fields `names` hold, as ir_companion_data_key.
int ir_companion_section_key(const desc_reader &read, int present_field, const int names[5],
                             uint32_t *key);

// Reads the companion's table count, table numbers and operator codes into src; `no_memory`
// is answered when their arrays cannot be made, and a count above 255 gives the reader's
// too-many-elements code of `base`. A table number outside a signed byte is stored as -1,
// which the conversion refuses.
int ir_companion_tables(const desc_reader &read, mube_rval_base base, int count_field,
                        int tbls_field, int opers_field, int no_memory, COMPANION_SOURCE *src);

// Opens the companion instance (key, exten, version) for the range, and for each of its n
// sensors selects it and makes a record; then checks that it is scalar (else non_scalar) and
// marks it as read by its primary as `role`. Leaves the companion current. Answers 1 or the
// first failure.
int ir_open_companion(uint32_t key, const char *exten, int16_t version, const request_time &begin,
                      const request_time &end, const int16_t *sensors, ZOX_DATA **records, int n,
                      uint8_t role, int non_scalar);

// ir_open_companion for src's components.
int ir_companion_open(COMPANION_SOURCE *src, const request_time &begin, const request_time &end,
                      int non_scalar);

// ---------------------------------------------------------------------------------------------
// Sample intervals (companion_times.cpp).
// ---------------------------------------------------------------------------------------------

// The sample intervals of the first n samples that the primary (current) just delivered in
// rec for sensor, into src->smp_begin and smp_end, and src->all_equal. Answers 1,
// TENSOR_MIX_UP, or end_before_begin for an interval that ends before it begins.
int ir_companion_sample_times(COMPANION_SOURCE *src, const ZOX_DATA *rec, int16_t sensor, int32_t n,
                              char full, int end_before_begin);

// The fraction of sample g that the companion record in use covers, after updating component
// c's need-record and done flags by the end of the sample against the end of the record: -1
// when they do not overlap or the sample has no length, else the overlap over the sample's
// length.
float ir_companion_time_frac(COMPANION_SOURCE *src, int32_t g, int c);

// ---------------------------------------------------------------------------------------------
// Reading the companion (companion_reading.cpp).
// ---------------------------------------------------------------------------------------------

// Takes component c's record into the sums of sample g: the pitch-angle or potential record's
// processor (info is that record). Answers 1 or a failure.
using companion_processor = int (*)(void *info, int32_t g, int c);

// Reads the companion (current) until every component's record reaches the end of sample g,
// handing each record to process. A loss of signal or a file end in the companion is skipped
// by re-opening it just after the record in use. Answers 1, a reader status (real time: 3 when
// no record is there yet), process's failure or the re-opening's status.
int ir_companion_collect(COMPANION_SOURCE *src, int32_t g, companion_processor process, void *info);

// The first value of component c's record converted to units with the companion's tables
// (the companion current); the fill value when the record holds no value. Answers 1 or the
// conversion's status.
int ir_companion_value(const COMPANION_SOURCE &src, int c, float *value);

// Positions the companion instance at begin .. end into record with file_pos, keeping the
// instance's tab_data_count. Leaves the companion current. Answers file_pos's status, or
// LOCATE_EX_NOT_FOUND when the instance does not exist.
int ir_position_companion(uint32_t key, const char *exten, int16_t version, ZOX_DATA *record,
                          const request_time &begin, const request_time &end);

// ir_position_companion for an instance that may have been positioned before (a new
// description): its positioned mark is cleared first, so that file_pos positions it again.
int ir_reposition_companion(uint32_t key, const char *exten, int16_t version, ZOX_DATA *record,
                            const request_time &begin, const request_time &end);

// ir_reposition_companion for an averaged companion into its first component's record when it
// is usable (status 1); 1 for one that is not.
int ir_reposition_averaged(const COMPANION_SOURCE &src, const request_time &begin,
                           const request_time &end);

// How one kind of averaged companion (pitch angle, potential) keeps its per-sample sums and
// delivers its values; info is its record.
struct companion_averaging {
  int end_before_begin;                   // its status for an interval that ends before it begins
  size_t ZOX_DATA::*room;                 // the primary record's capacity for its values
  int (*reserve)(void *info, int32_t n);  // grows the per-sample arrays to n samples
  void (*clear)(void *info);              // presets every sample's sums and weights
  int (*acquire)(void *info, int32_t g);  // the averages of sample g (companion current)
  // Writes the values of samples 0 .. n-1 of sensor into rec, with their count.
  void (*deliver)(const void *info, int16_t sensor, int32_t n, ZOX_DATA *rec);
};

// Delivers into rec the values of src (whose record is info) for the samples of sensor that the
// primary (current) just delivered in rec, at most rec's room for them; advance and full are
// read_drec's. Nothing is delivered when the companion is not usable or not positioned, or
// when an acquisition fails, which switches the companion off (its status). The sample
// intervals and averages are made afresh at the first read after an advancing one. Answers 1,
// TENSOR_MIX_UP, kind's end_before_begin or reserve's failure; the primary is current again on
// return.
int ir_companion_averages(COMPANION_SOURCE *src, const companion_averaging &kind, void *info,
                          char advance, char full, int16_t sensor, ZOX_DATA *rec);
