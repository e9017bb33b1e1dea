// Typed value cells of parsed description files: the cells a parse tree leaf holds and the
// cells a keyed store keeps, and the node of a value list returned by a look-up.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

// Kind of a cell, as stored and as reported by look-ups.
enum DescKind { DESC_KIND_FLOAT = 0, DESC_KIND_INT = 1, DESC_KIND_STRING = 2, DESC_KIND_CHAR = 3 };

// The value of one cell as a look-up hands it out. Numbers and characters are copies; a text
// points into the store that owns it and stays valid until that store is cleared.
union DescCell {
  float f;
  int32_t i;
  char c;
  const char *text;
};

// One value cell (16 bytes): a number, a character or, for a string cell, a text it owns.
struct DescValue {
  DescValue() = default;
  DescValue(const DescValue &other);
  DescValue(DescValue &&other) noexcept : kind(other.kind), number(other.number) {
    other.kind = DESC_KIND_INT;
  }
  DescValue &operator=(DescValue other) noexcept {
    std::swap(kind, other.kind);
    std::swap(number, other.number);
    return *this;
  }
  ~DescValue() {
    if (kind == DESC_KIND_STRING) std::free(const_cast<char *>(number.text));
  }

  int kind = DESC_KIND_INT;
  DescCell number{};  // float, int or char cells; the owned text of a string cell

  // The cell as a look-up hands it out; for a string cell the text points into this value.
  DescCell Cell() const { return number; }
  // The text of a string cell ("" for other cells).
  const char *Text() const;
};

// Makers of cells of each kind.
DescValue DescIntValue(int32_t value);
DescValue DescFloatValue(float value);
DescValue DescCharValue(char value);
DescValue DescStringValue(std::string value);

// One node of a value list (a pointer to the first node; null is the empty list). The caller
// owns the nodes, never the texts they point to.
struct DescValueNode {
  DescCell value;
  int kind;
  DescValueNode *next;
};
