// The time block: its ZOLK_TIME text block, the default range and the residuals.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "blocks/zolk_time.h"
#include "tests/blocks/block_text.h"

namespace {

using blocktest::Restored;
using blocktest::Saved;

// Wraps the new block in the owning pointer so each test frees it.
ZolkTimePtr NewTime() { return ZolkTimePtr(ZolkTimeCreate()); }

// Only the year, the zero-based day of the year, the hour and the minute are set; every other
// field stays zero. The cases below therefore differ only in tm_yday and the clock.
std::tm LocalDate(int year, int yday, int hour, int minute) {
  std::tm date = {};
  date.tm_year = year - 1900;
  date.tm_yday = yday;
  date.tm_hour = hour;
  date.tm_min = minute;
  return date;
}

// The restored copy of a block, read from the lines behind its header.
ZolkTimePtr RoundTrip(const ZolkTimeStruct &time) {
  // Saves the block, then drops the header line, since restore starts at the lines behind it.
  std::string text = Saved([&](FILE *stream) { ZolkTimeSave(stream, &time, 0); });
  text.erase(0, text.find('\n') + 1);
  ZolkTimePtr back = NewTime();
  // Restore returns 1 on success; the test asserts this inside the callback.
  Restored(text, [&](FILE *stream) { EXPECT_EQ(ZolkTimeRestore(stream, back.get()), 1); });
  return back;
}

TEST(ZolkTime, CreateSavesTheCreationValues) {
  ZolkTimePtr time = NewTime();
  // A fresh block saves start "0 00 00 00 00" with value 1 and stop "0 00 00 00 01" with value 2,
  // and both residual units are Nanoseconds 0.
  EXPECT_EQ(Saved([&](FILE *stream) { ZolkTimeSave(stream, time.get(), 0); }),
            "ZOLK_TIME\n"
            "   START_TIME 0 00 00 00 00 1\n"
            "   START_TIME_SECONDS_RESIDUAL nostring 0\n"
            "   START_TIME_RESIDUAL_UNIT Nanoseconds 0\n"
            "   STOP_TIME 0 00 00 00 01 2\n"
            "   STOP_TIME_SECONDS_RESIDUAL nostring 0\n"
            "   STOP_TIME_RESIDUAL_UNIT Nanoseconds 0\n"
            "END\n");
}

// The start text 10 20 30 is 10*3600 + 20*60 + 30 = 37230 seconds. Values beyond a day (90000 and
// 86401) are replaced by these 37230 seconds, while 86400 and 100 are kept as written.
TEST(ZolkTime, RestoreTakesYearsAndDaysFromTheTextsAndSecondsBeyondTheDay) {
  struct Case {
    int32_t value;
    int32_t restored;
  } cases[] = {{90000, 37230}, {86401, 37230}, {86400, 86400}, {100, 100}};
  for (const Case &c : cases) {
    ZolkTimePtr time = NewTime();
    // The seven-digit field holds the year and the day: 2004123 gives year 2004, day 123, and
    // 2005001 gives year 2005, day 1.
    Restored("   START_TIME 2004123 10 20 30 " + std::to_string(c.value) +
                 "\n   STOP_TIME 2005001 00 00 01 1\nEND\n",
             [&](FILE *stream) { EXPECT_EQ(ZolkTimeRestore(stream, time.get()), 1); });
    EXPECT_EQ(time->items[ZT_START_TIME].value, c.restored) << c.value;
    EXPECT_EQ(time->startYear, 2004);
    EXPECT_EQ(time->startDay, 123);
    EXPECT_EQ(time->stopYear, 2005);
    EXPECT_EQ(time->stopDay, 1);
  }
}

TEST(ZolkTime, RealTimeStartSurvivesSaveAndRestore) {
  ZolkTimePtr time = NewTime();
  ZolkTimeInitAt(time.get(), LocalDate(2004, 100, 12, 0));
  // A value and text of -1 mark a real-time start, and the round trip keeps both.
  time->items[ZT_START_TIME].value = -1;
  DataSetText(&time->items[ZT_START_TIME], "-1");
  ZolkTimePtr back = RoundTrip(*time);
  EXPECT_EQ(back->items[ZT_START_TIME].value, -1);
  EXPECT_STREQ(back->items[ZT_START_TIME].text, "-1");
}

TEST(ZolkTime, UnreadableTimeTextFailsTheRestore) {
  ZolkTimePtr time = NewTime();
  Restored("   START_TIME yesterday 5\nEND\n",
           [&](FILE *stream) { EXPECT_EQ(ZolkTimeRestore(stream, time.get()), 0); });
  // A null answer means the item is acceptable. An unreadable text, a negative field such as -2,
  // and unit value 3 are refused, while "-1" with -1, text that matches 37230, and Milliseconds
  // with 2 are accepted.
  EXPECT_NE(ZolkTimeItemProblem(ZT_START_TIME, "yesterday", 5), nullptr);
  EXPECT_NE(ZolkTimeItemProblem(ZT_STOP_TIME, "2004123 10 -2 30", 5), nullptr);
  EXPECT_EQ(ZolkTimeItemProblem(ZT_START_TIME, "-1", -1), nullptr);
  EXPECT_EQ(ZolkTimeItemProblem(ZT_START_TIME, "2004123 10 20 30", 37230), nullptr);
  EXPECT_NE(ZolkTimeItemProblem(ZT_STOP_UNIT, "Nanoseconds", 3), nullptr);
  EXPECT_EQ(ZolkTimeItemProblem(ZT_STOP_UNIT, "Milliseconds", 2), nullptr);
}

// Days are one-based. On 1 January 2005 (yday 0), yesterday is day 366 of the leap year 2004 and
// tomorrow is day 2. On 31 December 2005 (yday 364), today is day 365, so the range runs from day
// 364 to 2006 day 1. For 2004 yday 99 it runs from day 99 to day 101.
TEST(ZolkTime, DefaultRangeRunsFromYesterdayToTomorrowInOneBasedDays) {
  struct Case {
    std::tm now;
    int startYear, startDay, stopYear, stopDay;
    const char *startText;
  } cases[] = {
      {LocalDate(2005, 0, 10, 20), 2004, 366, 2005, 2, "2004366 10 20 00"},    // 1 January
      {LocalDate(2005, 364, 23, 59), 2005, 364, 2006, 1, "2005364 23 59 00"},  // 31 December
      {LocalDate(2004, 365, 0, 0), 2004, 365, 2005, 1, "2004365 00 00 00"},    // leap year end
      {LocalDate(2004, 99, 6, 5), 2004, 99, 2004, 101, "2004099 06 05 00"},
  };
  for (const Case &c : cases) {
    ZolkTimePtr time = NewTime();
    ZolkTimeInitAt(time.get(), c.now);
    EXPECT_EQ(time->startYear, c.startYear);
    EXPECT_EQ(time->startDay, c.startDay);
    EXPECT_EQ(time->stopYear, c.stopYear);
    EXPECT_EQ(time->stopDay, c.stopDay);
    EXPECT_STREQ(time->items[ZT_START_TIME].text, c.startText);
    // The start value is the clock time in seconds, for example 10:20 gives 37200. Seconds are
    // always shown as 00 in the text.
    EXPECT_EQ(time->items[ZT_START_TIME].value, c.now.tm_hour * 3600 + c.now.tm_min * 60);
    // Saved before anyone edits it, the range restores unchanged.
    ZolkTimePtr back = RoundTrip(*time);
    EXPECT_EQ(back->startYear, c.startYear);
    EXPECT_EQ(back->startDay, c.startDay);
    EXPECT_EQ(back->stopYear, c.stopYear);
    EXPECT_EQ(back->stopDay, c.stopDay);
    EXPECT_EQ(back->items[ZT_STOP_TIME].value, time->items[ZT_STOP_TIME].value);
  }
}

// The units multiply by 1, 1000 and 1000000. 5000 ms gives 5000000000 ns, which needs the 64-bit
// result. An unknown unit 7 is stored as 0 (nanoseconds).
TEST(ZolkTime, ResidualsInNanoseconds) {
  struct Case {
    int unit;
    int32_t residual;
    int64_t nanoseconds;
    int storedUnit;
  } cases[] = {
      {ZT_NANOSECONDS, 5, 5, 0},
      {ZT_MICROSECONDS, 5, 5000, 1},
      {ZT_MILLISECONDS, 5, 5000000, 2},
      {ZT_MILLISECONDS, 5000, 5000000000, 2},  // beyond 32 bits without overflow
      {7, 5, 5, 0},                            // an unknown unit is stored as nanoseconds
  };
  for (const Case &c : cases) {
    ZolkTimePtr time = NewTime();
    UpdateZolkStartTimeNanosecond(time.get(), c.unit, c.residual);
    UpdateZolkStopTimeNanosecond(time.get(), c.unit, c.residual);
    EXPECT_EQ(ZolkStartTimeNanosecond(time.get()), c.nanoseconds) << c.unit;
    EXPECT_EQ(ZolkStopTimeNanosecond(time.get()), c.nanoseconds) << c.unit;
    EXPECT_EQ(time->items[ZT_START_UNIT].value, c.storedUnit);
    // A unit read from a file is not checked by the getters: any other unit answers 0.
    time->items[ZT_STOP_UNIT].value = 7;
    EXPECT_EQ(ZolkStopTimeNanosecond(time.get()), 0);
  }
}

}  // namespace
