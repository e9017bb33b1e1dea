// Byte-order and text helpers of the dBase library.
#include "catalogue/dbf/dbf.h"

#include <cctype>
#include <cstring>

// Assembles a little-endian 32-bit value, lowest byte first: the bytes 0x01 0x02 0x00 0x00 give
// 0x0201, which is 513.
uint32_t MakeLong(const unsigned char *bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

uint16_t MakeInt(const unsigned char *bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

// Trailing spaces go, but the loop stops at length 1, so an all-space text keeps one space ("   "
// becomes " ") and an empty text stays empty.
char *rtrim(char *text) {
  size_t length = std::strlen(text);
  while (length > 1 && text[length - 1] == ' ') --length;
  text[length] = '\0';
  return text;
}

char *ltrim(char *text) {
  size_t skip = std::strspn(text, " ");
  // The shift moves the terminating null too; an all-space text becomes empty.
  std::memmove(text, text + skip, std::strlen(text + skip) + 1);
  return text;
}

char *to_upper(char *text) {
  for (char *p = text; *p; ++p) *p = char(std::toupper(static_cast<unsigned char>(*p)));
  return text;
}
