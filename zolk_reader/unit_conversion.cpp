// convert_to_units: the check of an operator-code list, the conversion buffers, and the
// dispatch by data type (the table-driven kinds to their conversions, the others copied).
#include <algorithm>
#include <cmath>

#include "zolk_reader/conversion_steps.h"
#include "zolk_reader/units.h"
#include "zolk_reader/zolk_internal.h"

// The length in floats of each conversion buffer, set by ir_prepare_buffers; ir_buffer uses it as
// the stride between buffers, so it is only meaningful after a successful preparation.
int32_t ir_buf_len;

namespace {

// Buffers are numbered 1 to 9; buffer 2 may be neither source nor target of a buffer-combining
// code.
enum : int { N_BUFFERS = 9, RESERVED_BUFFER = 2 };

// Which buffers the codes of a list write and read, and which kinds of code it holds.
struct CodeTally {
  // Indexed by buffer number directly, hence one slot more than N_BUFFERS; slot 0 stands for a
  // table code whose thousands digit is 0.
  bool written[N_BUFFERS + 1] = {};
  bool read[N_BUFFERS + 1] = {};
  int intermediate = 0;     // 1000 - 1999
  int combine_inter = 0;    // 2001 - 2999
  int advanced = 0;         // 3000 - 9999
  int combine_buffers = 0;  // 10001 - 99999
};

// Checks one entry and adds it to the tally; returns 1 or the entry's CONVERT_ status.
int check_entry(int8_t table, int32_t code, uint8_t n_tbls, CodeTally *tally) {
  // A negative table passes here and is refused only for table codes, so combining codes may carry
  // any negative table.
  if (table >= n_tbls) return CONVERT_BAD_TABLE;
  const OperCode op = ir_decode_oper(code);
  switch (op.kind) {
    case OperCode::INVALID:
      return CONVERT_NO_OPERATION;
    case OperCode::TABLE:
      if (table < 0) return CONVERT_BAD_TABLE;
      if (op.buffer == 1) ++tally->intermediate;
      if (op.buffer >= 3) ++tally->advanced;
      tally->written[op.buffer] = true;
      return ZOLK_SUCCESS;
    case OperCode::COMBINE_INTER:
      ++tally->combine_inter;
      return ZOLK_SUCCESS;
    case OperCode::COMBINE_BUFFERS:
      ++tally->combine_buffers;
      if (op.from == RESERVED_BUFFER || op.to == RESERVED_BUFFER) return CONVERT_RESERVED_BUFFER;
      if (op.from == op.to) return CONVERT_SAME_BUFFERS;
      // Example: 13052 decodes to from 1, to 3, function 5, slot 2 and is accepted; 13050 is
      // refused for its slot 0.
      if (op.slot == 0) return CONVERT_NO_OPERATION;
      tally->read[op.from] = true;
      // A to digit of 0 marks no buffer as written, though the from buffer still counts as read.
      if (op.to != 0) tally->written[op.to] = true;
      return ZOLK_SUCCESS;
  }
  return CONVERT_NO_OPERATION;
}

// The most values a conversion of this type puts in one buffer.
int32_t values_per_buffer(int8_t data_type, const ZOX_DATA *zd, uint8_t cal_set) {
  // Type 1 gives num_sample, type 2 the header value count floored at 0, type 3 the calibration
  // set count floored at 1, type 4 a single value; any other type gives 0, leaving
  // ir_prepare_buffers to size by swp_len.
  switch (data_type) {
    case 1:
      return zd->num_sample;
    case 2:
      return std::max(zd->n_hdr_vals, 0);
    case 3:
      return std::max(ir_cal_set_count(zd, cal_set), 1);
    case 4:
      return 1;
    default:
      return 0;
  }
}

// Copies the n values of a record array that holds `delivered` of them; the rest become the
// fill value, and so does a NaN.
void copy_values(float *out, const float *values, int32_t n, int32_t delivered) {
  // Entries from delivered up to n, and NaN entries below it, become ZOLK_FILL_VALUE.
  for (int32_t i = 0; i < n; ++i) {
    out[i] = i < delivered && !std::isnan(values[i]) ? values[i] : ZOLK_FILL_VALUE;
  }
}

void fill_values(float *out, int32_t n) { std::fill(out, out + n, ZOLK_FILL_VALUE); }

// Types 5 to 9: the record's values as they are.
void copy_by_type(int8_t data_type, const ZOX_DATA *zd, float *out) {
  switch (data_type) {
    case 5:
      out[0] = static_cast<float>(zd->quality);
      break;
    case 6:
      // With no pitch values the output gets num_sample fill values rather than none.
      if (zd->n_pitch == 0) {
        fill_values(out, zd->num_sample);
      } else {
        copy_values(out, zd->pitch, zd->n_pitch, ir_delivered(zd->n_pitch, zd->pitch_cap));
      }
      break;
    case 7:
      copy_values(out, zd->start_az, zd->n_angles, ir_delivered(zd->n_angles, zd->angle_cap));
      break;
    case 8:
      copy_values(out, zd->stop_az, zd->n_angles, ir_delivered(zd->n_angles, zd->angle_cap));
      break;
    case 9:
      if (zd->n_potential == 0) {
        fill_values(out, zd->num_sample);
      } else {
        copy_values(out, zd->potential, zd->n_potential,
                    ir_delivered(zd->n_potential, zd->potential_cap));
      }
      break;
    default:
      break;
  }
}

}  // namespace

