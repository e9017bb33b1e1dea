// Time_Block: the begin and end of one time span. The pass loop keeps two of them during a
// conversion, the span of the current sample and the span of the current sensor set, and hands
// them to the table and label writers.
#pragma once

#include <cstdint>

class Time_Block {
 public:
  // All eight fields -1 (initialize).
  Time_Block() { initialize(); }

  // Sets every field to -1.
  void initialize();

  // Begin and end: year, day of year, seconds of day, nanoseconds.
  int16_t getByear() const { return byear_; }
  void setByear(int16_t year) { byear_ = year; }
  int16_t getBday() const { return bday_; }
  void setBday(int16_t day) { bday_ = day; }
  int16_t getEyear() const { return eyear_; }
  void setEyear(int16_t year) { eyear_ = year; }
  int16_t getEday() const { return eday_; }
  void setEday(int16_t day) { eday_ = day; }
  int32_t getBsec() const { return bsec_; }
  void setBsec(int32_t seconds) { bsec_ = seconds; }
  int32_t getBnano() const { return bnano_; }
  void setBnano(int32_t nanoseconds) { bnano_ = nanoseconds; }
  int32_t getEsec() const { return esec_; }
  void setEsec(int32_t seconds) { esec_ = seconds; }
  int32_t getEnano() const { return enano_; }
  void setEnano(int32_t nanoseconds) { enano_ = nanoseconds; }

 private:
  int16_t byear_, bday_, eyear_, eday_;
  int32_t bsec_, bnano_, esec_, enano_;
};
