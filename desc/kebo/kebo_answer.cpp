// Copying the values of a KEBO key into the caller's buffer in the type of the what code.
#include "desc/kebo/kebo_answer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "desc/kebo/kebo_codes.h"

namespace {

// A float is taken only when finite and within the int32 range, truncated toward zero: 3.9f gives
// 3 and -2.5f gives -2, while 2147483648.0f is refused. Char and string cells are unfit.
std::optional<int32_t> AsInt(const DescValueNode &node) {
  switch (node.kind) {
    case DESC_KIND_INT:
      return node.value.i;
    case DESC_KIND_FLOAT: {
      const float f = node.value.f;
      if (!std::isfinite(f) || f < -2147483648.0f || f >= 2147483648.0f) return std::nullopt;
      return static_cast<int32_t>(f);
    }
    default:
      return std::nullopt;
  }
}

// An int above 2^24 may round: 16777217 becomes 16777216.0f. Char and string cells are unfit.
std::optional<float> AsFloat(const DescValueNode &node) {
  switch (node.kind) {
    case DESC_KIND_FLOAT:
      return node.value.f;
    case DESC_KIND_INT:
      return static_cast<float>(node.value.i);
    default:
      return std::nullopt;
  }
}

// An int gives its low byte (300 gives 44). A string gives its first character, or '\0' for a null
// or empty text. Float cells are unfit.
std::optional<char> AsChar(const DescValueNode &node) {
  switch (node.kind) {
    case DESC_KIND_CHAR:
      return node.value.c;
    case DESC_KIND_INT:
      return static_cast<char>(node.value.i & 0xff);
    case DESC_KIND_STRING:
      return node.value.text != nullptr ? node.value.text[0] : '\0';
    default:
      return std::nullopt;
  }
}

// Null marks every non-string cell as unfit for a text answer.
const char *AsText(const DescValueNode &node) {
  return node.kind == DESC_KIND_STRING ? node.value.text : nullptr;
}

// The first value as T into out.
template <typename T, typename Convert>
int CopyScalar(const DescValueNode *list, void *out, size_t size, Convert convert) {
  // The buffer is checked before the conversion, so a missing or too small buffer answers -549
  // even for a value that would be unfit.
  if (out == nullptr || size < sizeof(T)) return KEBO_ERR_UNKNOWN_WHAT;
  std::optional<T> value = convert(*list);
  if (!value) return KEBO_ANSWER_UNFIT;
  std::memcpy(out, &*value, sizeof(T));
  return KEBO_OK;
}

// Every value that fits as consecutive Ts; nothing when one of them is unfit.
template <typename T, typename Convert>
int CopyList(const DescValueNode *list, void *out, size_t size, Convert convert) {
  // Room counts whole elements: 10 bytes hold 2 int32 values. A null out gives room 0, so nothing
  // is read or written and the answer is KEBO_OK.
  const size_t room = out != nullptr ? size / sizeof(T) : 0;
  std::vector<T> values;
  for (const DescValueNode *node = list; node != nullptr && values.size() < room;
       node = node->next) {
    std::optional<T> value = convert(*node);
    // Values are collected before any copy, so an unfit one leaves out untouched. Only values
    // within room are checked; an unfit value past them is never seen.
    if (!value) return KEBO_ANSWER_UNFIT;
    values.push_back(*value);
  }
  if (!values.empty()) std::memcpy(out, values.data(), values.size() * sizeof(T));
  return KEBO_OK;
}

}  // namespace

void CopyKeboText(const char *text, char *buffer, size_t size) {
  if (buffer == nullptr || size == 0) return;
  // strnlen stops at size - 1, so a size of 1 writes just the terminator.
  const size_t length = text != nullptr ? strnlen(text, size - 1) : 0;
  if (length > 0) std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

int ConvertToFloat(const DescValueNode *list, void *out, size_t size) {
  return CopyScalar<float>(list, out, size, AsFloat);
}

int ConvertToInt(const DescValueNode *list, void *out, size_t size) {
  return CopyScalar<int32_t>(list, out, size, AsInt);
}

int ConvertToChar(const DescValueNode *list, void *out, size_t size) {
  return CopyScalar<char>(list, out, size, AsChar);
}

int ConvertToCharPtr(const DescValueNode *list, void *out, size_t size) {
  if (out == nullptr || size == 0) return KEBO_ERR_UNKNOWN_WHAT;
  const char *text = AsText(*list);
  if (text == nullptr) return KEBO_ANSWER_UNFIT;
  CopyKeboText(text, static_cast<char *>(out), size);
  return KEBO_OK;
}

int ConvertToIntList(const DescValueNode *list, void *out, size_t size) {
  return CopyList<int32_t>(list, out, size, AsInt);
}

int ConvertToCharList(const DescValueNode *list, void *out, size_t size) {
  return CopyList<char>(list, out, size, AsChar);
}

int ConvertToCharPtrs(const DescValueNode *list, void *out, size_t size) {
  // Each slot is cut to its own size, not to the array's size. Texts are gathered first, so an
  // unfit value leaves every slot untouched.
  const size_t slots = out != nullptr ? size / sizeof(KeboText) : 0;
  std::vector<const char *> texts;
  for (const DescValueNode *node = list; node != nullptr && texts.size() < slots;
       node = node->next) {
    const char *text = AsText(*node);
    if (text == nullptr) return KEBO_ANSWER_UNFIT;
    texts.push_back(text);
  }
  KeboText *slot = static_cast<KeboText *>(out);
  for (size_t i = 0; i < texts.size(); ++i) CopyKeboText(texts[i], slot[i].text, slot[i].size);
  return KEBO_OK;
}

int64_t KeboAnswerCells(int what, size_t size) {
  const KeboWhatRow *row = KeboWhatRowOf(what);
  // An unknown what counts as a scalar answer.
  if (row == nullptr) return 1;
  switch (row->answer) {
    case KA_INT_LIST:
      return static_cast<int64_t>(size / sizeof(int32_t));
    case KA_CHAR_LIST:
      return static_cast<int64_t>(size);
    case KA_TEXT_LIST:
      return static_cast<int64_t>(size / sizeof(KeboText));
    default:
      return 1;
  }
}

int CheckReturnType(int what, const DescValueNode *list, void *out, size_t size) {
  const KeboWhatRow *row = KeboWhatRowOf(what);
  // A null list answers -549 rather than KEBO_ANSWER_UNFIT.
  if (row == nullptr || list == nullptr) return KEBO_ERR_UNKNOWN_WHAT;
  switch (row->answer) {
    case KA_FLOAT:
      return ConvertToFloat(list, out, size);
    case KA_INT:
      return ConvertToInt(list, out, size);
    case KA_CHAR:
      return ConvertToChar(list, out, size);
    case KA_TEXT:
      return ConvertToCharPtr(list, out, size);
    case KA_INT_LIST:
      return ConvertToIntList(list, out, size);
    case KA_TEXT_LIST:
      return ConvertToCharPtrs(list, out, size);
    case KA_CHAR_LIST:
      return ConvertToCharList(list, out, size);
  }
  // Reached only for an answer value that no case names.
  return KEBO_ERR_UNKNOWN_WHAT;
}
