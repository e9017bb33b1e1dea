// The pitch-angle source of a source: its set-up from the description (a magnetic-field
// source with its x, y and z sensors and the sensors' aperture normals, or constant angles)
// and the field averaged over each primary sample, from which the angles are computed; or the
// sensors' constant angles.
#include <algorithm>
#include <cmath>
#include <vector>

#include "desc/mube/mube_codes.h"
#include "zolk_reader/companion_averaging.h"
#include "zolk_reader/units.h"

namespace {

constexpr size_t C = PITCH_COMPONENTS;

enum : uint8_t { NORMAL_X_ID = 6, NORMAL_Z_ID = 8, CONSTANT_ANGLE_ID = 11 };

// Reads the values of description constant k for the n sensors, each scaled by 10^scale.
int read_constant(const desc_reader &read, int16_t k, size_t n, std::vector<double> *values) {
  std::vector<int32_t> raw(n);
  std::vector<int8_t> scales(n);
  const int32_t count = int32_t(n);
  int status = read.list(MUBE_CONST, raw.data(), sizeof(int32_t), k, 0, count);
  if (status == ZOLK_SUCCESS) status = read.list(MUBE_CONST_SCA, scales.data(), 1, k, 0, count);
  if (status != ZOLK_SUCCESS) return status;
  values->resize(n);
  for (size_t s = 0; s < n; ++s) (*values)[s] = float(raw[s]) * ir_tento(scales[s]);
  return ZOLK_SUCCESS;
}

// The id of description constant k into *id.
int constant_id(const desc_reader &read, int16_t k, uint8_t *id) {
  return read.value(MUBE_CONST_ID, id, k);
}

// Each sensor's aperture normal from the constants of ids 6, 7 and 8 (its x, y, z) and its
// length; every sensor needs all three.
int get_unit_normals(const desc_reader &read, const EX_INFO *ex, PITCH_INFO *pi) {
  const size_t n = size_t(pi->n_normals);
  std::fill(pi->normals, pi->normals + C * n, double{ZOLK_FILL_VALUE});
  for (int16_t k = 0; k < ex->n_consts; ++k) {
    uint8_t id = 0;
    int status = constant_id(read, k, &id);
    if (status != ZOLK_SUCCESS) return status;
    if (id < NORMAL_X_ID || id > NORMAL_Z_ID) continue;
    std::vector<double> values;
    status = read_constant(read, k, n, &values);
    if (status != ZOLK_SUCCESS) return status;
    for (size_t s = 0; s < n; ++s) pi->normals[C * s + (id - NORMAL_X_ID)] = values[s];
  }
  for (size_t s = 0; s < n; ++s) {
    const double *normal = pi->normals + C * s;
    if (std::any_of(normal, normal + C, [](double v) { return v < -3e38; })) {
      return PITCH_NORMAL_UNDEFINED;
    }
    pi->normal_lengths[s] =
        std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  }
  return ZOLK_SUCCESS;
}

// Each sensor's constant pitch angle from the constant of id 11.
int get_pitch_angle_constants(const desc_reader &read, const EX_INFO *ex, PITCH_INFO *pi) {
  const size_t n = size_t(pi->n_normals);
  std::fill(pi->normals, pi->normals + n, double{ZOLK_FILL_VALUE});
  for (int16_t k = 0; k < ex->n_consts; ++k) {
    uint8_t id = 0;
    int status = constant_id(read, k, &id);
    if (status != ZOLK_SUCCESS) return status;
    if (id != CONSTANT_ANGLE_ID) continue;
    std::vector<double> values;
    status = read_constant(read, k, n, &values);
    if (status != ZOLK_SUCCESS) return status;
    std::copy(values.begin(), values.end(), pi->normals);
  }
  if (std::any_of(pi->normals, pi->normals + n, [](double v) { return v < -3e38; })) {
    return PITCH_NO_CONSTANTS;
  }
  return ZOLK_SUCCESS;
}

// The field source's data key: 0 when the description has no section or constant angles.
int pitch_angle_data_src(const desc_reader &read, uint32_t *key) {
  *key = 0;
  char present = 0;
  int16_t format = PITCH_CONSTANT;
  int status = read.value(MUBE_PA_DEFINED, &present);
  if (status == ZOLK_SUCCESS && present) status = read.value(MUBE_PA_FORMAT, &format);
  if (status != ZOLK_SUCCESS || !present || format == PITCH_CONSTANT) return status;
  static const int NAMES[5] = {MUBE_PA_PROJECT, MUBE_PA_MISSION, MUBE_PA_EXPERIMENT,
                               MUBE_PA_INSTRUMENT, MUBE_PA_VINSTRUMENT};
  return ir_companion_data_key(read, NAMES, key);
}

// Sets up the field source: its sensors, key, tables and the sensors' normals from the
// description of the primary (current), then opens it. Answers the set-up's outcome.
int set_up_field_source(const desc_reader &read, const request_time &begin, const request_time &end,
                        const EX_INFO *ex, PITCH_INFO *pi) {
  int16_t sensors[C] = {};
  int status = read.value(MUBE_PA_BXBYBZ, sensors);
  if (status != ZOLK_SUCCESS) return status;
  for (size_t c = 0; c < C; ++c) pi->src.comp[c].sensor = sensors[c];
  status = pitch_angle_data_src(read, &pi->src.data_key);
  if (status == ZOLK_SUCCESS) {
    status = ir_companion_tables(read, IR_GET_PINFO_RVAL, MUBE_PA_NUM_TBLS, MUBE_PA_TBLS,
                                 MUBE_PA_OPERS, PITCH_NO_TABLES, &pi->src);
  }
  if (status == ZOLK_SUCCESS) status = get_unit_normals(read, ex, pi);
  if (status != ZOLK_SUCCESS) return status;
  return ir_companion_open(&pi->src, begin, end, PITCH_NON_SCALAR);
}

// The set-up's outcome for the record's format.
int set_up_pitch(const request_time &begin, const request_time &end, const EX_INFO *ex,
                 PITCH_INFO *pi) {
  const desc_times times{begin, end};
  const desc_reader read(times, IR_GET_PINFO_RVAL);
  const int status = read.value(MUBE_PA_FORMAT, &pi->format);
  if (status != ZOLK_SUCCESS) return status;
  if (pi->format == PITCH_FROM_FIELD) return set_up_field_source(read, begin, end, ex, pi);
  if (pi->format == PITCH_CONSTANT) return get_pitch_angle_constants(read, ex, pi);
  return 0;  // no angles
}

// Adds f x v to a time-weighted sum that the first contribution starts. A value that is
// missing and covers part of the sample makes the sum missing for good, so that a fill value
// never turns into a number by averaging.
void accumulate(double *sum, bool first, float f, double v) {
  if (f > 0 && ir_missing_value(v)) {
    *sum = ZOLK_FILL_VALUE;
  } else if (first) {
    *sum = ir_missing_value(v) ? 0.0 : f * v;
  } else if (!ir_missing_value(*sum)) {
    *sum += ir_missing_value(v) ? 0.0 : f * v;
  }
}

// Takes component c's record into the sums of sample g (companion current).
int process_pitch_data(void *info, int32_t g, int c) {
  PITCH_INFO *pi = static_cast<PITCH_INFO *>(info);
  float v = ZOLK_FILL_VALUE;
  int status = ir_companion_value(pi->src, c, &v);
  if (status != ZOLK_SUCCESS) return status;
  const float f = ir_companion_time_frac(&pi->src, g, c);
  if (f > 1) return PITCH_FRACTION_ABOVE_ONE;
  if (f < 0) return ZOLK_SUCCESS;

  const ZOX_DATA *record = pi->src.comp[c].record;
  const bool has_angles = record->n_angles > 0 && record->start_az != nullptr;
  const double extras[PITCH_EXTRA_SUMS] = {has_angles ? record->start_az[0] : ZOLK_FILL_VALUE,
                                           has_angles ? record->stop_az[0] : ZOLK_FILL_VALUE,
                                           record->consts[0], record->consts[1]};
  const size_t at = C * size_t(g) + size_t(c);
  const bool first = pi->weights[at] < 0;
  pi->weights[at] = first ? f : pi->weights[at] + f;
  accumulate(&pi->field_sums[at], first, f, v);
  for (size_t k = 0; k < PITCH_EXTRA_SUMS; ++k) {
    accumulate(&pi->extra_sums[k][at], first, f, extras[k]);
  }
  return ZOLK_SUCCESS;
}

// Sample g's sums become averages; a sample whose records covered none of it is left missing.
void finish_pitch_sample(PITCH_INFO *pi, int32_t g) {
  for (size_t c = 0; c < C; ++c) {
    const size_t at = C * size_t(g) + c;
    const double w = pi->weights[at];
    if (w < 0) continue;
    double *sums[1 + PITCH_EXTRA_SUMS] = {&pi->field_sums[at]};
    for (size_t k = 0; k < PITCH_EXTRA_SUMS; ++k) sums[1 + k] = &pi->extra_sums[k][at];
    for (double *sum : sums) {
      if (w == 0 || ir_missing_value(*sum)) {
        *sum = ZOLK_FILL_VALUE;
      } else {
        *sum /= w;
      }
    }
  }
}

// The averaged field of sample g (companion current); a sample that begins where sample 0
// does takes sample 0's averages.
int acquire_pitch_data(void *info, int32_t g) {
  PITCH_INFO *pi = static_cast<PITCH_INFO *>(info);
  if (pi->src.all_equal && g != 0) {
    for (size_t c = 0; c < C; ++c) {
      pi->field_sums[C * g + c] = pi->field_sums[c];
      for (double *sums : pi->extra_sums) sums[C * g + c] = sums[c];
      pi->weights[C * g + c] = 1.0f;
    }
    return ZOLK_SUCCESS;
  }
  const int status = ir_companion_collect(&pi->src, g, process_pitch_data, pi);
  if (status != ZOLK_SUCCESS) return status;
  finish_pitch_sample(pi, g);
  return ZOLK_SUCCESS;
}

// Presets every sample's sums and weights.
void clear_pitch_sums(void *info) {
  PITCH_INFO *pi = static_cast<PITCH_INFO *>(info);
  const size_t n = C * size_t(pi->src.capacity);
  std::fill(pi->field_sums, pi->field_sums + n, double{ZOLK_FILL_VALUE});
  for (double *sums : pi->extra_sums) std::fill(sums, sums + n, double{ZOLK_FILL_VALUE});
  std::fill(pi->weights, pi->weights + n, -1.0f);
}

int reserve_pitch_samples(void *info, int32_t n) {
  return ir_pitch_reserve(static_cast<PITCH_INFO *>(info), n);
}

void deliver_pitch_angles(const void *info, int16_t sensor, int32_t n, ZOX_DATA *rec) {
  ir_compute_pitch_angle(static_cast<const PITCH_INFO *>(info), sensor, n, rec);
  rec->n_pitch = uint16_t(n);
}

const companion_averaging PITCH_AVERAGING = {PITCH_END_BEFORE_BEGIN, &ZOX_DATA::pitch_cap,
                                             reserve_pitch_samples,  clear_pitch_sums,
                                             acquire_pitch_data,     deliver_pitch_angles};

}  // namespace

