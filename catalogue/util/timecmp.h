// Ordering of times given as year, day of year and milliseconds of day.
#pragma once

// -1 when the first time is earlier, 1 when later, 0 when equal; years compare first, then
// days of year, then milliseconds of day.
int compare_times(int year1, int day1, int msec1, int year2, int day2, int msec2);
