// Dates across year ends and leap years, the unit exponents of the header's timing words, and
// whole-time comparison.
#include <gtest/gtest.h>

#include "zolk_reader/files_internal.h"

namespace {

struct AdjustCase {
  int16_t year, day;
  int32_t time;
  char unit;
  int16_t want_year, want_day;
  int32_t want_time;
};

// Each case is traced through adjust_time: {2004, 366, 86400, 1} is one whole day of seconds past
// the last day of a leap year, so the date becomes 2005 day 1 with time 0, and a time of -1 steps
// back a day to 86399 seconds.
TEST(AdjustTime, StepsTheDateAcrossYearEndsAndLeapYears) {
  const AdjustCase cases[] = {
      {2004, 366, 86400, 1, 2005, 1, 0},    // leap year end, seconds
      {2005, 1, -1, 1, 2004, 366, 86399},   // back into a leap year
      {2000, 365, 86400, 1, 2000, 366, 0},  // 2000 is a leap year
      {2001, 1, -1, 1, 2000, 366, 86399},
      {2100, 365, 86400, 1, 2101, 1, 0},  // 2100 is not
      {2101, 1, -86400, 1, 2100, 365, 0},
      {2003, 365, 86400000, 0, 2004, 1, 0},      // milliseconds
      {2004, 59, 86400000 + 5, 2, 2004, 60, 5},  // any unit but 1 is milliseconds
      {2004, 1, 3 * 86400 + 7, 1, 2004, 4, 7},   // several days at once
      {2004, 10, 100, 1, 2004, 10, 100},         // already inside the day
  };
  for (const AdjustCase &c : cases) {
    int16_t year = c.year, day = c.day;
    int32_t time = c.time;
    // adjust_time works in place through the pointers, so copies are passed to keep each case's
    // inputs for the failure messages.
    adjust_time(&year, &day, &time, c.unit);
    EXPECT_EQ(year, c.want_year) << c.year << " " << c.day << " " << c.time;
    EXPECT_EQ(day, c.want_day) << c.year << " " << c.day << " " << c.time;
    EXPECT_EQ(time, c.want_time) << c.year << " " << c.day << " " << c.time;
  }
}

// A zero back moves one day forward and a nonzero one moves one day back; the case {2004, 0, 1}
// shows that day 0 going back also lands on 2003's last day, 365.
TEST(AdjustYearDay, OneDayEitherWay) {
  const struct {
    int16_t year, day;
    char back;
    int16_t want_year, want_day;
  } cases[] = {{2000, 366, 0, 2001, 1}, {2100, 365, 0, 2101, 1}, {2100, 1, 1, 2099, 365},
               {2001, 1, 1, 2000, 366}, {2004, 0, 1, 2003, 365}, {2004, 100, 0, 2004, 101}};
  for (const auto &c : cases) {
    int16_t year = c.year, day = c.day;
    ir_adjust_year_day(&year, &day, c.back);
    EXPECT_EQ(year, c.want_year);
    EXPECT_EQ(day, c.want_day);
  }
}

// The value counts units of 10^unit seconds, split into whole milliseconds and leftover
// nanoseconds: 1500001 at -9 is 1 ms and 500001 ns, int8_t(250) is -6 so 1234567 µs gives 1234 ms
// and 567000 ns, and digits below a nanosecond are dropped.
TEST(InstrumentTiming, UnitExponentsGiveMillisecondsAndNanoseconds) {
  const struct {
    uint32_t value;
    int8_t unit;
    int32_t msec, nsec;
  } cases[] = {
      {1500000, -6, 1500, 0},
      {1500001, -9, 1, 500001},
      {2, 0, 2000, 0},
      {15, -4, 1, 500000},
      {7, -3, 7, 0},
      {1234567, int8_t(250), 1234, 567000},
      {123456789, -12, 0, 123456},
      {4000000000u, 9, INT32_MAX, 0},  // saturates
      {3556771292u, 7, INT32_MAX, 0},  // times 10^10: past 64 bits
      {2147483647u, -3, INT32_MAX, 0},
      {214748364u, -2, 2147483640, 0},
      {4000000000u, 127, INT32_MAX, 0},
      {0, 127, 0, 0},
      {4000000000u, -128, 0, 0},
  };
  for (const auto &c : cases) {
    const ms_ns_time t = ir_instrument_timing(c.value, c.unit);
    EXPECT_EQ(t.msec, c.msec) << c.value << " unit " << int(c.unit);
    EXPECT_EQ(t.nsec, c.nsec) << c.value << " unit " << int(c.unit);
  }
}

TEST(Instants, NormaliseAcrossDaysAndYears) {
  // 86400001 ms is one day and 1 ms past 2004 day 366, giving 2005 day 1; the 2500000 ns adds 2 ms
  // more, making 3 ms and 500000 ns.
  ir_instant t = ir_make_instant(2004, 366, 86400000LL + 1, 2500000);
  EXPECT_EQ(t.year, 2005);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.msec, 3);
  EXPECT_EQ(t.nsec, 500000);

