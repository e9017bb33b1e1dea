// The writing side of the PDS table's hot path: numbers formatted without the C library's
// printf (no locale look-up, no allocation per value) into the exact bytes printf gives, and a
// buffered writer that builds rows in a buffer of its own and hands the file whole blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/float_format.h"

// A table value is missing when it lies below -3e38 or above 3e38, or is not a number.
bool Z2P_value_missing(float value);

// Writes what printf("%0*ld", width, value) writes (width 1 to 20) at out, which holds at least
// 24 bytes, and answers the end of the text. Not terminated.
char *Z2P_format_padded(char *out, long value, int width);

// Room a time field of Z2P_format_time_field takes at most.
enum { Z2P_TIME_FIELD_ROOM = 7 * 24 };

// Writes one time field of a row, "%04d-%03dT%02ld:%02ld:%02ld.%03ld," of year, day of year,
// the hour, minute and second of the seconds of day and the milliseconds of the nanoseconds, at
// out, which holds at least Z2P_TIME_FIELD_ROOM bytes, and answers the end of the text.
char *Z2P_format_time_field(char *out, int year, int day, long seconds, long nanoseconds);

// Builds text in its buffer and writes it to a file in blocks: when the buffer fills and on
// Flush. What was not flushed when the writer goes is dropped, so that an error path that
// closed the file meanwhile never writes to it: end every piece of writing with Flush. A write
// that fails sets the file's error flag, which ferror then reports, and the writer keeps its
// cause (Failure).
class RowWriter {
 public:
  explicit RowWriter(FILE *file) : file_(file) {}
  RowWriter(const RowWriter &) = delete;
  RowWriter &operator=(const RowWriter &) = delete;

  // Appends length bytes of text.
  void Text(const char *text, size_t length);
  // Appends a terminated text.
  void Text(const char *text);
  void Char(char c) {
    Room(1);
    buffer_[used_++] = c;
  }
  // "%13.6e" of the value, or nothing when it is missing (an empty field).
  void Value(float value);
  // The n values as Value writes them, separated by commas.
  void Values(const float *values, int n);
  // "%13.6e" of the value; a missing one is written as the fill value -3.4e38.
  void Number(float value);
  // "%0*ld" of the value.
  void Padded(long value, int width);
  // One time field of a row (Z2P_format_time_field).
  void TimeField(int year, int day, long seconds, long nanoseconds);

  // Writes the buffer to the file; false when this or an earlier write of the writer failed.
  bool Flush();
  // The errno value of the writer's first failed write (0 while none failed).
  int Failure() const { return failure_; }

 private:
  enum { kBufferSize = 1 << 15, kLongestPiece = 32, kValueRoom = Z2P_E13_6_ROOM };
  // Makes room for n more bytes (flushing when the buffer cannot take them).
  void Room(size_t n) {
    if (used_ + n > kBufferSize) Flush();
  }
  // Hands length bytes to the file, keeping the cause of the first failure.
  void Write(const char *text, size_t length);

  FILE *file_;
  size_t used_ = 0;
  int failure_ = 0;
  char buffer_[kBufferSize];
};
