// Start and stop azimuth angles of the samples of a read: from the spin period and spin start of
// the data record and the sample times by sensor mode and sweep-step method, or fixed angles
// from the description's constants.
#include <cmath>

#include "zolk_reader/files_internal.h"

namespace {

// The sensor's value in constant block `block` (0 when absent).
float sensor_constant(const EX_INFO *ex, int block, int16_t sensor) {
  if (ex->consts == nullptr || !ir_sensor_in_description(sensor)) return 0.0f;
  return ex->consts[block * ex->n_sensors + sensor];
}

int32_t spin_time_offset(const EX_INFO *ex, int16_t sensor) {
  if (ex->spin_time_off == nullptr || !ir_sensor_in_description(sensor)) return 0;
  return ex->spin_time_off[sensor];
}

float to_angle(double degrees) {
  float angle = float(ir_normalise_angle(degrees));
  return angle >= 360.0f ? 0.0f : angle;  // a value just below 360 may round up to it
}

// Milliseconds of day of the begin of sweep step `step` of sensor.
double step_begin_of_day(int16_t sensor, int32_t step) {
  int64_t msec, nsec;
  ir_step_begin(sensor, step, &msec, &nsec);
  msec += nsec >= 0 ? nsec / IR_NS_PER_MS : -((-nsec + IR_NS_PER_MS - 1) / IR_NS_PER_MS);
  int64_t of_day = msec % IR_MS_PER_DAY;
  if (of_day < 0) of_day += IR_MS_PER_DAY;
  return double(of_day);
}

// Steps of sample j counted from the sweep's first step, for da_method 1, 2 and 3.
double step_units(const EX_INFO *ex, int32_t k) {
  const PTR_REC *p = ex->ptrs;
  const int16_t *steps = p->hdr_fmt_one->steps;
  if (ex->da_method == 1) return steps[k];
  const bool descending = p->hdr_n_step_vals > 1 && steps[1] < steps[0];
  return descending ? double(steps[0]) - steps[k] : double(steps[k]) - steps[0];
}

// Adds to each sample's start azimuth the angle the spin has turned by its begin (a mode or
// method that the rules do not name adds nothing).
void add_spin_angles(const EX_INFO *ex, int16_t sensor, int32_t count, double rate,
                     double period_ms, ZOX_DATA *rec) {
  const PTR_REC *p = ex->ptrs;
  const double spin_offset = spin_time_offset(ex, sensor);
  const double spin_start = *p->spin_start;
  const double base = double(ex->smp_begin_off.msec) + spin_offset - spin_start;
  for (int32_t j = 0; j < count; ++j) {
    const int32_t k = p->smp_index + j;
    double add = 0.0;
    switch (ex->sen_mode) {
      case 1:
      case 3:
        add = base * rate;
        break;
      case 4:
      case 5:
      case 6:
      case 7:
        add = (step_begin_of_day(sensor, k) + spin_offset - spin_start) * rate;
        break;
      case 0:
      case 2:
        if (ex->smp_id == 2)
          add = (j * period_ms + base) * rate;
        else if (ex->da_method == 0)
          add = (period_ms * k + base) * rate;
        else if (ex->da_method >= 1 && ex->da_method <= 3)
          add = (step_units(ex, k) * period_ms + base) * rate;
        break;
      default:
        break;
    }
    rec->start_az[j] = float(rec->start_az[j] + add);
  }
}

}  // namespace

double ir_normalise_angle(double degrees) {
  if (degrees > 3600.0 || degrees < -3600.0) degrees = std::fmod(degrees, 360.0);
  while (degrees < 0.0) degrees += 360.0;
  while (degrees >= 360.0) degrees -= 360.0;
  return degrees;
}

int ir_fill_angle_array(char full, int16_t sensor, ZOX_DATA *rec) {
  const EX_INFO *ex = ginfo.cur_ex;
  if (ex->header_format == HEADER_TENSOR) return TENSOR_MIX_UP;
  if (rec->no_angles) {
    rec->n_angles = 0;
    return ZOLK_SUCCESS;
  }
  const PTR_REC *p = ex->ptrs;
  int32_t count = ir_sample_count(full);
  if (count < 0) count = 0;

  const float base = sensor_constant(ex, 0, sensor);
  for (int32_t j = 0; j < count; ++j) {
    rec->start_az[j] = base;
    rec->stop_az[j] = 0.0f;
  }
  rec->n_angles = uint16_t(count);
  if (ex->phi_method == 1) {
    for (int32_t j = 0; j < count; ++j) {
      rec->start_az[j] = sensor_constant(ex, 4, sensor);
      rec->stop_az[j] = sensor_constant(ex, 5, sensor);
    }
    return ZOLK_SUCCESS;
  }

  const uint32_t period = *p->spin_period;
  if (period == 0) {
    // Without a spin period the spin start word holds the angle in hundredths of a degree.
    for (int32_t j = 0; j < count; ++j) {
      rec->start_az[j] = float(rec->start_az[j] + *p->spin_start / 100.0);
      rec->stop_az[j] = rec->start_az[j];
    }
    return ZOLK_SUCCESS;
  }
  const double period_ms = ex->accum_time.msec + ex->accum_time.nsec * 1e-6 + ex->lat_time.msec +
                           ex->lat_time.nsec * 1e-6;
  const double rate = 360.0 / period;
  const double span = period_ms * rate;
  add_spin_angles(ex, sensor, count, rate, period_ms, rec);
  for (int32_t j = 0; j < count; ++j) rec->start_az[j] = to_angle(rec->start_az[j]);

  const bool stop_at_next = (ex->sen_mode == 0 || ex->sen_mode == 2) && ex->da_method == 3;
  for (int32_t j = 0; j < count; ++j) {
    const bool next = stop_at_next && j + 1 < count;
    rec->stop_az[j] = to_angle(next ? rec->start_az[j + 1] : rec->start_az[j] + span);
  }
  return ZOLK_SUCCESS;
}
