// TimeObj: ordering and text forms of a year / day / milliseconds time.
#include "catalogue/promote/time_obj.h"

#include <cstdio>

namespace {

// Every GetTimeStr call writes here, whichever TimeObj makes the call.
char timeText[64];

int CompareUnsigned(unsigned a, unsigned b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace

TimeObj::TimeObj(int year, int day, long msec) { SetTime(year, day, msec); }

// The self-assignment check only avoids a pointless copy, since all three fields are plain values.
TimeObj &TimeObj::operator=(const TimeObj &other) {
  if (this != &other) {
    year_ = other.year_;
    day_ = other.day_;
    msec_ = other.msec_;
  }
  return *this;
}

void TimeObj::SetTime(int year, int day, long msec) {
  year_ = year;
  day_ = day;
  // The milliseconds are stored as int, and GetMSec widens them back to long.
  msec_ = static_cast<int>(msec);
}

int TimeObj::CompareWith(const TimeObj *other) const {
  if (other == this) return 0;
  // Cast to unsigned, a negative year, day or msec orders after every non-negative one.
  if (int c = CompareUnsigned(static_cast<unsigned>(year_), static_cast<unsigned>(other->year_)))
    return c;
  if (int c = CompareUnsigned(static_cast<unsigned>(day_), static_cast<unsigned>(other->day_)))
    return c;
  return CompareUnsigned(static_cast<unsigned>(msec_), static_cast<unsigned>(other->msec_));
}

const char *TimeObj::GetTimeStr(FormatType format) const {
  unsigned msec = static_cast<unsigned>(msec_);
  // 3723004 ms splits into hour 1, minute 2, second 3 and 4 ms.
  short h = static_cast<short>(msec / 3600000u);
  short m = static_cast<short>((msec % 3600000u) / 60000u);
  short s = static_cast<short>((msec % 60000u) / 1000u);
  long ms = static_cast<long>(msec % 1000u);
  switch (format) {
    case TIME_TEXT:
      std::snprintf(timeText, sizeof timeText, "%4d/%03d %02hd:%02hd:%02hd", year_, day_, h, m, s);
      break;
    case TIME_FILE_NAME:
      // Seconds are dropped, so year 2004, day 5 and 3723004 ms give "20040050102".
      std::snprintf(timeText, sizeof timeText, "%04d%03d%02hd%02hd", year_, day_, h, m);
      break;
    case TIME_ARGUMENT:
      std::snprintf(timeText, sizeof timeText, "%04d:%03d:%02hd:%02hd:%02hd", year_, day_, h, m, s);
      break;
    case TIME_OF_DAY:
      // %02ld pads only to two digits, so 4 ms prints "04" and 123 ms prints "123".
      std::snprintf(timeText, sizeof timeText, "%02hd:%02hd:%02hd.%02ld", h, m, s, ms);
      break;
    default:
      break;
  }
  return timeText;
}