  t = ir_make_instant(2001, 1, -1, 0);
  EXPECT_EQ(t.year, 2000);
  EXPECT_EQ(t.day, 366);
  EXPECT_EQ(t.msec, 86399999);

  // A negative nanosecond count borrows a millisecond, which in turn borrows the previous day.
  t = ir_make_instant(2001, 1, 0, -1);
  EXPECT_EQ(t.year, 2000);
  EXPECT_EQ(t.msec, 86399999);
  EXPECT_EQ(t.nsec, 999999);

  t = ir_make_instant(2100, 59, 2LL * 86400000, 0);  // 2100 has no February 29
  EXPECT_EQ(t.day, 61);
  t = ir_make_instant(2100, 365, 86400000, 0);
  EXPECT_EQ(t.year, 2101);
  EXPECT_EQ(t.day, 1);

  // The third argument of ir_request_instant is in seconds: 86399 s plus 1999999999 ns is
  // 86400.999999999 s, one day on with 999 ms and 999999 ns.
  t = ir_request_instant(2004, 10, 86399, 1999999999);  // 2 s of nanoseconds past the day
  EXPECT_EQ(t.day, 11);
  EXPECT_EQ(t.msec, 999);
  EXPECT_EQ(t.nsec, 999999);
}

TEST(Instants, CompareWholeTimesAcrossAYearEnd) {
  const ir_instant late_2004 = ir_make_instant(2004, 366, 86000000, 0);
  const ir_instant early_2005 = ir_make_instant(2005, 1, 1000, 0);
  EXPECT_LT(ir_compare_instants(late_2004, early_2005), 0);
  EXPECT_GT(ir_compare_instants(early_2005, late_2004), 0);
  // Equal because the request's 1 second is the same instant as 1000 ms.
  EXPECT_EQ(ir_compare_instants(early_2005, ir_request_instant(2005, 1, 1, 0)), 0);
  EXPECT_LT(
      ir_compare_instants(ir_make_instant(2005, 1, 1000, 1), ir_make_instant(2005, 1, 1000, 2)), 0);
}

// ir_days_between is signed and ir_add_days undoes itself: 366 + 365 + 365 + 365 days from 2000
// day 1 reaches 2004 day 1, and 10 more reach day 11.
TEST(Instants, DaysBetweenDates) {
  EXPECT_EQ(ir_days_between(2004, 366, 2005, 1), 1);
  EXPECT_EQ(ir_days_between(2000, 1, 2001, 1), 366);
  EXPECT_EQ(ir_days_between(2100, 1, 2101, 1), 365);
  EXPECT_EQ(ir_days_between(2005, 1, 2004, 366), -1);
  int16_t year = 2000, day = 1;
  ir_add_days(&year, &day, 366 + 365 + 365 + 365 + 10);
  EXPECT_EQ(year, 2004);
  EXPECT_EQ(day, 11);
  ir_add_days(&year, &day, -(366 + 365 + 365 + 365 + 10));
  EXPECT_EQ(year, 2000);
  EXPECT_EQ(day, 1);
}

}  // namespace
