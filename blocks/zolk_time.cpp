// The time block, its "ZOLK_TIME" text block, the default range and the residuals.
#include "blocks/zolk_time.h"

#include <new>

#include "catalogue/util/textutil.h"

// The row order matches the item order, so Save writes the six item lines in enum order; the
// kFieldTableContinue row comes after them and the null row ends the table.
const FieldRow ZolkTimeFields[] = {
    {"START_TIME", ZT_START_TIME, DataRestore},
    {"START_TIME_SECONDS_RESIDUAL", ZT_START_RESIDUAL, DataRestore},
    {"START_TIME_RESIDUAL_UNIT", ZT_START_UNIT, DataRestore},
    {"STOP_TIME", ZT_STOP_TIME, DataRestore},
    {"STOP_TIME_SECONDS_RESIDUAL", ZT_STOP_RESIDUAL, DataRestore},
    {"STOP_TIME_RESIDUAL_UNIT", ZT_STOP_UNIT, DataRestore},
    {kFieldTableContinue, 0, nullptr},
    {nullptr, 0, nullptr},
};

namespace {

const char kTimeHeader[] = "ZOLK_TIME";
// Indexed by unit value, so only 0 to 2 may be used; UpdateResidual clamps the unit before it
// indexes this array.
const char *const kUnitNames[] = {"Nanoseconds", "Microseconds", "Milliseconds"};
// Seconds of day from which a time item's value is taken from its text instead.
const int32_t kFirstBadSeconds = 86401;

void SetItem(Data *item, int32_t value, const char *text) {
  item->value = value;
  DataSetText(item, text);
}

// A time text "yyyyddd hh mm ss" read whole, with hours, minutes and seconds not negative.
bool ReadTimeText(const char *text, int *year, int *day, int *seconds) {
  int hours = 0, minutes = 0, secs = 0, used = 0;
  // %4d%3d split the date digits: "2024123 01 02 03" reads year 2024, day 123 and 1, 2, 3; %n
  // counts the characters used so that trailing text can be found.
  if (std::sscanf(text, "%4d%3d %2d %2d %2d%n", year, day, &hours, &minutes, &secs, &used) != 5)
    return false;
  // Only negative parts are refused, so "2024123 30 00 00" passes and gives 108000 seconds.
  if (hours < 0 || minutes < 0 || secs < 0 || *PastWhite(text + used) != '\0') return false;
  *seconds = hours * 3600 + minutes * 60 + secs;
  return true;
}

// Year and day of one time item's text, and its seconds when the value is out of the day.
bool DeriveTime(Data *item, int32_t *year, int32_t *day) {
  int y = 0, d = 0, seconds = 0;
  // A text that does not read is accepted only for a negative value, a real-time request; year and
  // day then keep their values.
  if (!ReadTimeText(item->text, &y, &d, &seconds)) return item->value < 0;
  *year = y;
  *day = d;
  // For example, value 90000 with text "2024123 01 00 00" becomes 3600; a value below 86401 is
  // kept even when it disagrees with the text.
  if (item->value >= kFirstBadSeconds) item->value = seconds;
  return true;
}

int DaysInYear(int year) {
  // Gregorian rule: 2000 and 2024 are leap years, 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return leap ? 366 : 365;
}

void SetTimeItem(Data *item, int32_t *yearField, int32_t *dayField, int year, int day,
                 int seconds) {
  char text[64];  // room for five ints of any value and the blanks
  // For example, 2024, day 5 and 3723 seconds give "2024005 01 02 03", and the value becomes 3723.
  std::snprintf(text, sizeof text, "%04d%03d %02d %02d %02d", year, day, seconds / 3600,
                seconds % 3600 / 60, seconds % 60);
  SetItem(item, seconds, text);
  *yearField = year;
  *dayField = day;
}

int64_t Nanoseconds(const Data &residual, const Data &unit) {
  switch (unit.value) {
    case ZT_NANOSECONDS:
      return residual.value;
    case ZT_MICROSECONDS:
      // The residual is widened to 64 bits before the multiply, so 2,000,000 milliseconds gives
      // 2e12 without overflowing 32 bits.
      return int64_t{residual.value} * 1000;
    case ZT_MILLISECONDS:
      return int64_t{residual.value} * 1000000;
    default:
      // An unknown unit gives 0, not the unscaled residual.
      return 0;
  }
}

void UpdateResidual(Data *residual, Data *unitItem, int unit, int32_t value) {
  // The unit is clamped before it indexes kUnitNames; the value is kept unscaled, so a residual
  // passed with unit 5 is stored as that many nanoseconds.
  if (unit < ZT_NANOSECONDS || unit > ZT_MILLISECONDS) unit = ZT_NANOSECONDS;
  residual->value = value;
  SetItem(unitItem, unit, kUnitNames[unit]);
}

}  // namespace

