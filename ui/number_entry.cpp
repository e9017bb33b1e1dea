// The rules of the numeric entry field.
#include "ui/number_entry.h"

#include <cctype>
#include <cstdlib>

bool FilterNumberEdit(long start, long cursor, char *text, int *length) {
  // With no inserted text the edit is a deletion. Backspace at cursor 5 starts at 4 and is
  // allowed, while Delete starts at 5 and is refused.
  if (*length <= 0 || !text) return start < cursor;
  int kept = 0;
  for (int i = 0; i < *length; ++i) {
    if (std::isdigit(static_cast<unsigned char>(text[i]))) text[kept++] = text[i];
  }
  // A shrunk text is ended after its digits, so "a1b" becomes "1" with length 1.
  if (kept < *length) text[kept] = '\0';
  *length = kept;
  return kept > 0;
}

long long LeadingNumber(const char *text) {
  if (!text) return 0;
  return std::strtoll(text, nullptr, 10);
}

bool WithinLimits(long long n, int min, int max) { return min <= n && n <= max; }

int RepeatDelay(NumericStep kind, int min, int value, int max) {
  if (kind == NumericStep::Lone || value <= min || value >= max) return 0;
  return kind == NumericStep::FirstOfPress ? 100 : 200;
}
