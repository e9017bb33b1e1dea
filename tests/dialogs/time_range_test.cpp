// The rules of the "Set Time" dialog without widgets: leap years, the conversions between day
// of year and month/day, the order and range checks with their messages, and the time texts.
#include "dialogs/time_range.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

// The year of the local clock, found independently of CurrentYear.
int ThisYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

TEST(TimeRangeTest, LeapYears) {
  EXPECT_TRUE(IsValidLeapYear(2004));
  EXPECT_TRUE(IsValidLeapYear(2000));
  EXPECT_FALSE(IsValidLeapYear(2003));
  EXPECT_FALSE(IsValidLeapYear(1900));
  EXPECT_FALSE(IsValidLeapYear(2100));
  EXPECT_EQ(CurrentYear(), ThisYear());
}

TEST(TimeRangeTest, MonthAndDayToDayOfYear) {
  struct Case {
    int year, month, day, dayOfYear;
  };
  const Case cases[] = {
      {2003, 2, 1, 60},     // March 1
      {2004, 2, 1, 61},     // March 1 in a leap year
      {2003, 1, 31, 62},    // February 31: March 3
      {2004, 1, 31, 62},    // the extra day counts from March on
      {2004, 1, 29, 60},    //
      {2003, 0, 1, 1},      //
      {2003, 11, 31, 365},  //
      {2004, 11, 31, 366},  //
      {2003, 12, 1, 0},     // no such month
      {2003, -1, 1, 0},     //
  };
  for (const Case &c : cases) {
    int dayOfYear = -99;
    ConvertYearMonthDayToDOY(c.year, c.month, c.day, dayOfYear);
    EXPECT_EQ(dayOfYear, c.dayOfYear) << c.year << " month " << c.month << " day " << c.day;
  }
}

TEST(TimeRangeTest, DayOfYearToMonthAndDay) {
  struct Case {
    int year, dayOfYear, month, day;
  };
  const Case cases[] = {
      {2003, 60, 2, 1},    {2004, 61, 2, 1},
      {2004, 60, 1, 29},   {2003, 59, 1, 28},
      {2003, 31, 0, 31},   {2003, 32, 1, 1},
      {2003, 1, 0, 1},     {2003, 334, 10, 30},
      {2003, 335, 11, 1},  {2003, 365, 11, 31},
      {2004, 366, 11, 31}, {2003, 0, 11, 31},  // on or before the start of the year: December 31
      {2003, -40, 11, 31},                     //
      {2003, 366, 11, 32},  // beyond the end of a common year: a day the field refuses
      {2004, 400, 11, 65},  //
  };
  for (const Case &c : cases) {
    int month = -99, day = -99;
    ConvertYearDOYToMonthDay(c.year, c.dayOfYear, month, day);
    EXPECT_EQ(month, c.month) << c.year << " day " << c.dayOfYear;
    EXPECT_EQ(day, c.day) << c.year << " day " << c.dayOfYear;
  }
}

TEST(TimeRangeTest, ConversionsAreInverseOverWholeYears) {
  for (int year : {2003, 2004, 1900, 2000}) {
    const int days = IsValidLeapYear(year) ? 366 : 365;
    for (int dayOfYear = 1; dayOfYear <= days; ++dayOfYear) {
      int month = 0, day = 0, back = 0;
      ConvertYearDOYToMonthDay(year, dayOfYear, month, day);
      ASSERT_GE(day, 1);
      ASSERT_LE(day, 31);
      ConvertYearMonthDayToDOY(year, month, day, back);
      ASSERT_EQ(back, dayOfYear) << year;
    }
  }
}

// A time of day on a date, with a residual.
DialogTime At(int year, int day, int hour, int minute, int second, int residual = 0, int unit = 0) {
  return DialogTime{year, day, hour, minute, second, residual, unit, true};
}

