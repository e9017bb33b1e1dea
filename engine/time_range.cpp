// The job's time range for the reader, from the job's time block.
#include "engine/time_range.h"

#include <cstdint>

#include "blocks/zolk_time.h"
#include "engine/job.h"
#include "zolk_reader/zolk.h"

namespace {

const int64_t kNanosecondsPerSecond = 1000000000;

struct Instant {
  int16_t year, day;
  int32_t seconds, nanoseconds;
};

// A time of the block: its year, day and seconds with a residual of any size. With normalise
// set, the residual's whole seconds go into the seconds (held within 32 bits) and the time is
// brought into its day.
Instant InstantOf(int32_t year, int32_t day, int32_t seconds, int64_t residual, bool normalise) {
  int64_t carried = residual / kNanosecondsPerSecond;
  int64_t nanoseconds = residual % kNanosecondsPerSecond;
  if (nanoseconds < 0) {
    nanoseconds += kNanosecondsPerSecond;
    --carried;
  }
  Instant instant{static_cast<int16_t>(year), static_cast<int16_t>(day), seconds,
                  static_cast<int32_t>(nanoseconds)};
  if (!normalise) return instant;
  int64_t total = int64_t{seconds} + carried;
  if (total > INT32_MAX) total = INT32_MAX;
  if (total < INT32_MIN) total = INT32_MIN;
  instant.seconds = static_cast<int32_t>(total);
  adjust_time(&instant.year, &instant.day, &instant.seconds, 1);
  return instant;
}

}  // namespace

void Z2P_get_time_range(ZOLKtoPDSdata *job, int16_t *beginYear, int16_t *beginDay,
                        int32_t *beginSeconds, int32_t *beginNanoseconds, int16_t *endYear,
                        int16_t *endDay, int32_t *endSeconds, int32_t *endNanoseconds) {
  const ZolkTimeStruct *time = job->getTimeData();
  const int32_t startSeconds = time->items[ZT_START_TIME].value;
  const bool normalise = startSeconds >= 0;
  const Instant begin = InstantOf(time->startYear, time->startDay, startSeconds,
                                  ZolkStartTimeNanosecond(time), normalise);
  const Instant end = InstantOf(time->stopYear, time->stopDay, time->items[ZT_STOP_TIME].value,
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