OperCode ir_decode_oper(int32_t code) {
  OperCode op{OperCode::INVALID, 0, 0, 0, 0, 0};
  // Codes 2000 and 10000 sit on the boundaries of the ranges and decode to nothing; 0 to 1999 and
  // 3000 to 9999 are table codes.
  if (code < 0 || code >= 100000 || code == 2000 || code == 10000) return op;
  if (code > 10000) {
    op.kind = OperCode::COMBINE_BUFFERS;
    op.from = static_cast<uint8_t>(code / 10000);
    op.to = static_cast<uint8_t>(code % 10000 / 1000);
    op.function = static_cast<uint8_t>(code % 1000 / 10);
    op.slot = static_cast<uint8_t>(code % 10);
  } else if (code > 2000 && code < 3000) {
    // Example: 2153 gives c = 153, slot 3, function 15.
    const int32_t c = code % 2000;
    op.kind = OperCode::COMBINE_INTER;
    op.slot = static_cast<uint8_t>(c % 10);
    op.function = static_cast<uint8_t>(c / 10);
  } else {
    op.kind = OperCode::TABLE;
    op.buffer = static_cast<uint8_t>(code / 1000);
    op.slot = static_cast<uint8_t>(code % 10);
    op.function = static_cast<uint8_t>(code % 1000 / 10);
  }
  return op;
}

int conversion_reads_azimuths(int8_t data_type, uint8_t num_tbls, const int32_t *opers) {
  if (data_type == 7 || data_type == 8) return 1;
  if (data_type < 1 || data_type > 4) return 0;  // the other types apply no table
  // Only the function digits are inspected; a code of any kind whose function is 18 or 20 makes
  // the answer 1.
  for (int i = 0; i < num_tbls; ++i) {
    const uint8_t function = ir_decode_oper(opers[i]).function;
    if (function == 18 || function == 20) return 1;
  }
  return 0;
}

