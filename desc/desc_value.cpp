// Typed value cells of parsed description files.
#include "desc/desc_value.h"

#include <cstdlib>
#include <cstring>

namespace {

// Aborts when strdup fails, so a string cell made here never holds a null text.
const char *CopyOf(const char *text) {
  char *copy = strdup(text);
  if (copy == nullptr) std::abort();
  return copy;
}

}  // namespace

// The union is copied bit for bit first; a string cell then swaps in its own copy of the text, so
// each value frees only the text it owns.
DescValue::DescValue(const DescValue &other) : kind(other.kind), number(other.number) {
  if (kind == DESC_KIND_STRING) number.text = CopyOf(other.number.text);
}

// Non-string cells answer "" rather than reading the union as a pointer.
const char *DescValue::Text() const { return kind == DESC_KIND_STRING ? number.text : ""; }

DescValue DescIntValue(int32_t value) {
  DescValue v;
  v.kind = DESC_KIND_INT;
  v.number.i = value;
  return v;
}

DescValue DescFloatValue(float value) {
  DescValue v;
  v.kind = DESC_KIND_FLOAT;
  v.number.f = value;
  return v;
}

DescValue DescCharValue(char value) {
  DescValue v;
  v.kind = DESC_KIND_CHAR;
  v.number.c = value;
  return v;
}

// The cell keeps a malloc'd copy of the characters, which the destructor frees.
DescValue DescStringValue(std::string value) {
  DescValue v;
  v.kind = DESC_KIND_STRING;
  v.number.text = CopyOf(value.c_str());
  return v;
}