ZolkTimeStruct *ZolkTimeCreate() {
  ZolkTimeStruct *time = new (std::nothrow) ZolkTimeStruct();
  // The nothrow new gives null instead of throwing, which is why callers must check the result.
  if (!time) return nullptr;
  SetItem(&time->items[ZT_START_TIME], 1, "0 00 00 00 00");
  SetItem(&time->items[ZT_START_RESIDUAL], 0, "");
  SetItem(&time->items[ZT_START_UNIT], ZT_NANOSECONDS, kUnitNames[ZT_NANOSECONDS]);
  SetItem(&time->items[ZT_STOP_TIME], 2, "0 00 00 00 01");
  SetItem(&time->items[ZT_STOP_RESIDUAL], 0, "");
  SetItem(&time->items[ZT_STOP_UNIT], ZT_NANOSECONDS, kUnitNames[ZT_NANOSECONDS]);
  return time;
}

void ZolkTimeDestroy(ZolkTimeStruct *time) { delete time; }

void ZolkTimeInit(ZolkTimeStruct *time) {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  // localtime_r fills the caller's struct rather than shared static storage.
  localtime_r(&now, &local);
  ZolkTimeInitAt(time, local);
}

void ZolkTimeInitAt(ZolkTimeStruct *time, const std::tm &now) {
  const int year = now.tm_year + 1900;
  const int today = now.tm_yday + 1;
  // The current seconds are dropped, so both ends fall on the minute.
  const int seconds = now.tm_hour * 3600 + now.tm_min * 60;
  int startYear = year, startDay = today - 1;
  // On 1 January 2024 (tm_yday 0) today is 1 and startDay 0, so the start becomes 2023 day 365.
  if (startDay < 1) {
    startYear = year - 1;
    startDay = DaysInYear(startYear);
  }
  int stopYear = year, stopDay = today + 1;
  // On 31 December 2023 today is 365, stopDay 366 exceeds 365, so the stop becomes 2024 day 1.
  if (stopDay > DaysInYear(year)) {
    stopYear = year + 1;
    stopDay -= DaysInYear(year);
  }
  SetTimeItem(&time->items[ZT_START_TIME], &time->startYear, &time->startDay, startYear, startDay,
              seconds);
  SetTimeItem(&time->items[ZT_STOP_TIME], &time->stopYear, &time->stopDay, stopYear, stopDay,
              seconds);
}

void ZolkTimeSave(FILE *stream, const ZolkTimeStruct *time, int indent) {
  DataBlockSave(kTimeHeader, time->items, ZolkTimeFields, stream, indent);
}

int ZolkTimeRestore(FILE *stream, ZolkTimeStruct *time) {
  ParseFields(stream, time->items, ZolkTimeFields);
  // Both ends are derived before the result is combined, so the stop's year and day are updated
  // even when the start fails.
  const bool start = DeriveTime(&time->items[ZT_START_TIME], &time->startYear, &time->startDay);
  const bool stop = DeriveTime(&time->items[ZT_STOP_TIME], &time->stopYear, &time->stopDay);
  return start && stop ? 1 : 0;
}

const char *ZolkTimeItemProblem(int index, const char *text, long value) {
  int year = 0, day = 0, seconds = 0;
  switch (index) {
    case ZT_START_TIME:
    case ZT_STOP_TIME:
      // A negative value accepts any text, the same rule DeriveTime applies on restore.
      if (value < 0 || ReadTimeText(text, &year, &day, &seconds)) return nullptr;
      return "has a time that does not read as year and day (yyyyddd), hours, minutes and "
             "seconds";
    case ZT_START_UNIT:
    case ZT_STOP_UNIT:
      if (value >= ZT_NANOSECONDS && value <= ZT_MILLISECONDS) return nullptr;
      return "has a unit other than 0 (nanoseconds), 1 (microseconds) or 2 (milliseconds)";
    default:
      return nullptr;
  }
}

int64_t ZolkStartTimeNanosecond(const ZolkTimeStruct *time) {
  return Nanoseconds(time->items[ZT_START_RESIDUAL], time->items[ZT_START_UNIT]);
}

int64_t ZolkStopTimeNanosecond(const ZolkTimeStruct *time) {
  return Nanoseconds(time->items[ZT_STOP_RESIDUAL], time->items[ZT_STOP_UNIT]);
}

void UpdateZolkStartTimeNanosecond(ZolkTimeStruct *time, int unit, int32_t value) {
  UpdateResidual(&time->items[ZT_START_RESIDUAL], &time->items[ZT_START_UNIT], unit, value);
}

void UpdateZolkStopTimeNanosecond(ZolkTimeStruct *time, int unit, int32_t value) {
  UpdateResidual(&time->items[ZT_STOP_RESIDUAL], &time->items[ZT_STOP_UNIT], unit, value);
}