int ir_check_oper_codes(uint8_t num_tbls, const int8_t *tbls, const int32_t *opers,
                        bool *uses_buffers) {
  CodeTally tally;
  for (int i = 0; i < num_tbls; ++i) {
    const int status = check_entry(tbls[i], opers[i], ginfo.cur_ex->n_tbls, &tally);
    if (status != ZOLK_SUCCESS) return status;
  }
  // A combine-intermediate code needs at least one table code writing buffer 1 somewhere in the
  // list.
  if (tally.combine_inter > 0 && tally.intermediate == 0) return CONVERT_NO_INTERMEDIATE;
  if (tally.combine_buffers > 0) {
    // Each buffer a combining code reads must be written by some entry, in any order within the
    // list.
    for (int b = 1; b <= N_BUFFERS; ++b) {
      if (tally.read[b] && !tally.written[b]) return CONVERT_NO_ADVANCED;
    }
  }
  *uses_buffers =
      tally.intermediate + tally.combine_inter + tally.advanced + tally.combine_buffers > 0;
  return ZOLK_SUCCESS;
}

int ir_prepare_buffers(int32_t values) {
  // Example: swp_len 64 and values 100 give length 100, so 900 floats or 3600 bytes.
  const int32_t length = std::max<int32_t>(ginfo.cur_ex->swp_len, values);
  if (length <= 0) return CONVERT_NO_BUFFER_SPACE;
  const size_t floats = size_t{N_BUFFERS} * static_cast<size_t>(length);
  const size_t bytes = floats * sizeof(float);
  // The scratch space only grows; ir_tmp_bytes records its capacity. It is the same space table
  // reading uses as scratch, so buffer contents do not survive a table read.
  if (ir_tmp_bytes < bytes) {
    void *grown = ir_realloc(ir_tmp_space, bytes);
    if (grown == nullptr) return CONVERT_NO_BUFFER_SPACE;
    ir_tmp_space = grown;
    ir_tmp_bytes = bytes;
  }
  ir_buf_len = length;
  float *buffers = static_cast<float *>(ir_tmp_space);
  // Every buffer is preset on each preparation, including the unused tail beyond a short
  // conversion.
  std::fill(buffers, buffers + floats, ZOLK_BUFFER_PRESET);
  return ZOLK_SUCCESS;
}

float *ir_buffer(int b) {
  // Buffer 1 starts at the space's beginning; b is expected in 1 to 9.
  return static_cast<float *>(ir_tmp_space) + static_cast<size_t>(b - 1) * ir_buf_len;
}

int convert_to_units(uint32_t data_key, const char *exten, int16_t version, ZOX_DATA *zd,
                     int16_t sensor, int8_t data_type, uint8_t cal_set, uint8_t num_tbls,
                     const int8_t *tbls, const int32_t *opers, float *out, uint8_t fill_flag,
                     int32_t fill) {
  IrPublicCall call(data_key, exten, version, CONVERT_NEVER_OPENED);
  if (call.status() != ZOLK_SUCCESS) return call.status();
  // Only types above 9 are refused here; type 0 and negative types reach copy_by_type, which
  // leaves out unchanged.
  if (data_type > 9) return CONVERT_BAD_DATA_TYPE;

  bool uses_buffers = false;
  int status = ir_check_oper_codes(num_tbls, tbls, opers, &uses_buffers);
  if (status != ZOLK_SUCCESS) return status;
  // Buffers are prepared only after the whole list has passed its checks.
  if (uses_buffers) {
    status = ir_prepare_buffers(values_per_buffer(data_type, zd, cal_set));
    if (status != ZOLK_SUCCESS) return status;
  }

  switch (data_type) {
    // Types 1 and 2 report success whatever their conversions do; types 3 and 4 pass their
    // conversion's status back.
    case 1:
      ir_convert_sensor_data(sensor, num_tbls, tbls, opers, out, fill_flag, fill, zd);
      return ZOLK_SUCCESS;
    case 2:
      ir_convert_sweep_data(sensor, num_tbls, tbls, opers, out, zd);
      return ZOLK_SUCCESS;
    case 3:
      return ir_convert_cal_data(sensor, cal_set, num_tbls, tbls, opers, out, fill_flag, fill, zd);
    case 4:
      return ir_convert_mode_data(sensor, num_tbls, tbls, opers, out, zd);
    default:
      copy_by_type(data_type, zd, out);
      return ZOLK_SUCCESS;
  }
}
