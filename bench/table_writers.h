// Writers of the PDS table that the benchmarks of the row writer and of the whole conversion
// measure the program against: the bytes of a table row made the plainest fast way (the numbers
// of the time fields digit by digit, the values by the formatter given) into a buffer that goes
// to the file in large blocks. They write exactly the bytes the program writes for a row of values
// (none missing). Two formatters make two writers: std::to_chars (ToCharsTable) and the program's
// own exact formatter (OwnFormatTable), several times faster per value than std::to_chars; the
// second writer is what the program's table costs at least with its own formatter.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/float_format.h"

namespace benchsupport {

// A time of a row's time field: year, day of year and milliseconds of day.
struct TableTime {
  int year;
  int day;
  long msec;
};

// "%13.6e" of a finite float with std::to_chars (its text is 12 or 13 characters, padded to 13)
// at `at`, which holds 16 bytes; answers the end.
inline char *ToCharsValue(char *at, float value) {
  char text[16];
  const char *end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 6).ptr;
  const size_t length = static_cast<size_t>(end - text);
  if (length < 13) *at++ = ' ';
  std::memcpy(at, text, length);
  return at + length;
}

// The table writer whose values FormatValue writes ("%13.6e" at its first argument, which holds
// 16 bytes; it answers the end).
template <char *(*FormatValue)(char *, float)>
class TableWriter {
 public:
  explicit TableWriter(FILE *file) : file_(file), buffer_(kBufferSize) {}
  ~TableWriter() { Flush(); }
  TableWriter(const TableWriter &) = delete;
  TableWriter &operator=(const TableWriter &) = delete;

  // Appends one row: the time fields of begin and end, the text between them and the values
  // (the quoted kind, the kind's number, the quoted name and unit, each followed by a comma),
  // the n values as "%13.6e" separated by commas, then ",<quality as %13.6e>" when quality is
  // given, and CR LF.
  void Row(TableTime begin, TableTime end, std::string_view text, const float *values, int n,
           const float *quality) {
    if (used_ + kLongestFixedPart + text.size() + 14 * static_cast<size_t>(n) > buffer_.size())
      Flush();
    char *at = buffer_.data() + used_;
    at = Time(at, begin);
    at = Time(at, end);
    std::memcpy(at, text.data(), text.size());
    at += text.size();
    for (int i = 0; i < n; ++i) {
      if (i > 0) *at++ = ',';
      at = FormatValue(at, values[i]);
    }
    if (quality) {
      *at++ = ',';
      at = FormatValue(at, *quality);
    }
    *at++ = '\r';
    *at++ = '\n';
    used_ = static_cast<size_t>(at - buffer_.data());
  }

  // Hands the buffer to the file.
  void Flush() {
    std::fwrite(buffer_.data(), 1, used_, file_);
    used_ = 0;
  }

 private:
  enum : size_t { kBufferSize = 1 << 20, kLongestFixedPart = 2 * 22 + 14 + 2 };

  // "%0*ld" of a value of at most width digits.
  static char *Digits(char *at, long value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
    return at + width;
  }

  // "yyyy-dddThh:mm:ss.mmm,"
  static char *Time(char *at, TableTime t) {
    at = Digits(at, t.year, 4);
    *at++ = '-';
    at = Digits(at, t.day, 3);
    *at++ = 'T';
    at = Digits(at, t.msec / 3600000, 2);
    *at++ = ':';
    at = Digits(at, t.msec / 60000 % 60, 2);
    *at++ = ':';
    at = Digits(at, t.msec / 1000 % 60, 2);
    *at++ = '.';
    at = Digits(at, t.msec % 1000, 3);
    *at++ = ',';
    return at;
  }

  FILE *file_;
  std::vector<char> buffer_;
  size_t used_ = 0;
};

using ToCharsTable = TableWriter<ToCharsValue>;
using OwnFormatTable = TableWriter<Z2P_format_e13_6>;

}  // namespace benchsupport
