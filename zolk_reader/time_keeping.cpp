// Time keeping: dates across year ends, the timing words of a header record, the begin and end
// of every sample and sensor set, and the cursors that walk a data record.
//
// Offsets from a header's day are summed in 64 bits from values held in 32 bits, so that no
// record, however malformed, overflows the arithmetic; stored steps and offsets saturate.
#include <climits>
#include <cstdlib>

#include "zolk_reader/files_internal.h"

namespace {

int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t floor_mod(int64_t a, int64_t b) { return a - floor_div(a, b) * b; }

int32_t saturate(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

// Days before January 1 of year, counted from a fixed origin.
int64_t days_before_year(int64_t year) {
  const int64_t y = year - 1;
  return 365 * y + floor_div(y, 4) - floor_div(y, 100) + floor_div(y, 400);
}

const int64_t kPow10[] = {1LL,       10LL,       100LL,       1000LL,       10000LL,      100000LL,
                          1000000LL, 10000000LL, 100000000LL, 1000000000LL, 10000000000LL};
constexpr int kMaxPow10 = 10;

// The sensor-mode bits s1, s2, s3 as signed numbers.
void mode_bits(const EX_INFO *ex, int64_t *s1, int64_t *s2, int64_t *s3) {
  *s1 = int8_t(ex->sen_mode_bits[0]);
  *s2 = int8_t(ex->sen_mode_bits[1]);
  *s3 = int8_t(ex->sen_mode_bits[2]);
}

// step(k) of the header's sweep steps counted from 1; 0 beyond those present.
int64_t sweep_step(const PTR_REC *p, int32_t k) {
  if (p->hdr_fmt_one == nullptr || k < 1 || k > p->hdr_n_step_vals) return 0;
  return p->hdr_fmt_one->steps[k - 1];
}

// Steps a sweep spans by the description's da_method (M at least 2 for method 3's spacing).
int64_t steps_by_method(const EX_INFO *ex) {
  const PTR_REC *p = ex->ptrs;
  const int64_t m = p->hdr_n_steps;
  switch (ex->da_method) {
    case 0:
      return m;
    case 1:
      return ex->swp_len;
    case 3:
      return m == 1 ? 1 : m * std::llabs(sweep_step(p, 2) - sweep_step(p, 1));
    default:
      return std::llabs(sweep_step(p, int32_t(m)) - sweep_step(p, 1));
  }
}

int32_t sensor_time_offset(const EX_INFO *ex, int16_t sensor) {
  if (ex->sen_time_off == nullptr || sensor < 0 || sensor >= ex->n_sensors) return 0;
  return ex->sen_time_off[sensor];
}

// Splits an offset from the header's day into whole days, ms of day and ns within the ms.
void split_offset(int64_t msec, int64_t nsec, ms_ns_time *offset, int32_t *days) {
  if (nsec >= 0 && nsec < IR_NS_PER_MS && msec >= 0 && msec < IR_MS_PER_DAY) {
    *offset = {int32_t(msec), int32_t(nsec)};
    *days = 0;
    return;
  }
  msec += floor_div(nsec, IR_NS_PER_MS);
  offset->nsec = int32_t(floor_mod(nsec, IR_NS_PER_MS));
  *days = saturate(floor_div(msec, IR_MS_PER_DAY));
  offset->msec = int32_t(floor_mod(msec, IR_MS_PER_DAY));
}

record_time to_record_time(const ir_instant &instant) {
  return record_time{instant.year, instant.day, instant.msec, instant.nsec};
}

}  // namespace

int ir_days_in_year(int year) {
  return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 366 : 365;
}

void ir_adjust_year_day(int16_t *year, int16_t *day, char back) {
  if (back) {
    if (--*day < 1) {
      --*year;
      *day = int16_t(ir_days_in_year(*year));
    }
  } else if (++*day > ir_days_in_year(*year)) {
    ++*year;
    *day = 1;
  }
}

void ir_add_days(int16_t *year, int16_t *day, int64_t days) {
  // Nothing to carry: a day of every year stays as it is.
  if (days == 0 && *day >= 1 && *day <= 365) return;
  const int64_t ordinal = days_before_year(*year) + *day + days;
  // Estimate the year, then correct it by whole years.
  int64_t y = floor_div(ordinal * 400, 146097) + 1;
  while (days_before_year(y) >= ordinal) --y;
  while (days_before_year(y + 1) < ordinal) ++y;
  *year = int16_t(y);
  *day = int16_t(ordinal - days_before_year(y));
}

int64_t ir_days_between(int year1, int day1, int year2, int day2) {
  return (days_before_year(year2) + day2) - (days_before_year(year1) + day1);
}

void adjust_time(int16_t *year, int16_t *day, int32_t *time, char unit) {
  const int32_t day_length = unit == 1 ? 86400 : IR_MS_PER_DAY;
  while (*time < 0) {
    *time += day_length;
    ir_adjust_year_day(year, day, 1);
  }
  while (*time >= day_length) {
    *time -= day_length;
    ir_adjust_year_day(year, day, 0);
  }
}

ms_ns_time ir_instrument_timing(uint32_t value, int8_t unit) {
  if (unit >= -3) {
    const int exponent = unit + 3;
    if (value == 0) return {0, 0};
    // Past INT32_MAX the product saturates; checked before multiplying, since a count times
    // 10^10 passes even 64 bits.
    if (exponent > kMaxPow10 || int64_t(value) > INT32_MAX / kPow10[exponent])
      return {INT32_MAX, 0};
    return {int32_t(int64_t(value) * kPow10[exponent]), 0};
  }
  // A 32-bit count stays below 10^10: beyond that power a quotient is 0.
  const int divisor_exponent = -(unit + 3);  // 1 or more
  const bool whole_ms = divisor_exponent <= kMaxPow10;
  const int64_t msec = whole_ms ? int64_t(value) / kPow10[divisor_exponent] : 0;
  const int64_t rest = whole_ms ? int64_t(value) % kPow10[divisor_exponent] : int64_t(value);
  const int ns_exponent = unit + 9;  // 5 at most here
  int64_t nsec = 0;
  if (ns_exponent >= 0)
    nsec = rest * kPow10[ns_exponent];
  else if (-ns_exponent <= kMaxPow10)
    nsec = rest / kPow10[-ns_exponent];
  return {int32_t(msec), int32_t(nsec)};
}

ir_instant ir_normalise_instant(int16_t year, int16_t day, int64_t msec, int64_t nsec) {
  msec += floor_div(nsec, IR_NS_PER_MS);
  ir_instant instant;
  instant.nsec = int32_t(floor_mod(nsec, IR_NS_PER_MS));
  instant.msec = int32_t(floor_mod(msec, IR_MS_PER_DAY));
  instant.year = year;
  instant.day = day;
  ir_add_days(&instant.year, &instant.day, floor_div(msec, IR_MS_PER_DAY));
  return instant;
}

ir_instant ir_request_instant(int16_t year, int16_t day, int32_t sec, int32_t nsec) {
  return ir_make_instant(year, day, int64_t(sec) * 1000, nsec);
}

void ir_get_time_components() {
  EX_INFO *ex = ginfo.cur_ex;
  const PTR_REC *p = ex->ptrs;
  ex->accum_time = ir_instrument_timing(*p->accum_time, *p->time_units);
  ex->lat_time = ir_instrument_timing(*p->lat_time, int8_t(ex->data_lat_units));
  ex->swp_reset_time = ir_instrument_timing(*p->swp_reset_time, int8_t(ex->swp_reset_units));
  ex->sen_reset_time = ir_instrument_timing(*p->sen_reset_time, int8_t(ex->sen_reset_units));

  ++ex->timing_stamp;

  const int64_t t = int64_t(ex->accum_time.msec) + ex->lat_time.msec;
  const int64_t tn = int64_t(ex->accum_time.nsec) + ex->lat_time.nsec;
  ex->smp_period = {saturate(t), saturate(tn)};

  int64_t s1, s2, s3;
  mode_bits(ex, &s1, &s2, &s3);
  const int64_t n = p->hdr_n_sensors;
  const int64_t m = p->hdr_n_steps;
  const auto smp_step = [&](int64_t period, int64_t sweep_reset) {
    return s3 * (s1 * period + (1 - s1) * ((n * s2 - s2 + 1) * period + sweep_reset));
  };
  const auto sen_step = [&](int64_t period, int64_t sweep_reset) {
    return s2 * ((1 - s1) * period + s1 * ((s3 * (m - 1) + 1) * period + sweep_reset));
  };
  ex->smp_step = {saturate(smp_step(t, ex->swp_reset_time.msec)),
                  saturate(smp_step(tn, ex->swp_reset_time.nsec))};
  ex->sen_step = {saturate(sen_step(t, ex->swp_reset_time.msec)),
                  saturate(sen_step(tn, ex->swp_reset_time.nsec))};
}

void ir_step_begin(int16_t sensor, int32_t step, int64_t *msec, int64_t *nsec) {
  const EX_INFO *ex = ginfo.cur_ex;
  const PTR_REC *p = ex->ptrs;
  *msec = int64_t(sensor_time_offset(ex, sensor)) + *p->rec_time + ex->set_off.msec +
          int64_t(step) * ex->smp_step.msec + int64_t(p->sen_index) * ex->sen_step.msec;
  *nsec = int64_t(p->nsec != nullptr ? *p->nsec : 0) + ex->set_off.nsec +
          int64_t(step) * ex->smp_step.nsec + int64_t(p->sen_index) * ex->sen_step.nsec;
}

void ir_sample_time(int16_t sensor, char full) {
  EX_INFO *ex = ginfo.cur_ex;
  const PTR_REC *p = ex->ptrs;
  int64_t begin_ms, begin_ns, end_ms, end_ns;
  ir_step_begin(sensor, p->smp_index, &begin_ms, &begin_ns);

  int64_t s1, s2, s3;
  mode_bits(ex, &s1, &s2, &s3);
  if (s3 == 0) {
    end_ms = begin_ms + ex->smp_period.msec;
    end_ns = begin_ns + ex->smp_period.nsec;
  } else {
    int64_t steps;
    if (ex->smp_id == 2)
      steps = ir_sample_count(full) == 1 ? p->smp_index + 1 : p->hdr_n_steps;
    else
      steps = steps_by_method(ex);
    ir_step_begin(sensor, saturate(steps), &end_ms, &end_ns);
  }
  split_offset(begin_ms, begin_ns, &ex->smp_begin_off, &ex->smp_begin_days);
  split_offset(end_ms, end_ns, &ex->smp_end_off, &ex->smp_end_days);
}

namespace {

// The nanoseconds word of the record, 0 when it has none.
int32_t record_nsec(const PTR_REC *p) { return p->nsec != nullptr ? *p->nsec : 0; }

// Whether kept holds the times of a read of sensor at the source's present state: every input
// of ir_sample_time and of the sensor-set times is the same (those of the header record and
// the description by the layout serial, the header's timing by its stamp).
bool same_read_times(const EX_INFO *ex, int16_t sensor, char full, const READ_TIMES &kept) {
  const PTR_REC *p = ex->ptrs;
  return kept.valid && kept.layout_serial == ex->layout_serial &&
         kept.timing_stamp == ex->timing_stamp && kept.smp_index == p->smp_index &&
         kept.sen_index == p->sen_index && kept.set_off.msec == ex->set_off.msec &&
         kept.set_off.nsec == ex->set_off.nsec && kept.rec_time == *p->rec_time &&
         kept.rec_nsec == record_nsec(p) && kept.full == (full != 0) &&
         kept.sensor_offset == sensor_time_offset(ex, sensor);
}

// Keeps the inputs of a read of sensor at the source's present state in kept.
void keep_read_inputs(const EX_INFO *ex, int16_t sensor, char full, READ_TIMES *kept) {
  const PTR_REC *p = ex->ptrs;
  kept->layout_serial = ex->layout_serial;
  kept->timing_stamp = ex->timing_stamp;
  kept->rec_time = *p->rec_time;
  kept->rec_nsec = record_nsec(p);
  kept->smp_index = p->smp_index;
  kept->sen_index = p->sen_index;
  kept->set_off = ex->set_off;
  kept->sensor_offset = sensor_time_offset(ex, sensor);
  kept->full = full != 0;
  kept->within_span = 0;
  kept->valid = 1;
}

// Computes the sample's offsets (into ex, as ir_sample_time) and the four times of a read into
// times.
void compute_read_times(EX_INFO *ex, int16_t sensor, char full, READ_TIMES *times) {
  const PTR_REC *p = ex->ptrs;
  ir_sample_time(sensor, full);
  times->smp_begin_off = ex->smp_begin_off;
  times->smp_end_off = ex->smp_end_off;
  times->smp_begin_days = ex->smp_begin_days;
  times->smp_end_days = ex->smp_end_days;
  const int16_t year = *p->year, day = *p->day;
  times->smp_begin = to_record_time(ir_make_instant(
      year, day, int64_t(ex->smp_begin_days) * IR_MS_PER_DAY + ex->smp_begin_off.msec,
      ex->smp_begin_off.nsec));
  times->smp_end = to_record_time(
      ir_make_instant(year, day, int64_t(ex->smp_end_days) * IR_MS_PER_DAY + ex->smp_end_off.msec,
                      ex->smp_end_off.nsec));

  const int64_t set_ms = int64_t(*p->rec_time) + ex->set_off.msec;
  const int64_t set_ns = int64_t(record_nsec(p)) + ex->set_off.nsec;
  const bool single =
      ex->header_format == HEADER_TENSOR || (ex->smp_id == 2 && ex->max_packing == 1);
  const int64_t c = single ? 1 : p->hdr_n_steps - 1;
  const int64_t span_ms = c * ex->smp_step.msec +
                          int64_t(p->hdr_n_sensors - 1) * ex->sen_step.msec + ex->smp_period.msec +
                          ex->swp_reset_time.msec + ex->sen_reset_time.msec;
  const int64_t span_ns = c * ex->smp_step.nsec +
                          int64_t(p->hdr_n_sensors - 1) * ex->sen_step.nsec + ex->smp_period.nsec +
                          ex->swp_reset_time.nsec + ex->sen_reset_time.nsec;
  times->set_begin = to_record_time(ir_make_instant(year, day, set_ms, set_ns));
  times->set_end = to_record_time(ir_make_instant(year, day, set_ms + span_ms, set_ns + span_ns));
}

}  // namespace

void ir_read_drec_times(ZOX_DATA *rec, int16_t sensor, char full) {
  EX_INFO *ex = ginfo.cur_ex;
  rec->accum_time = ex->accum_time;
  rec->lat_time = ex->lat_time;
  rec->swp_reset_time = ex->swp_reset_time;
  rec->sen_reset_time = ex->sen_reset_time;

  // The reads of a sensor set's other sensors mostly share every input: their times are
  // computed once.
  READ_TIMES &times = ex->read_times;
  if (same_read_times(ex, sensor, full, times)) {
    ex->smp_begin_off = times.smp_begin_off;
    ex->smp_end_off = times.smp_end_off;
    ex->smp_begin_days = times.smp_begin_days;
    ex->smp_end_days = times.smp_end_days;
  } else {
    compute_read_times(ex, sensor, full, &times);
    keep_read_inputs(ex, sensor, full, &times);
  }
  rec->smp_begin = times.smp_begin;
  rec->smp_end = times.smp_end;
  rec->set_begin = times.set_begin;
  rec->set_end = times.set_end;
}

int ir_advance_time_pointers(char full) {
  EX_INFO *ex = ginfo.cur_ex;
  PTR_REC *p = ex->ptrs;
  const int32_t m = p->hdr_n_steps;
  const int32_t n = p->hdr_n_sensors;
  const int32_t increment = (ex->smp_id == 2 && !full) ? 1 : m;
  bool new_set = false;
  switch (ex->sen_mode) {
    case 0:
      p->smp_index += increment;
      if (p->smp_index >= m) {
        p->smp_index = 0;
        if (++p->sen_index >= n) {
          p->sen_index = 0;
          new_set = true;
        }
      }
      break;
    case 1:
    case 5:
      if (++p->sen_index >= n) {
        p->sen_index = 0;
        new_set = true;
      }
      break;
    case 2:
    case 6:
      if (ex->smp_id == 2) {
        p->smp_index += increment;
        if (p->smp_index >= m) {
          p->smp_index = 0;
          new_set = true;
        }
      } else {
        new_set = true;
      }
      break;
    case 4:
      if (++p->sen_index >= n) {
        p->sen_index = 0;
        p->smp_index += increment;
        if (p->smp_index >= m) {
          p->smp_index = 0;
          new_set = true;
        }
      }
      break;
    default:  // 3, 7, and modes no description should hold: never stand still
      new_set = true;
      break;
  }
  if (!new_set) return 0;
  ++p->set_index;
  p->set_advanced = 1;
  return 1;
}

void ir_reset_sen_set_time() {
  EX_INFO *ex = ginfo.cur_ex;
  PTR_REC *p = ex->ptrs;
  const int64_t m = p->hdr_n_steps;
  int64_t steps;
  if (ex->smp_id == 2 || ex->smp_id == 3)
    steps = m;
  else
    steps = m == 1 ? 1 : steps_by_method(ex);
  const int64_t n = p->hdr_n_sensors;
  ex->set_off.msec =
      saturate(ex->set_off.msec + (n - 1) * ex->sen_step.msec + (steps - 1) * ex->smp_step.msec +
               ex->swp_reset_time.msec + ex->sen_reset_time.msec + ex->smp_period.msec);
  ex->set_off.nsec =
      saturate(ex->set_off.nsec + (n - 1) * ex->sen_step.nsec + (steps - 1) * ex->smp_step.nsec +
               ex->swp_reset_time.nsec + ex->sen_reset_time.nsec + ex->smp_period.nsec);
  const int64_t set_bytes = (p->set_bits + 7) / 8;
  ex->bit_off = saturate(ex->bit_off + 8 * set_bytes);
}

int ir_read_drec_time_advance(ZOX_DATA *rec, char full, char found) {
  EX_INFO *ex = ginfo.cur_ex;
  PTR_REC *p = ex->ptrs;
  p->set_advanced = 0;
  p->advancing = 1;
  if (ir_advance_time_pointers(full)) ir_reset_sen_set_time();
  if (p->set_index >= p->set_count) {
    // The record is used up: its successor starts from its own record time.
    p->set_index = 0;
    ex->set_off = {0, 0};
    ex->bit_off = 0;
    const int status = ir_new_data_record(found);
    if (status != ZOLK_SUCCESS) return status;
  }
  return ir_new_header_record(found, rec);
}
