// The time block ZolkTimeStruct: the start and stop of a conversion's range, with the
// "ZOLK_TIME" text block a job file holds, the default range and the sub-second residuals.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>

#include "blocks/data_items.h"

// Items of a time block. A START_TIME or STOP_TIME item holds the seconds of day as value
// (negative for a real-time request) and the time as "yyyyddd hh mm ss" text; a residual item
// the fraction of the second in its unit; a unit item the unit (0 nanoseconds, 1
// microseconds, 2 milliseconds) and its name.
enum ZolkTimeItem {
  ZT_START_TIME = 0,
  ZT_START_RESIDUAL = 1,
  ZT_START_UNIT = 2,
  ZT_STOP_TIME = 3,
  ZT_STOP_RESIDUAL = 4,
  ZT_STOP_UNIT = 5,
  ZT_ITEM_COUNT = 6
};

// Residual units.
enum { ZT_NANOSECONDS = 0, ZT_MICROSECONDS = 1, ZT_MILLISECONDS = 2 };

struct ZolkTimeStruct {
  Data items[ZT_ITEM_COUNT];
  // Taken from the START_TIME and STOP_TIME texts on restore; users read them as 16-bit.
  int32_t startYear, startDay, stopYear, stopDay;
};

// The field table of the "ZOLK_TIME" block, in item order, then "CONTINUE".
extern const FieldRow ZolkTimeFields[];

// A new block: START_TIME 1 "0 00 00 00 00", STOP_TIME 2 "0 00 00 00 01", residuals 0 with
// empty texts, units 0 "Nanoseconds", years and days 0. Null when memory runs out. Free it
// with ZolkTimeDestroy.
ZolkTimeStruct *ZolkTimeCreate();
void ZolkTimeDestroy(ZolkTimeStruct *time);

// The default range from the local clock (ZolkTimeInitAt with the local time now).
void ZolkTimeInit(ZolkTimeStruct *time);
// The default range around the local time now: from the day before it to the day after it
// (days of year counted from 1, across year ends), both at its hour and minute; the START_TIME
// and STOP_TIME texts and values agree with the years and days.
void ZolkTimeInitAt(ZolkTimeStruct *time, const std::tm &now);

// Writes the block: "ZOLK_TIME" at indent blanks, the six item lines at indent + 3
// (DataSave), "END" at indent.
void ZolkTimeSave(FILE *stream, const ZolkTimeStruct *time, int indent);

// Reads the item lines of the block up to its "END" line (the header line already read) with
// ParseFields, then for the start and the stop: year and day of year from the time text, and
// the seconds of day from it when the value is 86401 or more. Answers 1, or 0 when a time
// text does not read as "yyyyddd hh mm ss" and its value is not negative (a real-time request
// carries no time): that time's year and day keep their values.
int ZolkTimeRestore(FILE *stream, ZolkTimeStruct *time);

// The DataItemCheck of the block's items: a START_TIME or STOP_TIME text that does not read
// as a time (unless the value is negative), or a unit other than 0 to 2.
const char *ZolkTimeItemProblem(int index, const char *text, long value);

// The start or stop residual in nanoseconds: unit 0 as it stands, 1 times 1000, 2 times
// 1,000,000, any other unit 0.
int64_t ZolkStartTimeNanosecond(const ZolkTimeStruct *time);
int64_t ZolkStopTimeNanosecond(const ZolkTimeStruct *time);

// Store a residual with its unit (value and name); a unit outside 0 to 2 is stored as 0.
void UpdateZolkStartTimeNanosecond(ZolkTimeStruct *time, int unit, int32_t value);
void UpdateZolkStopTimeNanosecond(ZolkTimeStruct *time, int unit, int32_t value);

// Owning pointer that frees the block with ZolkTimeDestroy.
struct ZolkTimeDeleter {
  void operator()(ZolkTimeStruct *time) const { ZolkTimeDestroy(time); }
};
using ZolkTimePtr = std::unique_ptr<ZolkTimeStruct, ZolkTimeDeleter>;
