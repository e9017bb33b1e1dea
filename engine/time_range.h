// The job's time range in the form the reader takes it (year, day of year, seconds of day and
// nanoseconds of the begin and of the end), and the small time arithmetic the engine's steps
// share: a time brought into its day, the order of two times, and a reader record time as a
// time of this form.
#pragma once

#include <cstdint>
#include <string>

class ZOLKtoPDSdata;
struct record_time;

// A time as the engine and the reader's public calls take it.
struct Z2P_time {
  int16_t year;
  int16_t day;          // day of year
  int32_t seconds;      // seconds of day
  int32_t nanoseconds;  // within the second
};

// The begin is the time block's start year, start day, START_TIME value and start residual in
// nanoseconds; the end likewise from the stop. The nanoseconds always lie in 0 to 999,999,999.
// When the begin seconds are 0 or more (not a real-time request), the whole seconds of a
// residual outside that range are carried into the seconds, and begin and end are each
// brought into their day with adjust_time, across year ends; a real-time request keeps its
// seconds (they select the real-time mode) and only the residual's part within its second.
void Z2P_get_time_range(ZOLKtoPDSdata *job, int16_t *beginYear, int16_t *beginDay,
                        int32_t *beginSeconds, int32_t *beginNanoseconds, int16_t *endYear,
                        int16_t *endDay, int32_t *endSeconds, int32_t *endNanoseconds);

// Z2P_get_time_range into two times.
void Z2P_job_range(ZOLKtoPDSdata *job, Z2P_time *begin, Z2P_time *end);

// A time of year, day of year, seconds of day and a residual of nanoseconds of any size: the
// residual's part within its second becomes the nanoseconds; with normalise set its whole
// seconds go into the seconds (held within 32 bits) and the time is brought into its day with
// adjust_time, across year ends.
Z2P_time Z2P_make_time(int32_t year, int32_t day, int32_t seconds, int64_t residual,
                       bool normalise);

// -1, 0 or 1 as a lies before, at or after b: by year, then day, seconds and nanoseconds.
int Z2P_compare_times(const Z2P_time &a, const Z2P_time &b);

// A record time (milliseconds of day and nanoseconds within the millisecond) as seconds of day
// and nanoseconds within the second.
Z2P_time Z2P_record_time(const record_time &time);

// The START_TIME or STOP_TIME text of a time block, "%04d%03d %02ld %02ld %02ld" of year, day
// of year and the hour, minute and second of the seconds of day (not brought into the day: 24
// hours or 60 minutes stay as they are).
std::string Z2P_time_text(int year, int day, long seconds);
