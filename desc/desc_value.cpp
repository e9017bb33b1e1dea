// Typed value cells of parsed description files.
#include "desc/desc_value.h"

#include <utility>

DescCell DescValue::Cell() const {
  DescCell cell = number;
  if (kind == DESC_KIND_STRING) cell.text = text.c_str();
  return cell;
}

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

DescValue DescStringValue(std::string value) {
  DescValue v;
  v.kind = DESC_KIND_STRING;
  v.text = std::move(value);
  return v;
}
