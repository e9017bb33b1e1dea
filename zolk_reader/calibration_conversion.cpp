// The conversion of one calibration set (type 3): the set's values are converted in a working
// array and then spread over the sensor's samples, each value covering the set's `use`
// samples.
#include <algorithm>
#include <cstdlib>

#include "zolk_reader/conversion_steps.h"
#include "zolk_reader/zolk_internal.h"

namespace {

enum : int8_t { VAR_RAW = 0, VAR_BUILT = 1, VAR_STEPS = 2, VAR_POTENTIAL = 3 };

// Which values of the set this read converts.
struct CalSlice {
  int32_t set_count;  // the set's values in the record
  int32_t count;      // values converted: the set's, or 1 for one sweep step
  bool per_step;      // the set holds one value per sweep step and `step` is this sample's
  int32_t step;
};

// With one value per read (smp_id 2, one sample) a set of other than one value holds one value
// per sweep step: the current step's, which the last advance has already moved past.
CalSlice cal_slice(const ZOX_DATA *zd, int set) {
  const EX_INFO *ex = ginfo.cur_ex;
  CalSlice slice{ir_cal_set_count(zd, set), 0, false, 0};
  slice.count = slice.set_count;
  if (ex->smp_id == 2 && zd->num_sample == 1 && slice.count != 1) {
    int32_t k = ex->ptrs->smp_index - (ex->ptrs->advancing ? 1 : 0);
    if (k < 0) k = slice.set_count - 1;
    slice = {slice.set_count, 1, true, k};
  }
  return slice;
}

int16_t cal_use(int set) {
  const EX_INFO *ex = ginfo.cur_ex;
  return ex->cal_use != nullptr && set >= 0 && set < ex->n_cal_sets ? ex->cal_use[set] : 0;
}

// The source of a table applied to the working array; returns 1, 0 to skip the table, or
// CONVERT_CAL_DIMENSION for a table over values of another dimension.
int cal_table_source(int8_t var, const CalSlice &slice, const ZOX_DATA *zd, const float *dest,
                     TableSource *source) {
  switch (var) {
    case VAR_BUILT:
      *source = ir_float_source(dest, slice.count);
      return 1;
    case VAR_RAW:
    case VAR_STEPS:
      return CONVERT_CAL_DIMENSION;
    case VAR_POTENTIAL:
      return zd->n_potential > 0 ? CONVERT_CAL_DIMENSION : 0;
    default: {
      if (var > 0) return 0;
      const int set = -var - 1;
      if (ginfo.cur_ex->smp_id != 2 && ir_cal_set_count(zd, set) != slice.set_count) {
        return CONVERT_CAL_DIMENSION;
      }
      // The working array holds one value per calibration value, so each value of the other
      // set feeds one working value: its repeat count (samples per value) would pair the sets'
      // values wrongly.
      *source = ir_cal_source(zd, set, slice.per_step ? slice.step : 0, 1);
      return 1;
    }
  }
}

// Applies the entries to the working array; returns 1 or a status.
int convert_slice(int16_t sensor, uint8_t num_tbls, const int8_t *tbls, const int32_t *opers,
                  const CalSlice &slice, float *work, const ZOX_DATA *zd) {
  for (int i = 0; i < num_tbls; ++i) {
    const OperCode op = ir_decode_oper(opers[i]);
    if (op.kind == OperCode::COMBINE_INTER || op.kind == OperCode::COMBINE_BUFFERS) {
      ir_apply_combination(op, work, slice.count, zd);
      continue;
    }
    TableView table;
    if (op.kind != OperCode::TABLE || !ir_sensor_table(sensor, tbls[i], &table)) continue;
    float *dest = ir_destination(op.buffer, work);
    TableSource source;
    const int status = cal_table_source(table.var, slice, zd, dest, &source);
    if (status == 0) continue;
    if (status != 1) return status;
    ir_apply_table(op, table, source, dest, slice.count, ir_sensor_bits(sensor), zd);
  }
  return ZOLK_SUCCESS;
}

// Each working value fills the next `use` outputs until all n are written; outputs past the
// working values get the fill value.
void spread(const float *work, int32_t count, int32_t use, float *out, int32_t n) {
  int32_t o = 0;
  for (int32_t j = 0; j < count && o < n; ++j) {
    const int32_t end = std::min(o + use, n);
    std::fill(out + o, out + end, work[j]);
    o = end;
  }
  std::fill(out + o, out + n, ZOLK_FILL_VALUE);
}

}  // namespace

int ir_convert_cal_data(int16_t sensor, uint8_t cal_set, uint8_t num_tbls, const int8_t *tbls,
                        const int32_t *opers, float *out, uint8_t fill_flag, int32_t fill,
                        ZOX_DATA *zd) {
  const EX_INFO *ex = ginfo.cur_ex;
  const int32_t n = zd->num_sample;
  if (n == 0) return CONVERT_CAL_NO_MEMORY;
  const CalSlice slice = cal_slice(zd, cal_set);
  float *work = static_cast<float *>(
      ir_malloc(static_cast<size_t>(std::max(n, slice.count)) * sizeof(float)));
  if (work == nullptr) return CONVERT_CAL_NO_MEMORY;

  const TableSource values = ir_cal_source(zd, cal_set, slice.per_step ? slice.step : 0, 1);
  const int32_t have = std::min(values.n_words, slice.count);
  const uint8_t word_len =
      ex->cal_word_len != nullptr && cal_set < ex->n_cal_sets ? ex->cal_word_len[cal_set] : 0;
  ir_transfer_data(work, zd->cal_data, have, values.kind, word_len, values.start);
  std::fill(work + have, work + slice.count, ZOLK_FILL_VALUE);

  const int status = convert_slice(sensor, num_tbls, tbls, opers, slice, work, zd);
  if (status != ZOLK_SUCCESS) {
    std::free(work);
    return status;
  }
  if (fill_flag) {
    for (int32_t j = 0; j < have; ++j) {
      if (static_cast<int32_t>(zd->cal_data[values.start + j]) == fill) work[j] = ZOLK_FILL_VALUE;
    }
  }
  const int16_t use = cal_use(cal_set);
  spread(work, slice.count, use > 0 ? use : n, out, n);
  std::free(work);
  return ZOLK_SUCCESS;
}
