// The job's time range in the form the reader takes it: year, day of year, seconds of day and
// nanoseconds of the begin and of the end.
#pragma once

#include <cstdint>

class ZOLKtoPDSdata;

// The begin is the time block's start year, start day, START_TIME value and start residual in
// nanoseconds; the end likewise from the stop. The nanoseconds always lie in 0 to 999,999,999.
// When the begin seconds are 0 or more (not a real-time request), the whole seconds of a
// residual outside that range are carried into the seconds, and begin and end are each
// brought into their day with adjust_time, across year ends; a real-time request keeps its
// seconds (they select the real-time mode) and only the residual's part within its second.
void Z2P_get_time_range(ZOLKtoPDSdata *job, int16_t *beginYear, int16_t *beginDay,
                        int32_t *beginSeconds, int32_t *beginNanoseconds, int16_t *endYear,
                        int16_t *endDay, int32_t *endSeconds, int32_t *endNanoseconds);
