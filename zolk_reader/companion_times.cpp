// The primary's sample intervals and the part of each that a companion record covers.
//
// Times are compared as whole instants (date, milliseconds, nanoseconds), so that samples and
// records that cross midnight or a year's end are measured over their true span.
#include <algorithm>

#include "zolk_reader/companion_averaging.h"

namespace {

constexpr int64_t NS_PER_MS = IR_NS_PER_MS;
constexpr int64_t NS_PER_DAY = int64_t(IR_MS_PER_DAY) * NS_PER_MS;

// Instants further apart than this many days count as this far apart: no sample or record is
// that long, and the nanosecond arithmetic stays in range for any dates a file holds.
constexpr int64_t MAX_DAYS_APART = 100000;

ir_instant instant_of(const record_time &t) {
  return ir_make_instant(t.year, t.day, t.msec, t.nsec);
}

record_time record_time_of(const ir_instant &t) {
  return record_time{t.year, t.day, t.msec, t.nsec};
}

// Nanoseconds from a to b; negative when b lies before a.
int64_t ns_between(const ir_instant &a, const ir_instant &b) {
  const int64_t days = std::clamp<int64_t>(ir_days_between(a.year, a.day, b.year, b.day),
                                           -MAX_DAYS_APART, MAX_DAYS_APART);
  return days * NS_PER_DAY + int64_t(b.msec - a.msec) * NS_PER_MS + (b.nsec - a.nsec);
}

// Sweep step k of the primary's current header; 0 beyond the steps present.
int64_t header_step(const PTR_REC *p, int64_t k) {
  if (p->hdr_fmt_one == nullptr || k < 0 || k >= p->hdr_n_step_vals) return 0;
  return p->hdr_fmt_one->steps[k];
}

// How many sample periods after the delivered begin sample i begins (sensor modes 0 and 2):
// by the sample's place for a single-step source, else by the description's da_method from
// the header's sweep steps. A da_method without a rule places every sample at the begin.
int64_t periods_before(const EX_INFO *ex, int64_t k0, int32_t i) {
  if (ex->smp_id == 2) return i;
  const PTR_REC *p = ex->ptrs;
  const int64_t step = header_step(p, k0 + i), first = header_step(p, 0);
  switch (ex->da_method) {
    case 0:
      return k0 + i;
    case 1:
      return step;
    case 2:
    case 3:
      return header_step(p, 1) >= first ? step - first : first - step;
    default:
      return 0;
  }
}

// Sensor modes 0 and 2: the samples follow each other one accumulation and latency apart,
// from the delivered begin; each ends where the next begins and the last at the delivered end.
void periodic_intervals(const EX_INFO *ex, const ZOX_DATA *rec, int32_t n, record_time *begin,
                        record_time *end) {
  const int64_t period_ms = int64_t(ex->accum_time.msec) + ex->lat_time.msec;
  const int64_t period_ns = int64_t(ex->accum_time.nsec) + ex->lat_time.nsec;
  const record_time &first = rec->smp_begin;
  const int64_t k0 = ex->ptrs->smp_index;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t d = periods_before(ex, k0, i);
    begin[i] = record_time_of(ir_make_instant(first.year, first.day, first.msec + d * period_ms,
                                              first.nsec + d * period_ns));
  }
  for (int32_t i = 0; i + 1 < n; ++i) end[i] = begin[i + 1];
  if (n == 1 && ex->da_method == 0) {
    end[0] = record_time_of(ir_make_instant(begin[0].year, begin[0].day, begin[0].msec + period_ms,
                                            begin[0].nsec + period_ns));
  } else {
    end[n - 1] = rec->smp_end;
  }
}

// Sensor modes 4 to 7: each sample's own begin and end for the sensor at its sweep step.
void stepwise_intervals(EX_INFO *ex, int16_t sensor, char full, int32_t n, record_time *begin,
                        record_time *end) {
  PTR_REC *p = ex->ptrs;
  const int32_t k0 = p->smp_index;
  const ms_ns_time begin_off = ex->smp_begin_off, end_off = ex->smp_end_off;
  const int32_t begin_days = ex->smp_begin_days, end_days = ex->smp_end_days;
  const int16_t year = *p->year, day = *p->day;
  for (int32_t i = 0; i < n; ++i) {
    p->smp_index = k0 + i;
    ir_sample_time(sensor, full);
    begin[i] = record_time_of(ir_make_instant(
        year, day, int64_t(ex->smp_begin_days) * IR_MS_PER_DAY + ex->smp_begin_off.msec,
        ex->smp_begin_off.nsec));
    end[i] = record_time_of(
        ir_make_instant(year, day, int64_t(ex->smp_end_days) * IR_MS_PER_DAY + ex->smp_end_off.msec,
                        ex->smp_end_off.nsec));
  }
  p->smp_index = k0;
  ex->smp_begin_off = begin_off;
  ex->smp_end_off = end_off;
  ex->smp_begin_days = begin_days;
  ex->smp_end_days = end_days;
}

}  // namespace

int ir_companion_sample_times(COMPANION_SOURCE *src, const ZOX_DATA *rec, int16_t sensor, int32_t n,
                              char full, int end_before_begin) {
  EX_INFO *ex = ginfo.cur_ex;
  if (ex->header_format == HEADER_TENSOR) return TENSOR_MIX_UP;
  src->all_equal = 0;
  if (n <= 0) return ZOLK_SUCCESS;
  record_time *begin = src->smp_begin, *end = src->smp_end;
  switch (ex->sen_mode) {
    case 1:
    case 3:
      std::fill(begin, begin + n, rec->smp_begin);
      std::fill(end, end + n, rec->smp_end);
      break;
    case 0:
    case 2:
      periodic_intervals(ex, rec, n, begin, end);
      break;
    default:
      stepwise_intervals(ex, sensor, full, n, begin, end);
      break;
  }
  bool all_equal = true;
  const ir_instant first = instant_of(begin[0]);
  for (int32_t i = 0; i < n; ++i) {
    const ir_instant b = instant_of(begin[i]);
    if (ns_between(b, instant_of(end[i])) < 0) return end_before_begin;
    all_equal = all_equal && ir_compare_instants(b, first) == 0;
  }
  src->all_equal = all_equal;
  return ZOLK_SUCCESS;
}

float ir_companion_time_frac(COMPANION_SOURCE *src, int32_t g, int c) {
  const ir_instant b = instant_of(src->smp_begin[g]), e = instant_of(src->smp_end[g]);
  const ir_instant rb = instant_of(src->rec_begin), re = instant_of(src->rec_end);
  COMPANION_COMPONENT &component = src->comp[c];
  const int end_order = ir_compare_instants(e, re);
  if (end_order < 0) {  // the record reaches past the sample: keep it for the next one
    component.need_record = 0;
    component.done = 1;
  } else if (end_order == 0) {
    component.need_record = 1;
    component.done = 1;
  } else {
    component.need_record = 1;
  }
  const int64_t length = ns_between(b, e);
  if (length <= 0) return -1.0f;
  // The true overlap of record and sample, so that the fractions of the records covering a
  // sample add up to the part of it they cover and the average weighs each record fairly.
  const ir_instant &from = ir_compare_instants(rb, b) > 0 ? rb : b;
  const ir_instant &to = ir_compare_instants(re, e) < 0 ? re : e;
  const int64_t overlap = ns_between(from, to);
  if (overlap < 0) return -1.0f;
  return float(double(overlap) / double(length));
}
