// The time logic behind the SQL functions between_times and compare_times, called directly.
#include <gtest/gtest.h>

#include <climits>

#include "catalogue/db/mysql_functions/time_order.h"

namespace {

// One hour in milliseconds (60 × 60 × 1000), so the cases can write times of day as multiples of
// it, e.g. 23 * kHour for 23:00.
constexpr long long kHour = 3600000;

// Each time is six fields in the order catalogue_between_times takes them: year, day, msec of the
// begin, then of the end; expected is 1 when the entry serves the request, 0 when not.
struct SpanCase {
  const char *what;
  long long entry[6];
  long long request[6];
  int expected;
};

// Entry 2004/10 00:00 to 01:00 unless a case says otherwise.
const SpanCase kSpanCases[] = {
    {"request begins at the entry's end",
     {2004, 10, 0, 2004, 10, kHour},
     {2004, 10, kHour, 2004, 10, 2 * kHour},
     0},
    {"request ends at the entry's begin",
     {2004, 10, 0, 2004, 10, kHour},
     {2004, 9, 23 * kHour, 2004, 10, 0},
     1},
    {"request ends just before the entry's begin",
     {2004, 10, 0, 2004, 10, kHour},
     {2004, 9, 23 * kHour, 2004, 9, 24 * kHour - 1},
     0},
    {"request begins inside, ends before its begin",
     {2004, 10, 0, 2004, 10, kHour},
     {2004, 10, kHour / 2, 2004, 10, kHour / 3},
     1},
    {"request begins with the entry",
     {2004, 10, 0, 2004, 10, kHour},
     {2004, 10, 0, 2004, 10, 0},
     1},
    {"request encloses the entry", {2004, 10, 0, 2004, 10, kHour}, {2004, 9, 0, 2004, 11, 0}, 1},
    {"request after the entry", {2004, 10, 0, 2004, 10, kHour}, {2004, 11, 0, 2004, 12, 0}, 0},
    {"entry over the year end, request inside",
     {2003, 365, 12 * kHour, 2004, 1, 12 * kHour},
     {2004, 1, 0, 2004, 1, kHour},
     1},
    {"entry before the year end, request at its end",
     {2003, 365, 0, 2004, 1, 0},
     {2004, 1, 0, 2004, 1, kHour},
     0},
    {"entry after the year end, request ending at its begin",
     {2004, 1, 0, 2004, 1, kHour},
     {2003, 365, 23 * kHour, 2004, 1, 0},
     1},
};

// The cases set the edges: a request that begins exactly at the entry's end gets 0, but one that
// ends exactly at the entry's begin gets 1. A request whose begin lies inside the entry gets 1
// even when its end is earlier than its begin.
TEST(BetweenTimes, AnswersTheSpanCases) {
  for (const SpanCase &c : kSpanCases) {
    const long long *e = c.entry;
    const long long *r = c.request;
    EXPECT_EQ(catalogue_between_times(e[0], e[1], e[2], e[3], e[4], e[5], r[0], r[1], r[2], r[3],
                                      r[4], r[5]),
              c.expected)
        << c.what;
  }
}

// Day 365 of 2003, day 366 of 2004 and day 366 of 2000 each step to day 1 of the next year by the
// same 144000000, whatever the year's length. The last millisecond of day 365 must still order
// before day 1 of the next year.
TEST(TimeNumber, NextDayAcrossTheYearEndIsOneDayStepLater) {
  EXPECT_EQ(catalogue_time_number(2004, 1, 0) - catalogue_time_number(2003, 365, 0), 144000000);
  EXPECT_EQ(catalogue_time_number(2005, 1, 0) - catalogue_time_number(2004, 366, 0), 144000000);
  EXPECT_EQ(catalogue_time_number(2001, 1, 0) - catalogue_time_number(2000, 366, 0), 144000000);
  EXPECT_LT(catalogue_time_number(2003, 365, 24 * kHour - 1), catalogue_time_number(2004, 1, 0));
}

// Every field at LLONG_MIN or LLONG_MAX must still give ordered time numbers. An entry from year
// LLONG_MIN to year LLONG_MAX must serve an ordinary request.
TEST(TimeNumber, ExtremeInputsStayOrderedWithoutOverflow) {
  EXPECT_LT(catalogue_time_number(LLONG_MIN, LLONG_MIN, LLONG_MIN),
            catalogue_time_number(LLONG_MAX, LLONG_MAX, LLONG_MAX));
  EXPECT_LT(catalogue_time_number(LLONG_MAX - 1, 1, 0), catalogue_time_number(LLONG_MAX, 1, 0));
  EXPECT_EQ(catalogue_between_times(LLONG_MIN, 0, 0, LLONG_MAX, 0, 0, 2004, 1, 0, 2004, 2, 0), 1);
}

// The answer is 1, -1 or 0 like a three-way comparison. The year decides first, then the day, then
// the milliseconds: day 10 at msec 5 beats day 9 at msec 999999.
TEST(CompareTimes, OrdersByYearThenDayThenMilliseconds) {
  EXPECT_EQ(catalogue_compare_times(2004, 10, 5, 2004, 9, 999999), 1);
  EXPECT_EQ(catalogue_compare_times(2004, 9, 999999, 2004, 10, 5), -1);
  EXPECT_EQ(catalogue_compare_times(2003, 365, 0, 2004, 1, 0), -1);
  EXPECT_EQ(catalogue_compare_times(2004, 1, 7, 2004, 1, 8), -1);
  EXPECT_EQ(catalogue_compare_times(2004, 1, 8, 2004, 1, 7), 1);
  EXPECT_EQ(catalogue_compare_times(2004, 10, 5, 2004, 10, 5), 0);
  // Field by field, not by time number: a day count past the year's end is still that year.
  EXPECT_EQ(catalogue_compare_times(2003, 400, 0, 2004, 1, 0), -1);
}

}  // namespace
