// Small text helpers.
#include "catalogue/util/textutil.h"

#include <cctype>
#include <cstring>

// The text after the last '/', so "a/b/c" gives "c", and "dir/" gives the empty text at its end.
const char *BasenameOf(const char *path) {
  if (!path) return nullptr;
  const char *slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

char *BasenameOf(char *path) {
  return const_cast<char *>(BasenameOf(static_cast<const char *>(path)));
}

// "abc" gives the address of 'c'. The empty-text check keeps strlen - 1 from pointing before text.
char *strlast(char *text) {
  if (!text || !*text) return nullptr;
  return text + std::strlen(text) - 1;
}

const char *PastWhite(const char *text) {
  if (!text) return nullptr;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  return text;
}

char *PastWhite(char *text) {
  return const_cast<char *>(PastWhite(static_cast<const char *>(text)));
}

char *untok(char *text) {
  if (!text) return nullptr;
  char *end = text + std::strlen(text);
  // end[1] is the byte just past the terminator.
  if (end[1] != '\0') *end = ' ';
  return text;
}

static bool IsNumberChar(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '-'; }

static bool IsWhite(char c) { return std::isspace(static_cast<unsigned char>(c)); }

// For "abc 12", the loops stop at the blank, index 3. The terminator goes there, and the result is
// index 4, "12".
char *TrimEndNumber(char *text) {
  if (!text) return nullptr;
  char *end = text + std::strlen(text);  // the terminator: the "no number" answer
  char *p = end;                         // p - 1 is the character looked at
  while (p > text && IsWhite(p[-1])) --p;
  char *numberEnd = p;
  while (p > text && IsNumberChar(p[-1])) --p;
  if (p == numberEnd) return end;
  while (p > text && IsWhite(p[-1])) --p;
  if (p == text) return end;
  char *last = p - 1;  // last character of the leading text
  last[1] = '\0';
  return last + 2;
}

// fgets keeps at most size - 1 characters. A longer line comes back without its newline, and the
// next call returns the rest.
char *mfgets(char *buffer, int size, FILE *stream) {
  if (!std::fgets(buffer, size, stream)) return nullptr;
  size_t length = std::strlen(buffer);
  if (length > 0 && buffer[length - 1] == '\n') buffer[length - 1] = '\0';
  return buffer;
}

std::string FormatText(const char *format, va_list args) {
  // vsnprintf uses up the va_list it reads, so the measuring pass works on a copy and args stays
  // whole for the second pass.
  va_list measuring;
  va_copy(measuring, args);
  const int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  // A negative length means vsnprintf failed, and an empty text comes back.
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length), '\0');
  // The extra byte of size + 1 is the string's own terminator slot, so the length characters fill
  // text exactly.
  std::vsnprintf(&text[0], text.size() + 1, format, args);
  return text;
}

std::string ShellQuoted(const std::string &text) {
  std::string quoted = "'";
  // "it's" becomes 'it'\''s'. The first quote closes, an escaped quote follows, and a new quote
  // opens.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
