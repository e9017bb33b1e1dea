// Number formatting of the table rows and the buffered row writer.
#include "engine/row_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "zolk_reader/zolk.h"

namespace {

const int kValueWidth = 13;

}  // namespace

bool Z2P_value_missing(float value) { return !(value >= -3e38f && value <= 3e38f); }

char *Z2P_format_e13_6(char *out, double value) {
  char text[32];
  const std::to_chars_result result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 6);
  const size_t length = static_cast<size_t>(result.ptr - text);
  if (length < kValueWidth) {
    const size_t pad = kValueWidth - length;
    std::memset(out, ' ', pad);
    out += pad;
  }
  std::memcpy(out, text, length);
  return out + length;
}

char *Z2P_format_padded(char *out, long value, int width) {
  char digits[24];
  char *end = digits + sizeof digits;
  char *first = end;
  unsigned long magnitude =
      value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *out++ = '-';
  for (long zeros = width - (value < 0 ? 1 : 0) - (end - first); zeros > 0; --zeros) *out++ = '0';
  std::memcpy(out, first, static_cast<size_t>(end - first));
  return out + (end - first);
}

void RowWriter::Text(const char *text, size_t length) {
  if (length > kBufferSize) {
    Flush();
    std::fwrite(text, 1, length, file_);
    return;
  }
  Room(length);
  std::memcpy(buffer_ + used_, text, length);
  used_ += length;
}

void RowWriter::Text(const char *text) { Text(text, std::strlen(text)); }

void RowWriter::Value(float value) {
  if (Z2P_value_missing(value)) return;
  Room(kLongestPiece);
  used_ = static_cast<size_t>(Z2P_format_e13_6(buffer_ + used_, value) - buffer_);
}

void RowWriter::Number(float value) {
  Room(kLongestPiece);
  const float number = Z2P_value_missing(value) ? ZOLK_FILL_VALUE : value;
  used_ = static_cast<size_t>(Z2P_format_e13_6(buffer_ + used_, number) - buffer_);
}

void RowWriter::Padded(long value, int width) {
  Room(kLongestPiece);
  used_ = static_cast<size_t>(Z2P_format_padded(buffer_ + used_, value, width) - buffer_);
}

void RowWriter::TimeField(int year, int day, long seconds, long nanoseconds) {
  Padded(year, 4);
  Char('-');
  Padded(day, 3);
  Char('T');
  Padded(seconds / 3600, 2);
  Char(':');
  Padded(seconds % 3600 / 60, 2);
  Char(':');
  Padded(seconds % 60, 2);
  Char('.');
  Padded(nanoseconds / 1000000, 3);
  Char(',');
}

bool RowWriter::Flush() {
  const size_t used = used_;
  used_ = 0;
  return used == 0 || std::fwrite(buffer_, 1, used, file_) == used;
}
