// Copying the values of a text-format description key into an answer type.
#include "desc/mube/mube_convert.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "desc/mube/mube_codes.h"
#include "desc/mube/mube_fields.h"

namespace {

// The value of a cell as an integer; false for a text or a float out of range.
bool ToInteger(const DescValueNode &node, int32_t *out) {
  switch (node.kind) {
    case DESC_KIND_INT:
      *out = node.value.i;
      return true;
    // A char cell widens as unsigned, so a stored byte 0xFA gives 250, not -6.
    case DESC_KIND_CHAR:
      *out = static_cast<unsigned char>(node.value.c);
      return true;
    case DESC_KIND_FLOAT:
      // Non-finite floats and those of magnitude 2^31 or more are refused, since converting them
      // to int32_t is undefined; others truncate toward zero, so -2.7 gives -2.
      if (!std::isfinite(node.value.f) || std::fabs(node.value.f) >= 2147483648.0f) return false;
      *out = static_cast<int32_t>(node.value.f);
      return true;
    default:
      return false;
  }
}

bool ToFloat(const DescValueNode &node, float *out) {
  switch (node.kind) {
    case DESC_KIND_FLOAT:
      *out = node.value.f;
      return true;
    case DESC_KIND_INT:
      *out = static_cast<float>(node.value.i);
      return true;
    case DESC_KIND_CHAR:
      *out = static_cast<unsigned char>(node.value.c);
      return true;
    default:
      return false;
  }
}

bool ToText(const DescValueNode &node, const char **out) {
  // Only string cells convert, and the answer is the node's own text pointer, so no number is ever
  // formatted as text.
  if (node.kind != DESC_KIND_STRING) return false;
  *out = node.value.text;
  return true;
}

// One element of type T: integers keep their low-order bytes.
template <typename T>
bool Element(const DescValueNode &node, T *out) {
  int32_t value = 0;
  if (!ToInteger(node, &value)) return false;
  *out = static_cast<T>(static_cast<uint32_t>(value));
  return true;
}
template <>
bool Element<float>(const DescValueNode &node, float *out) {
  return ToFloat(node, out);
}
template <>
bool Element<const char *>(const DescValueNode &node, const char **out) {
  return ToText(node, out);
}

// Converts up to max_values values (all when negative) and writes them only when every one
// converts.
template <typename T>
int ConvertList(const DescValueNode *list, void *out, int max_values) {
  // The first pass only checks that each cell converts, so a list with one bad cell returns
  // MUBE_NOT_FOUND and leaves the caller's buffer untouched; taken ends as the smaller of the list
  // length and max_values, e.g. 5 cells with max_values 3 gives 3.
  int taken = 0;
  for (const DescValueNode *node = list; node != nullptr; node = node->next, ++taken) {
    if (max_values >= 0 && taken >= max_values) break;
    T ignored{};
    if (!Element(*node, &ignored)) return MUBE_NOT_FOUND;
  }
  char *to = static_cast<char *>(out);
  const DescValueNode *node = list;
  // The second pass converts again, which cannot fail now, and walks exactly taken nodes, all of
  // which exist.
  for (int i = 0; i < taken; ++i, node = node->next) {
    T value{};
    Element(*node, &value);
    // Copying bytes at i * sizeof(T) writes packed elements without assuming out is aligned for T.
    std::memcpy(to + static_cast<size_t>(i) * sizeof value, &value, sizeof value);
  }
  return 1;
}

template <typename T>
int ConvertScalar(const DescValueNode *list, void *out) {
  // A scalar answer uses only the first cell of the list; any further cells are ignored.
  if (list == nullptr) return MUBE_NOT_FOUND;
  T value{};
  if (!Element(*list, &value)) return MUBE_NOT_FOUND;
  std::memcpy(out, &value, sizeof value);
  return 1;
}

}  // namespace

int MUBEConvertToChar(const DescValueNode *list, void *out) {
  return ConvertScalar<char>(list, out);
}
int MUBEConvertToShort(const DescValueNode *list, void *out) {
  return ConvertScalar<int16_t>(list, out);
}
int MUBEConvertToLong(const DescValueNode *list, void *out) {
  return ConvertScalar<int32_t>(list, out);
}
int MUBEConvertToFloat(const DescValueNode *list, void *out) {
  return ConvertScalar<float>(list, out);
}
int MUBEConvertToCharPtr(const DescValueNode *list, void *out) {
  return ConvertScalar<const char *>(list, out);
}
int MUBEConvertToCharList(const DescValueNode *list, void *out, int max_values) {
  return ConvertList<char>(list, out, max_values);
}
int MUBEConvertToShortList(const DescValueNode *list, void *out, int max_values) {
  return ConvertList<int16_t>(list, out, max_values);
}
int MUBEConvertToLongList(const DescValueNode *list, void *out, int max_values) {
  return ConvertList<int32_t>(list, out, max_values);
}
int MUBEConvertToFloatList(const DescValueNode *list, void *out, int max_values) {
  return ConvertList<float>(list, out, max_values);
}
int MUBEConvertToCharPtrs(const DescValueNode *list, void *out, int max_values) {
  return ConvertList<const char *>(list, out, max_values);
}

int MUBECheckReturnType(int field, const DescValueNode *list, void *out, int max_values) {
  // An empty list is refused here for every answer type, so a list answer never succeeds with zero
  // values through this path, though ConvertList alone would return 1.
  if (list == nullptr) return MUBE_NOT_FOUND;
  // The field's answer type picks the converter; max_values bounds only the list types, and an
  // answer type not listed gives MUBE_NOT_FOUND.
  switch (MubeFieldAnswer(field)) {
    case MUBE_ANSWER_CHAR:
      return MUBEConvertToChar(list, out);
    case MUBE_ANSWER_SHORT:
      return MUBEConvertToShort(list, out);
    case MUBE_ANSWER_LONG:
      return MUBEConvertToLong(list, out);
    case MUBE_ANSWER_FLOAT:
      return MUBEConvertToFloat(list, out);
    case MUBE_ANSWER_TEXT:
      return MUBEConvertToCharPtr(list, out);
    case MUBE_ANSWER_CHAR_LIST:
      return MUBEConvertToCharList(list, out, max_values);
    case MUBE_ANSWER_SHORT_LIST:
      return MUBEConvertToShortList(list, out, max_values);
    case MUBE_ANSWER_LONG_LIST:
      return MUBEConvertToLongList(list, out, max_values);
    case MUBE_ANSWER_FLOAT_LIST:
      return MUBEConvertToFloatList(list, out, max_values);
    case MUBE_ANSWER_TEXT_LIST:
      return MUBEConvertToCharPtrs(list, out, max_values);
    default:
      return MUBE_NOT_FOUND;
  }
}

int MubeListLength(const DescValueNode *list) {
  // Counts every node of the list, 0 for null, with no max_values bound.
  int length = 0;
  for (; list != nullptr; list = list->next) ++length;
  return length;
}
