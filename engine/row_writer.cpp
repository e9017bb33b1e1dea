// Number formatting of the table rows and the buffered row writer.
#include "engine/row_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "zolk_reader/zolk.h"

// NaN fails both comparisons and so counts as missing, as do both infinities.
bool Z2P_value_missing(float value) { return !(value >= -3e38f && value <= 3e38f); }

char *Z2P_format_padded(char *out, long value, int width) {
  char digits[24];
  char *end = digits + sizeof digits;
  char *first = end;
  // Negation is done in unsigned arithmetic, so LONG_MIN does not overflow.
  unsigned long magnitude =
      value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *out++ = '-';
  // The width counts the sign: -5 at width 3 gives 3 - 1 - 1 = 1 zero, so "-05", as printf writes
  // it.
  for (long zeros = width - (value < 0 ? 1 : 0) - (end - first); zeros > 0; --zeros) *out++ = '0';
  std::memcpy(out, first, static_cast<size_t>(end - first));
  return out + (end - first);
}

char *Z2P_format_time_field(char *out, int year, int day, long seconds, long nanoseconds) {
  out = Z2P_format_padded(out, year, 4);
  *out++ = '-';
  out = Z2P_format_padded(out, day, 3);
  *out++ = 'T';
  // 3725 seconds give "01:02:05". Nanoseconds 123456789 give ".123".
  out = Z2P_format_padded(out, seconds / 3600, 2);
  *out++ = ':';
  out = Z2P_format_padded(out, seconds % 3600 / 60, 2);
  *out++ = ':';
  out = Z2P_format_padded(out, seconds % 60, 2);
  *out++ = '.';
  out = Z2P_format_padded(out, nanoseconds / 1000000, 3);
  *out++ = ',';
  return out;
}

void RowWriter::Text(const char *text, size_t length) {
  // A text longer than the whole buffer is written straight to the file after a flush, which keeps
  // the output in order.
  if (length > kBufferSize) {
    Flush();
    Write(text, length);
    return;
  }
  Room(length);
  std::memcpy(buffer_ + used_, text, length);
  used_ += length;
}

void RowWriter::Text(const char *text) { Text(text, std::strlen(text)); }

void RowWriter::Value(float value) {
  if (Z2P_value_missing(value)) return;
  Room(kValueRoom);
  // The formatter answers the end of its text, and the new fill level is taken from that pointer.
  used_ = static_cast<size_t>(Z2P_format_e13_6(buffer_ + used_, value) - buffer_);
}

void RowWriter::Values(const float *values, int n) {
  // Room for a run of values and their commas at a time, not for each value.
  const int run = kBufferSize / (kValueRoom + 1);
  for (int first = 0; first < n; first += run) {
    const int last = std::min(n, first + run);
    Room(static_cast<size_t>(last - first) * (kValueRoom + 1));
    char *out = buffer_ + used_;
    for (int i = first; i < last; ++i) {
      if (i > 0) *out++ = ',';
      if (!Z2P_value_missing(values[i])) out = Z2P_format_e13_6(out, values[i]);
    }
    used_ = static_cast<size_t>(out - buffer_);
  }
}

void RowWriter::Number(float value) {
  Room(kValueRoom);
  // A missing value is written as the fill value, not left empty.
  const float number = Z2P_value_missing(value) ? ZOLK_FILL_VALUE : value;
  used_ = static_cast<size_t>(Z2P_format_e13_6(buffer_ + used_, number) - buffer_);
}

void RowWriter::Padded(long value, int width) {
  Room(kLongestPiece);
  used_ = static_cast<size_t>(Z2P_format_padded(buffer_ + used_, value, width) - buffer_);
}

void RowWriter::TimeField(int year, int day, long seconds, long nanoseconds) {
  Room(Z2P_TIME_FIELD_ROOM);
  used_ = static_cast<size_t>(
      Z2P_format_time_field(buffer_ + used_, year, day, seconds, nanoseconds) - buffer_);
}

void RowWriter::Write(const char *text, size_t length) {
  // Only the first failure is kept; a failed write that left errno at 0 is recorded as EIO.
  if (length > 0 && std::fwrite(text, 1, length, file_) != length && failure_ == 0)
    failure_ = errno != 0 ? errno : EIO;
}

bool RowWriter::Flush() {
  // The buffer is emptied before writing, so a failed write does not leave the same bytes to be
  // written again.
  const size_t used = used_;
  used_ = 0;
  Write(buffer_, used);
  return failure_ == 0;
}
