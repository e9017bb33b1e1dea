// Order of catalogue times (year, day of year, milliseconds of day): the time number and the
// span test behind the SQL function between_times, and the field-by-field order of the SQL
// function compare_times. Pure functions without state, shared by every engine that offers
// these SQL functions.
#pragma once

// Wide enough to hold the time number of any three 64-bit inputs exactly, so that no catalogue
// row, however malformed, makes the arithmetic overflow.
typedef __int128 CatalogueTimeNumber;

// The time number of year, day of year and milliseconds of day: with n = year - 1 and divisions
// truncating toward zero, day number D = n*365 + n/4 - n/100 + n/400 - 693500 + day, and the
// number is D * 144000000 + msec. Only the order matters: each day's numbers (for msec below
// 144000000) lie below the next day's, across year ends too.
inline CatalogueTimeNumber catalogue_time_number(long long year, long long day, long long msec) {
  const CatalogueTimeNumber n = static_cast<CatalogueTimeNumber>(year) - 1;
  const CatalogueTimeNumber dayNumber = n * 365 + n / 4 - n / 100 + n / 400 - 693500 + day;
  return dayNumber * 144000000 + msec;
}

// Whether a catalogue entry from begin B1 to end E1 serves a request from begin B2 to end E2
// (1) or not (0). B2 after B1: 1 when B2 is before E1 (a request that begins exactly at the
// entry's end is not served). B2 equal to B1: 1. B2 before B1: 1 when B1 is not after E2 (a
// request that ends exactly at the entry's begin is served). The request's end is not looked at
// when it begins inside the entry.
inline int catalogue_between_times(long long b1y, long long b1d, long long b1m, long long e1y,
                                   long long e1d, long long e1m, long long b2y, long long b2d,
                                   long long b2m, long long e2y, long long e2d, long long e2m) {
  const CatalogueTimeNumber entryBegin = catalogue_time_number(b1y, b1d, b1m);
  const CatalogueTimeNumber entryEnd = catalogue_time_number(e1y, e1d, e1m);
  const CatalogueTimeNumber requestBegin = catalogue_time_number(b2y, b2d, b2m);
  const CatalogueTimeNumber requestEnd = catalogue_time_number(e2y, e2d, e2m);
  if (requestBegin > entryBegin) return requestBegin < entryEnd ? 1 : 0;
  if (requestBegin == entryBegin) return 1;
  return entryBegin <= requestEnd ? 1 : 0;
}

// -1 when the first time is earlier, 1 when it is later, 0 when they are equal; years compare
// first, then days of year, then milliseconds of day.
inline int catalogue_compare_times(long long year1, long long day1, long long msec1,
                                   long long year2, long long day2, long long msec2) {
  if (year1 != year2) return year1 < year2 ? -1 : 1;
  if (day1 != day2) return day1 < day2 ? -1 : 1;
  if (msec1 != msec2) return msec1 < msec2 ? -1 : 1;
  return 0;
}