TEST(TimeRangeTest, OrderAndRangeChecks) {
  const int now = ThisYear();
  enum { NS = 0, US = 1, MS = 2 };
  struct Case {
    const char *what;
    DialogTime start, stop;
    int code;
  };
  const Case cases[] = {
      {"a plain range", At(2004, 10, 0, 0, 0), At(2004, 11, 0, 0, 0), 0},
      {"start year 1899", At(1899, 10, 0, 0, 0), At(2004, 10, 0, 0, 0), 1},
      {"stop one year ahead", At(2004, 10, 0, 0, 0), At(now + 1, 10, 0, 0, 0), 2},
      {"stop this year", At(2004, 10, 0, 0, 0), At(now, 1, 0, 0, 0), 0},
      {"years reversed, both out of range", At(now + 2, 10, 0, 0, 0), At(now + 1, 300, 0, 0, 0), 4},
      {"years reversed", At(2005, 10, 0, 0, 0), At(2004, 300, 0, 0, 0), 4},
      {"days reversed", At(2004, 11, 0, 0, 0), At(2004, 10, 23, 0, 0), 5},
      {"days reversed, start day 366 of 2003", At(2003, 366, 0, 0, 0), At(2003, 365, 0, 0, 0), 5},
      {"seconds reversed", At(2004, 10, 1, 0, 0), At(2004, 10, 0, 59, 59), 6},
      {"start day 366 of 2003", At(2003, 366, 0, 0, 0), At(2004, 1, 0, 0, 0), 1},
      {"start day 366 of 2004", At(2004, 366, 0, 0, 0), At(2005, 1, 0, 0, 0), 0},
      {"stop day 366 of 2003", At(2003, 1, 0, 0, 0), At(2003, 366, 0, 0, 0), 2},
      {"start day 0", At(2004, 0, 0, 0, 0), At(2004, 1, 0, 0, 0), 1},
      {"start hour 24", At(2004, 1, 24, 0, 0), At(2004, 2, 0, 0, 0), 1},
      {"stop second 60", At(2004, 1, 0, 0, 0), At(2004, 2, 0, 0, 60), 2},
      {"start residual of a second in ms", At(2004, 1, 0, 0, 0, 1000, MS), At(2004, 2, 0, 0, 0), 1},
      {"start residual at the ms limit", At(2004, 1, 0, 0, 0, 999, MS), At(2004, 2, 0, 0, 0), 0},
      {"stop residual of a second in us", At(2004, 1, 0, 0, 0), At(2004, 2, 0, 0, 0, 1000000, US),
       2},
      {"negative start residual", At(2004, 1, 0, 0, 0, -1, NS), At(2004, 2, 0, 0, 0), 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(TimeRangeProblem(c.start, c.stop, now), c.code) << c.what;
  }
}

// Start and stop in one second: the residuals are compared in nanoseconds, and the stop must
// lie at least one millisecond after the start.
TEST(TimeRangeTest, ResidualsWithinOneSecond) {
  const int now = ThisYear();
  enum { NS = 0, US = 1, MS = 2 };
  struct Case {
    int startResidual, startUnit, stopResidual, stopUnit;
    int code;
  };
  const Case cases[] = {
      {500, NS, 600, NS, 3},           // 100 ns apart
      {0, NS, 999999, NS, 3},          // one nanosecond short of a millisecond
      {0, NS, 1000000, NS, 0},         // exactly one millisecond
      {0, NS, 1, MS, 0},               //
      {250, US, 500, US, 3},           // 250 us apart
      {250, US, 1250, US, 0},          //
      {900, NS, 500, US, 3},           // ordered in nanoseconds, though 900 > 500
      {900, NS, 2, MS, 0},             //
      {998, MS, 999, MS, 0},           // the last millisecond of the second
      {999999, US, 999999999, NS, 3},  // both at the end of the second
      {600, NS, 500, NS, 7},           // reversed
      {2, MS, 500, US, 7},             // reversed across units
      {7, US, 7, US, 7},               // equal in every part
      {1, MS, 1000000, NS, 7},         // equal in different units
      {0, NS, 0, MS, 7},               //
      {999999999, NS, 999, MS, 7},     // 999,999,999 ns after 999,000,000 ns
  };
  for (const Case &c : cases) {
    const DialogTime start = At(2004, 10, 1, 2, 3, c.startResidual, c.startUnit);
    const DialogTime stop = At(2004, 10, 1, 2, 3, c.stopResidual, c.stopUnit);
    EXPECT_EQ(TimeRangeProblem(start, stop, now), c.code)
        << c.startResidual << " unit " << c.startUnit << " to " << c.stopResidual << " unit "
        << c.stopUnit;
  }
  // A residual matters only within the same second.
  EXPECT_EQ(TimeRangeProblem(At(2004, 10, 1, 2, 3, 999, MS), At(2004, 10, 1, 2, 4, 0, NS), now), 0);
}

TEST(TimeRangeTest, FieldsThatRefusedWhatWasTypedComeFirst) {
  const int now = ThisYear();
  DialogTime start = At(2005, 10, 0, 0, 0), stop = At(2004, 10, 0, 0, 0);
  ASSERT_EQ(TimeRangeProblem(start, stop, now), 4);
  start.shownAsHeld = false;
  EXPECT_EQ(TimeRangeProblem(start, stop, now), 1);
  start.shownAsHeld = true;
  stop.shownAsHeld = false;
  EXPECT_EQ(TimeRangeProblem(start, stop, now), 2);
}

TEST(TimeRangeTest, Messages) {
  const char *const expected[] = {
      nullptr,
      "Invalid start time!",
      "Invalid stop time!",
      "Times can not be equal!",
      "Beginning year is greater than end year!",
      "Beginning day is greater than end day!",
      "Beginning second is greater than end second!",
      "Beginning nano is greater than end nano!",
      nullptr,
  };
  for (int code = 0; code <= 8; ++code) {
    if (expected[code]) {
      EXPECT_STREQ(TimeRangeMessage(code), expected[code]);
    } else {
      EXPECT_EQ(TimeRangeMessage(code), nullptr) << code;
    }
  }
  EXPECT_EQ(TimeRangeMessage(-1), nullptr);
}

TEST(TimeRangeTest, ResidualLimits) {
  EXPECT_EQ(ResidualLimit(0), 999999999);
  EXPECT_EQ(ResidualLimit(1), 999999);
  EXPECT_EQ(ResidualLimit(2), 999);
  EXPECT_EQ(ResidualLimit(3), 999999999);
  EXPECT_EQ(ResidualLimit(-1), 999999999);
}

TEST(TimeRangeTest, TimeTexts) {
  struct Case {
    const char *text;
    int seconds;
  };
  const Case cases[] = {
      {"2004061 12 30 45", 45045},
      {"2004061 00 00 00", 0},
      {"1999365 23 59 59", 86399},
      {"-1", -1},
      {"-2", -2},
      {"-3", 0},
      {"2004061 01", 3600},
      {"", 0},
  };
  for (const Case &c : cases) EXPECT_EQ(StrToSec(c.text), c.seconds) << '"' << c.text << '"';

  Data time = {};
  int32_t year = 0, day = 0;
  TimeToData("2004061 12 30 45", &time, &year, &day);
  EXPECT_STREQ(time.text, "2004061 12 30 45");
  EXPECT_EQ(time.value, 45045);
  EXPECT_EQ(year, 2004);
  EXPECT_EQ(day, 61);

  // Read back from the item alone.
  year = day = -1;
  DataToTime(&time, &year, &day);
  EXPECT_EQ(year, 2004);
  EXPECT_EQ(day, 61);
  EXPECT_STREQ(time.text, "2004061 12 30 45");
  EXPECT_EQ(time.value, 45045);
  struct Back {
    const char *text;
    int year, day;
  };
  const Back backs[] = {
      {"1999365 23 59 59", 1999, 365},
      {"2004", 2004, 0},       // no day
      {"-1", -1, 0},           // a real-time marker
      {"", 0, 0},              //
      {"x2004061", 0, 0},      //
      {"20040611", 2004, 61},  // only seven digits are read
  };
  for (const Back &b : backs) {
    Data item = {};
    DataSetText(&item, b.text);
    year = day = -7;
    DataToTime(&item, &year, &day);
    EXPECT_EQ(year, b.year) << '"' << b.text << '"';
    EXPECT_EQ(day, b.day) << '"' << b.text << '"';
  }

  DialogTimeToData(At(1999, 5, 1, 2, 3), &time, &year, &day);
  EXPECT_STREQ(time.text, "1999005 01 02 03");
  EXPECT_EQ(time.value, 3723);
  EXPECT_EQ(year, 1999);
  EXPECT_EQ(day, 5);
}

}  // namespace
