// The spacecraft-potential source of a source: its set-up from the description and the
// potential averaged over each primary sample.
#include <algorithm>

#include "desc/mube/mube_codes.h"
#include "zolk_reader/companion_averaging.h"

namespace {

// Sets up the potential source from the description of the primary (current) and opens it.
// Answers the set-up's outcome; 0 when the description names no source.
int set_up_potential(const request_time &begin, const request_time &end, POTENTIAL_INFO *po) {
  const desc_times times{begin, end};
  const desc_reader read(times, IR_GET_POT_INFO_RVAL);
  static const int NAMES[5] = {MUBE_POT_PROJECT, MUBE_POT_MISSION, MUBE_POT_EXPERIMENT,
                               MUBE_POT_INSTRUMENT, MUBE_POT_VINSTRUMENT};
  int status = ir_companion_section_key(read, MUBE_POT_DEFINED, NAMES, &po->src.data_key);
  if (status != ZOLK_SUCCESS) return status;
  if (po->src.data_key == 0) return 0;
  status = read.value(MUBE_POT_SENSOR, &po->src.comp[0].sensor);
  if (status == ZOLK_SUCCESS) {
    status = ir_companion_tables(read, IR_GET_POT_INFO_RVAL, MUBE_POT_NUM_TBLS, MUBE_POT_TBLS,
                                 MUBE_POT_OPERS, POTENTIAL_NO_TABLES, &po->src);
  }
  if (status == ZOLK_SUCCESS) status = read.value(MUBE_POT_REPLACE_VALUE, &po->replace_value);
  if (status != ZOLK_SUCCESS) return status;
  return ir_companion_open(&po->src, begin, end, POTENTIAL_NON_SCALAR);
}

// Takes the record into the sum of sample g (companion current), weighted by the part of the
// sample it covers. A record without a potential value (unfilled, or holding a missing value)
// contributes the replace value instead; a replace value that is itself missing adds nothing.
int process_potential_data(void *info, int32_t g, int c) {
  POTENTIAL_INFO *po = static_cast<POTENTIAL_INFO *>(info);
  float v = ZOLK_FILL_VALUE;
  const int status = ir_companion_value(po->src, c, &v);
  if (status != ZOLK_SUCCESS) return status;
  if (ir_missing_value(v)) v = po->replace_value;
  const float f = ir_companion_time_frac(&po->src, g, c);
  if (f > 1) return POTENTIAL_FRACTION_ABOVE_ONE;
  // A record that does not overlap the sample adds nothing (it must not seed the replace value
  // into the average of the records that do); a sample no record covers gets it at the end.
  if (f < 0 || ir_missing_value(v)) return ZOLK_SUCCESS;
  if (po->weights[g] < 0) {
    po->sums[g] = double(f) * v;
    po->weights[g] = f;
  } else {
    po->sums[g] += double(f) * v;
    po->weights[g] += f;
  }
  return ZOLK_SUCCESS;
}

// The averaged potential of sample g (companion current); a sample that begins where sample 0
// does takes sample 0's average, and one that no record covers the replace value.
int acquire_potential_data(void *info, int32_t g) {
  POTENTIAL_INFO *po = static_cast<POTENTIAL_INFO *>(info);
  if (po->src.all_equal && g != 0) {
    po->sums[g] = po->sums[0];
    po->weights[g] = 1.0f;
    return ZOLK_SUCCESS;
  }
  const int status = ir_companion_collect(&po->src, g, process_potential_data, po);
  if (status != ZOLK_SUCCESS) return status;
  if (po->weights[g] > 0) {
    po->sums[g] /= po->weights[g];
  } else {
    po->sums[g] = po->replace_value;
  }
  return ZOLK_SUCCESS;
}

// Presets every sample's sum and weight.
void clear_potential_sums(void *info) {
  POTENTIAL_INFO *po = static_cast<POTENTIAL_INFO *>(info);
  const size_t n = size_t(po->src.capacity);
  std::fill(po->sums, po->sums + n, double{ZOLK_FILL_VALUE});
  std::fill(po->weights, po->weights + n, -1.0f);
}

int reserve_potential_samples(void *info, int32_t n) {
  return ir_potential_reserve(static_cast<POTENTIAL_INFO *>(info), n);
}

void deliver_potential(const void *info, int16_t, int32_t n, ZOX_DATA *rec) {
  const POTENTIAL_INFO *po = static_cast<const POTENTIAL_INFO *>(info);
  for (int32_t i = 0; i < n; ++i) rec->potential[i] = float(po->sums[i]);
  rec->n_potential = uint16_t(n);
}

const companion_averaging POTENTIAL_AVERAGING = {
    POTENTIAL_END_BEFORE_BEGIN, &ZOX_DATA::potential_cap, reserve_potential_samples,
    clear_potential_sums,       acquire_potential_data,   deliver_potential};

}  // namespace

int ir_get_potential_info(const request_time &begin, const request_time &end) {
  EX_INFO *ex = ginfo.cur_ex;
  if (ex->pot_info == nullptr) {
    const int status = ir_alloc_potential_info(ex, end);
    if (status != ZOLK_SUCCESS) return status;
  }
  POTENTIAL_INFO *po = ex->pot_info;
  po->src.version = ir_companion_version(&ex->pot_version);
  po->src.status = int16_t(set_up_potential(begin, end, po));
  return ZOLK_SUCCESS;
}

int ir_new_zox_potential(const request_time &begin) {
  const ir_current_source_keeper primary;
  EX_INFO *ex = ginfo.cur_ex;
  const request_time end = ex->etime;
  const int status = ir_get_potential_info(begin, end);
  if (status != ZOLK_SUCCESS) return status;
  return ir_reposition_averaged(ex->pot_info->src, begin, end);
}

int ir_zolk_potential_values(char advance, char full, int16_t sensor, ZOX_DATA *rec) {
  POTENTIAL_INFO *po = ginfo.cur_ex->pot_info;
  rec->n_potential = 0;
  return ir_companion_averages(&po->src, POTENTIAL_AVERAGING, po, advance, full, sensor, rec);
}
