// TimeObj: a time as year, day of year and milliseconds of day, ordered and printed the ways
// the promotion library needs (file names, fetch program arguments, messages).
#pragma once

// Layout of GetTimeStr.
typedef int FormatType;
enum {
  TIME_TEXT = 0,       // "2004/005 01:02:03"
  TIME_FILE_NAME = 1,  // "200400501 02" without the blank: year, day, hour, minute
  TIME_ARGUMENT = 2,   // "2004:005:01:02:03"
  TIME_OF_DAY = 3      // "01:02:03.04" (milliseconds as a plain number, at least two digits)
};

class TimeObj {
 public:
  TimeObj() = default;
  TimeObj(int year, int day, long msec);
  TimeObj(const TimeObj &other) = default;
  TimeObj &operator=(const TimeObj &other);

  void SetTime(int year, int day, long msec);
  void SetYear(int year) { year_ = year; }
  void SetDay(int day) { day_ = day; }
  void SetMSec(long msec) { msec_ = static_cast<int>(msec); }
  int GetYear() const { return year_; }
  int GetDay() const { return day_; }
  long GetMSec() const { return msec_; }

  // -1 when this time is earlier than other, 1 when later, 0 when equal (or other is this
  // object); year, then day, then milliseconds, each compared as an unsigned 32-bit number.
  int CompareWith(const TimeObj *other) const;

  // The time in one of the FormatType layouts, in one buffer shared by every TimeObj that
  // the next call overwrites. Any other format leaves the buffer as it was and returns it.
  const char *GetTimeStr(FormatType format) const;

 private:
  int year_ = 0;
  int day_ = 0;
  int msec_ = 0;
};
