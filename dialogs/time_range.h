// The rules of the "Set Time" dialog, free of any widget: the calendar conversions between
// day of year and month/day, the range and order checks of a start and stop time with their
// error messages, the residual units, and the time texts of the job's time block.
#pragma once

#include <cstdint>

#include "blocks/data_items.h"

// Whether year is a leap year of the Gregorian calendar: divisible by 4, and not by 100 unless
// by 400.
bool IsValidLeapYear(int year);

// Day of year of day in month (0 January .. 11 December) of year: day plus the days before the
// month, one more in a leap year from March on. The day is not checked against the month, so
// February 31 gives 62 (March 3 in a common year). A month outside 0..11 gives 0.
void ConvertYearMonthDayToDOY(int year, int month, int day, int &dayOfYear);

// Month (0 January .. 11 December) and day of dayOfYear in year. A day of year of 0 or less
// gives December 31; one beyond the end of the year gives December with a day above 31.
void ConvertYearDOYToMonthDay(int year, int dayOfYear, int &month, int &day);

// Whether a time is out of range: legal are 1900 <= year <= currentYear, day of year 1..366
// (366 only in a leap year), hour 0..23, minute and second 0..59.
bool IsIllegalTime(int year, int dayOfYear, int hour, int minute, int second, int currentYear);

// The year of the local clock now.
int CurrentYear();

// The largest residual of a unit (0 nanoseconds, 1 microseconds, 2 milliseconds): one second
// less one unit (999999999, 999999, 999); for any other unit that of nanoseconds.
int ResidualLimit(int unit);

// One time as the dialog holds it.
struct DialogTime {
  int year, dayOfYear, hour, minute, second;
  int residual;      // fraction of the second in unit
  int unit;          // 0 nanoseconds, 1 microseconds, 2 milliseconds
  bool shownAsHeld;  // every field shows the number it holds (none refused a typed number)
};

// Codes of TimeRangeProblem.
enum TimeRangeCode {
  TIME_RANGE_OK = 0,
  TIME_RANGE_BAD_START = 1,
  TIME_RANGE_BAD_STOP = 2,
  TIME_RANGE_EQUAL = 3,
  TIME_RANGE_YEAR_ORDER = 4,
  TIME_RANGE_DAY_ORDER = 5,
  TIME_RANGE_SECOND_ORDER = 6,
  TIME_RANGE_RESIDUAL_ORDER = 7
};

// The first problem of a start and a stop time, or 0. A time whose fields do not show what
// they hold is refused first (1 start, 2 stop), since the user does not see what would be
// stored. Then the order: start year above stop year 4; same year, start day above 5; same
// day, start second above 6; same second, the residuals compared in nanoseconds: the start's
// at or after the stop's 7, less than one millisecond before it 3. Then the ranges:
// IsIllegalTime or a residual outside 0..ResidualLimit of its unit, start 1, stop 2.
int TimeRangeProblem(const DialogTime &start, const DialogTime &stop, int currentYear);

// The error message of a TimeRangeProblem code 1..7 ("Invalid start time!" and so on); null
// for any other code.
const char *TimeRangeMessage(int code);

// Seconds of day of a time text "yyyyddd hh mm ss": hours * 3600 + minutes * 60 + seconds of
// what reads (a part that does not read counts 0); a text that reads whole as -1 or -2 (the
// real-time markers) gives that number.
int StrToSec(const char *text);

// Stores a time text into the time block: the text into the time item's text, StrToSec of it
// as the item's value, and the year and day of year from its first seven digits ("%04d%03d";
// a part that does not read stores 0).
void TimeToData(const char *text, Data *time, int32_t *year, int32_t *dayOfYear);

// The reverse of TimeToData: the year and day of year of the time item's text ("%04d%03d" of
// its first seven digits; a part that does not read gives 0). The item is not changed.
void DataToTime(const Data *time, int32_t *year, int32_t *dayOfYear);

// Stores the date and time of day of t into the time block as TimeToData does, composed as
// "%04d%03d %02d %02d %02d" from year, day of year, hour, minute and second.
void DialogTimeToData(const DialogTime &t, Data *time, int32_t *year, int32_t *dayOfYear);
