// The rules of the "Set Time" dialog: calendar conversions, range and order checks, time texts.
#include "dialogs/time_range.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Days before each month in a common year, and the day of year each month ends on.
const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// The day of year on which each month ends in a common year; ConvertYearDOYToMonthDay adds the
// leap day to every entry from February on.
const int kMonthEnd[12] = {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// The lowest year IsIllegalTime accepts; the highest is the caller's current year.
const int kFirstYear = 1900;

// The shortest range the dialog accepts within one second.
const int64_t kNanosecondsPerMillisecond = 1000000;

// Residual units per second, by unit code.
const int kUnitsPerSecond[3] = {1000000000, 1000000, 1000};

// A unit code outside 0..2 counts as nanoseconds, so Nanoseconds and ResidualLimit treat it as
// nanoseconds.
int UnitIndex(int unit) { return unit >= 0 && unit <= 2 ? unit : 0; }

int64_t Nanoseconds(int residual, int unit) {
  // Nanoseconds per unit are 1, 1000 or 1000000, so 5 milliseconds gives 5000000. The residual is
  // widened before the multiply, so a residual above its unit's limit does not overflow int: 5000
  // ms gives 5000000000.
  return int64_t{residual} * (1000000000 / kUnitsPerSecond[UnitIndex(unit)]);
}

// Seconds since midnight, for example 12:30:05 gives 45005, so two times of one day compare as
// single numbers.
int SecondOfDay(const DialogTime &t) { return t.hour * 3600 + t.minute * 60 + t.second; }

// The calendar and clock ranges, plus the residual range 0..ResidualLimit of the time's own unit.
bool IsIllegal(const DialogTime &t, int currentYear) {
  return IsIllegalTime(t.year, t.dayOfYear, t.hour, t.minute, t.second, currentYear) ||
         t.residual < 0 || t.residual > ResidualLimit(t.unit);
}

// The order checks: the codes 3 to 7, or 0 when the start lies before the stop. Within one
// second the residuals are compared in nanoseconds, whatever units they were entered in.
int OrderProblem(const DialogTime &start, const DialogTime &stop) {
  // The fields are compared from the year down, and the first field that differs decides the
  // order.
  if (start.year != stop.year) return start.year > stop.year ? TIME_RANGE_YEAR_ORDER : 0;
  if (start.dayOfYear != stop.dayOfYear) {
    return start.dayOfYear > stop.dayOfYear ? TIME_RANGE_DAY_ORDER : 0;
  }
  if (SecondOfDay(start) != SecondOfDay(stop)) {
    return SecondOfDay(start) > SecondOfDay(stop) ? TIME_RANGE_SECOND_ORDER : 0;
  }
  const int64_t first = Nanoseconds(start.residual, start.unit);
  const int64_t last = Nanoseconds(stop.residual, stop.unit);
  if (first >= last) return TIME_RANGE_RESIDUAL_ORDER;
  // Both residuals are in nanoseconds here. A start of 0 ns and a stop of 500 microseconds (500000
  // ns) are less than 1000000 apart, so the result is TIME_RANGE_EQUAL.
  return last - first < kNanosecondsPerMillisecond ? TIME_RANGE_EQUAL : 0;
}

}  // namespace

bool IsValidLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

void ConvertYearMonthDayToDOY(int year, int month, int day, int &dayOfYear) {
  // A month outside 0..11 gives day of year 0, which IsIllegalTime refuses.
  if (month < 0 || month > 11) {
    dayOfYear = 0;
    return;
  }
  // For March 1 of 2024: 1 + 59 + 1 (leap, month index 2) = 61.
  dayOfYear = day + kDaysBefore[month] + (month >= 2 && IsValidLeapYear(year) ? 1 : 0);
}

void ConvertYearDOYToMonthDay(int year, int dayOfYear, int &month, int &day) {
  const int leap = IsValidLeapYear(year) ? 1 : 0;
  if (dayOfYear <= 0) {
    month = 11;
    day = 31;
    return;
  }
  if (dayOfYear <= kMonthEnd[0]) {
    month = 0;
    day = dayOfYear;
    return;
  }
  month = 1;
  while (month < 11 && dayOfYear > kMonthEnd[month] + leap) ++month;
  day = dayOfYear - kDaysBefore[month] - (month >= 2 ? leap : 0);
}

bool IsIllegalTime(int year, int dayOfYear, int hour, int minute, int second, int currentYear) {
  if (year < kFirstYear || year > currentYear) return true;
  if (dayOfYear < 1 || dayOfYear > 366 || (dayOfYear == 366 && !IsValidLeapYear(year))) {
    return true;
  }
  return hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59;
}

int CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  // localtime_r counts tm_year from 1900, so 1900 is added back.
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

int ResidualLimit(int unit) { return kUnitsPerSecond[UnitIndex(unit)] - 1; }

int TimeRangeProblem(const DialogTime &start, const DialogTime &stop, int currentYear) {
  if (!start.shownAsHeld) return TIME_RANGE_BAD_START;
  if (!stop.shownAsHeld) return TIME_RANGE_BAD_STOP;
  // Order is checked before the ranges, so a reversed pair that is also out of range reports the
  // order code.
  if (const int order = OrderProblem(start, stop)) return order;
  if (IsIllegal(start, currentYear)) return TIME_RANGE_BAD_START;
  if (IsIllegal(stop, currentYear)) return TIME_RANGE_BAD_STOP;
  return TIME_RANGE_OK;
}

const char *TimeRangeMessage(int code) {
  static const char *const kMessages[] = {
      "Invalid start time!",
      "Invalid stop time!",
      "Times can not be equal!",
      "Beginning year is greater than end year!",
      "Beginning day is greater than end day!",
      "Beginning second is greater than end second!",
      "Beginning nano is greater than end nano!",
  };
  if (code < TIME_RANGE_BAD_START || code > TIME_RANGE_RESIDUAL_ORDER) return nullptr;
  // Codes 1..7 map to entries 0..6.
  return kMessages[code - 1];
}

int StrToSec(const char *text) {
  char *end = nullptr;
  const long marker = std::strtol(text, &end, 10);
  // Only a text that reads whole as -1 or -2 returns the marker. Any other whole number, such as
  // "2024", falls through and gives 0 seconds.
  if (end != text && *end == '\0' && (marker == -1 || marker == -2))
    return static_cast<int>(marker);
  int year = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
  // "%4d%3d" splits the seven leading digits: "2024001 12 30 05" reads 2024, 1, 12, 30 and 5, and
  // gives 45005.
  std::sscanf(text, "%4d%3d %2d %2d %2d", &year, &day, &hours, &minutes, &seconds);
  return hours * 3600 + minutes * 60 + seconds;
}

void TimeToData(const char *text, Data *time, int32_t *year, int32_t *dayOfYear) {
  DataSetText(time, text);
  time->value = StrToSec(text);
  DataToTime(time, year, dayOfYear);
}

void DataToTime(const Data *time, int32_t *year, int32_t *dayOfYear) {
  int y = 0, d = 0;
  std::sscanf(time->text, "%4d%3d", &y, &d);
  *year = y;
  *dayOfYear = d;
}

void DialogTimeToData(const DialogTime &t, Data *time, int32_t *year, int32_t *dayOfYear) {
  char text[64];
  // Year 2024, day 5, 07:08:09 composes "2024005 07 08 09". TimeToData then reads the year and day
  // of year back out of this text.
  std::snprintf(text, sizeof text, "%04d%03d %02d %02d %02d", t.year, t.dayOfYear, t.hour, t.minute,
                t.second);
  TimeToData(text, time, year, dayOfYear);
}