int ir_get_pitch_info(const request_time &begin, const request_time &end) {
  EX_INFO *ex = ginfo.cur_ex;
  if (ex->pitch_info == nullptr) {
    const int status = ir_alloc_pitch_info(ex, end);
    if (status != ZOLK_SUCCESS) return status;
  }
  PITCH_INFO *pi = ex->pitch_info;
  pi->src.version = ir_companion_version(&ex->pitch_version);
  pi->src.status = int16_t(set_up_pitch(begin, end, ex, pi));
  return ZOLK_SUCCESS;
}

int ir_new_zox_pitch_angle(const request_time &begin) {
  const ir_current_source_keeper primary;
  EX_INFO *ex = ginfo.cur_ex;
  const request_time end = ex->etime;
  const int status = ir_get_pitch_info(begin, end);
  const PITCH_INFO *pi = ex->pitch_info;
  if (status != ZOLK_SUCCESS || pi->format != PITCH_FROM_FIELD) return status;
  return ir_reposition_averaged(pi->src, begin, end);
}

int ir_zolk_pitch_angles(char advance, char full, int16_t sensor, ZOX_DATA *rec) {
  PITCH_INFO *pi = ginfo.cur_ex->pitch_info;
  rec->n_pitch = 0;
  return ir_companion_averages(&pi->src, PITCH_AVERAGING, pi, advance, full, sensor, rec);
}

int ir_constant_pitch_angles(char full, int16_t sensor, ZOX_DATA *rec) {
  const EX_INFO *ex = ginfo.cur_ex;
  const PITCH_INFO *pi = ex->pitch_info;
  rec->n_pitch = 0;
  if (pi->src.status != ZOLK_SUCCESS) return ZOLK_SUCCESS;
  if (ex->header_format == HEADER_TENSOR) return TENSOR_MIX_UP;
  const int32_t n = std::clamp<int32_t>(ir_sample_count(full), 0, int32_t(rec->pitch_cap));
  const bool known = sensor >= 0 && sensor < pi->n_normals;
  std::fill(rec->pitch, rec->pitch + n, known ? float(pi->normals[sensor]) : ZOLK_FILL_VALUE);
  rec->n_pitch = uint16_t(n);
  return ZOLK_SUCCESS;
}
