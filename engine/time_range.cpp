// The job's time range for the reader, from the job's time block, and the engine's time helpers.
#include "engine/time_range.h"

#include <cstdint>
#include <cstdio>

#include "blocks/zolk_time.h"
#include "engine/job.h"
#include "zolk_reader/zolk.h"

namespace {

const int64_t kNanosecondsPerSecond = 1000000000;
const int32_t kNanosecondsPerMillisecond = 1000000;

}  // namespace

// Splits residual into whole seconds and a remainder in 0..999999999. Example: residual -1 gives
// nanoseconds 999999999 and carried -1. Without normalise the carry is dropped and seconds stay as
// given.
Z2P_time Z2P_make_time(int32_t year, int32_t day, int32_t seconds, int64_t residual,
                       bool normalise) {
  int64_t carried = residual / kNanosecondsPerSecond;
  int64_t nanoseconds = residual % kNanosecondsPerSecond;
  if (nanoseconds < 0) {
    nanoseconds += kNanosecondsPerSecond;
    --carried;
  }
  Z2P_time time{static_cast<int16_t>(year), static_cast<int16_t>(day), seconds,
                static_cast<int32_t>(nanoseconds)};
  if (!normalise) return time;
  // The carried seconds are added in 64 bits and clamped to the int32 range. The result goes to
  // adjust_time together with year and day.
  int64_t total = int64_t{seconds} + carried;
  if (total > INT32_MAX) total = INT32_MAX;
  if (total < INT32_MIN) total = INT32_MIN;
  time.seconds = static_cast<int32_t>(total);
  adjust_time(&time.year, &time.day, &time.seconds, 1);
  return time;
}

// Compares field by field, from year down to nanoseconds, and answers -1, 0 or 1.
int Z2P_compare_times(const Z2P_time &a, const Z2P_time &b) {
  if (a.year != b.year) return a.year < b.year ? -1 : 1;
  if (a.day != b.day) return a.day < b.day ? -1 : 1;
  if (a.seconds != b.seconds) return a.seconds < b.seconds ? -1 : 1;
  if (a.nanoseconds != b.nanoseconds) return a.nanoseconds < b.nanoseconds ? -1 : 1;
  return 0;
}

// Example: msec 5250 and nsec 300 give 5 seconds and 250000300 nanoseconds.
Z2P_time Z2P_record_time(const record_time &time) {
  return Z2P_time{time.year, time.day, (time.nsec / kNanosecondsPerMillisecond + time.msec) / 1000,
                  (time.msec % 1000) * kNanosecondsPerMillisecond + time.nsec};
}

void Z2P_get_time_range(ZOLKtoPDSdata *job, int16_t *beginYear, int16_t *beginDay,
                        int32_t *beginSeconds, int32_t *beginNanoseconds, int16_t *endYear,
                        int16_t *endDay, int32_t *endSeconds, int32_t *endNanoseconds) {
  const ZolkTimeStruct *time = job->getTimeData();
  const int32_t startSeconds = time->items[ZT_START_TIME].value;
  // A negative start time turns off carrying and adjust_time for both the begin and the end.
  const bool normalise = startSeconds >= 0;
  const Z2P_time begin = Z2P_make_time(time->startYear, time->startDay, startSeconds,
                                       ZolkStartTimeNanosecond(time), normalise);
  const Z2P_time end = Z2P_make_time(time->stopYear, time->stopDay, time->items[ZT_STOP_TIME].value,
                                     ZolkStopTimeNanosecond(time), normalise);
  *beginYear = begin.year;
  *beginDay = begin.day;
  *beginSeconds = begin.seconds;
  *beginNanoseconds = begin.nanoseconds;
  *endYear = end.year;
  *endDay = end.day;
  *endSeconds = end.seconds;
  *endNanoseconds = end.nanoseconds;
}

void Z2P_job_range(ZOLKtoPDSdata *job, Z2P_time *begin, Z2P_time *end) {
  Z2P_get_time_range(job, &begin->year, &begin->day, &begin->seconds, &begin->nanoseconds,
                     &end->year, &end->day, &end->seconds, &end->nanoseconds);
}

// Example: year 2001, day 45, seconds 3725 give "2001045 01 02 05".
std::string Z2P_time_text(int year, int day, long seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d%03d %02ld %02ld %02ld", year, day, seconds / 3600,
                seconds % 3600 / 60, seconds % 60);
  return text;
}
