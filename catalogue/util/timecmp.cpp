// Ordering of (year, day of year, milliseconds of day) times.
#include "catalogue/util/timecmp.h"

static int Order(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

int compare_times(int year1, int day1, int msec1, int year2, int day2, int msec2) {
  if (int byYear = Order(year1, year2)) return byYear;
  if (int byDay = Order(day1, day2)) return byDay;
  return Order(msec1, msec2);
}
