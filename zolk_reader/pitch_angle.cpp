// The pitch-angle record of a source: its allocation and release, the angle between the
// averaged field and each sensor's reversed aperture normal, and the state the engine asks
// for.
#include <algorithm>
#include <cmath>

#include "zolk_reader/companions.h"

namespace {

constexpr double RADIANS_PER_DEGREE = 0.017453292519943;

constexpr size_t C = PITCH_COMPONENTS;

// The angle state pitch_angle_source_status answers for a set-up status.
int16_t pitch_state(int16_t status) {
  if (status == ZOLK_SUCCESS) return 1;
  if (status >= -1020 && status <= -1000) return 2;                  // the catalogue failed
  if (status >= 1000 || status == -120 || status == -121) return 3;  // files to fetch first
  return 4;
}

// The angle of field b against the reversed normal n of length n_length, and the unit field
// vector; false when the field or the normal is missing or of no length.
bool field_angle(const double b[C], const double n[C], double n_length, double *degrees,
                 double unit[C]) {
  for (size_t k = 0; k < C; ++k) {
    if (ir_missing_value(b[k]) || ir_missing_value(n[k])) return false;
  }
  const double magnitude = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  if (!(magnitude > 0) || !std::isfinite(magnitude) || !(n_length > 0)) return false;
  const double dot = b[0] * n[0] + b[1] * n[1] + b[2] * n[2];
  const double cosine = std::fmax(-1.0, std::fmin(1.0, -dot / (n_length * magnitude)));
  *degrees = std::acos(cosine) / RADIANS_PER_DEGREE;
  for (size_t k = 0; k < C; ++k) unit[k] = b[k] / magnitude;
  return true;
}

// Grows the sums and weights from old_samples to new_samples samples, the new ones empty.
bool grow_sums(PITCH_INFO *pi, int32_t old_samples, int32_t new_samples) {
  const size_t old_n = C * size_t(old_samples), new_n = C * size_t(new_samples);
  if (!ir_grow_array(pi->field_sums, old_n, new_n, double{ZOLK_FILL_VALUE})) return false;
  if (!ir_grow_array(pi->weights, old_n, new_n, -1.0f)) return false;
  for (double *&sums : pi->extra_sums) {
    if (!ir_grow_array(sums, old_n, new_n, double{ZOLK_FILL_VALUE})) return false;
  }
  return true;
}

}  // namespace

int ir_alloc_pitch_info(EX_INFO *primary, const request_time &end) {
  PITCH_INFO *pi = static_cast<PITCH_INFO *>(ir_malloc(sizeof(PITCH_INFO)));
  if (pi == nullptr) return PITCH_NO_RECORD;
  *pi = PITCH_INFO{};
  primary->pitch_info = pi;
  ir_companion_init(&pi->src, primary, end, PITCH_COMPONENTS, ROLE_PITCH_SOURCE);
  const int32_t samples = ir_companion_samples(primary);
  int status = ZOLK_SUCCESS;
  const size_t sensors = primary->n_sensors > 0 ? size_t(primary->n_sensors) : 0;
  if (!ir_companion_reserve(&pi->src, samples)) {
    status = PITCH_NO_TIMES;
  } else if (!ir_grow_array(pi->normals, 0, C * sensors + 1, double{ZOLK_FILL_VALUE}) ||
             !ir_grow_array(pi->normal_lengths, 0, sensors + 1, 0.0)) {
    status = PITCH_NO_NORMALS;
  } else if (!grow_sums(pi, 0, samples)) {
    status = PITCH_NO_SUMS;
  }
  pi->n_normals = int16_t(sensors);
  if (status != ZOLK_SUCCESS) ir_free_pitch_angle_data(primary);
  return status;
}

int ir_pitch_reserve(PITCH_INFO *pi, int32_t n) {
  if (n <= pi->src.capacity) return ZOLK_SUCCESS;
  if (!grow_sums(pi, pi->src.capacity, n)) return PITCH_NO_SUMS;
  if (!ir_companion_reserve(&pi->src, n)) return PITCH_NO_TIMES;
  return ZOLK_SUCCESS;
}

void ir_free_pitch_angle_data(EX_INFO *ex) {
  PITCH_INFO *pi = ex->pitch_info;
  if (pi == nullptr) return;
  ir_companion_release(&pi->src);
  std::free(pi->field_sums);
  for (double *sums : pi->extra_sums) std::free(sums);
  std::free(pi->weights);
  std::free(pi->normals);
  std::free(pi->normal_lengths);
  std::free(pi);
  ex->pitch_info = nullptr;
}

// The record is released whenever it exists, whatever the description now says about a
// pitch-angle section, so that nothing it holds is lost.
void ir_free_pa_information(EX_INFO *ex) {
  const PITCH_INFO *pi = ex->pitch_info;
  if (pi == nullptr) return;
  if (pi->format == PITCH_FROM_FIELD) {
    ir_companion_close(pi->src.data_key, pi->src.exten, pi->src.version, ex);
  }
  ir_free_pitch_angle_data(ex);
}

void ir_compute_pitch_angle(const PITCH_INFO *pi, int16_t s, int32_t n, ZOX_DATA *rec) {
  const bool sensor_known = s >= 0 && s < pi->n_normals;
  const double *normal = sensor_known ? pi->normals + C * size_t(s) : nullptr;
  const double normal_length = sensor_known ? pi->normal_lengths[s] : 0.0;
  const int32_t count = std::min<int32_t>(n, int32_t(rec->pitch_cap));
  PITCH_WORK *work = rec->pitch_work;
  for (int32_t i = 0; i < count; ++i) {
    const size_t at = C * size_t(i);
    double degrees = ZOLK_FILL_VALUE;
    double unit[C] = {ZOLK_FILL_VALUE, ZOLK_FILL_VALUE, ZOLK_FILL_VALUE};
    if (sensor_known) field_angle(pi->field_sums + at, normal, normal_length, &degrees, unit);
    rec->pitch[i] = float(degrees);
    if (work == nullptr || size_t(i) >= work->capacity) continue;
    PITCH_SAMPLE &sample = work->samples[i];
    for (size_t c = 0; c < C; ++c) {
      sample.unit_field[c] = float(unit[c]);
      for (size_t k = 0; k < PITCH_EXTRA_SUMS; ++k) {
        sample.averages[k][c] = float(pi->extra_sums[k][at + c]);
      }
    }
  }
}

int pitch_angle_source_status(uint32_t key, const char *exten, int16_t version, int16_t *state,
                              uint32_t *pitch_key) {
  if (ir_locate_ex(key, exten, version, 0) != ZOLK_SUCCESS) return PITCH_STATUS_NEVER_OPENED;
  const EX_INFO *ex = ginfo.cur_ex;
  const PITCH_INFO *pi = ex->pitch_info;
  *state = 0;
  *pitch_key = 0;
  if (!ex->pitch_wanted || pi == nullptr) return ZOLK_SUCCESS;
  if (pi->format != PITCH_CONSTANT) *pitch_key = pi->src.data_key;
  *state = pitch_state(pi->src.status);
  return ZOLK_SUCCESS;
}
