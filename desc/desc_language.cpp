// The two description languages: their traits and state, number and text scanning, the
// reporter behind k_error / m_error, and the tree-building actions of the parsers.
#include "desc/desc_language.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

const DescTraits kKeboTraits = {
    "kebo", "KEBO", true, true, nullptr, "\nFix KEBO before continuing...\n\n", 100, &k_text};
const DescTraits kMubeTraits = {
    "mube", "MUBE", false, false, "MUBE", "\nFix MUBE before continuing...\n\n", 0, &m_text};

const char kTooBig[] = "WARNING: array size does not match the number of elements (too big)!";
const char kTooSmall[] = "WARNING: array size does not match the number of elements (too small)!";

const char kTooLarge[] = "number too large";

// The text of an integer number in 32 bits: values that fit 32 bits (signed or unsigned, so
// "0xFFFFFFFF" is all bits set) keep their low 32 bits; false for a larger one.
bool ToInt32(const char *text, int base, int32_t *out) {
  errno = 0;
  long long value = std::strtoll(text, nullptr, base);
  if (errno == ERANGE || value > 0xFFFFFFFFLL || value < INT32_MIN) return false;
  *out = static_cast<int32_t>(static_cast<uint32_t>(value));
  return true;
}

// The text of a number as a 32-bit float; false for one beyond the float range.
bool ToFloat(const char *text, float *out) {
  errno = 0;
  *out = std::strtof(text, nullptr);
  return !(errno == ERANGE && std::isinf(*out));
}

// A float to a 32-bit integer, truncated toward zero and saturated (NaN gives 0).
int32_t FloatToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool IsHexForm(const char *text) { return text[0] == '0' && text[1] == 'x'; }

bool IsFloatForm(const char *text) {
  return !IsHexForm(text) && std::strpbrk(text, ".eE") != nullptr;
}

// The declared type of a leaf, as a cell of that type made from a parsed value. A value of
// another form is converted: numbers by value, texts read as numbers, numbers written as text.
DescValue CellFor(DescNodeType type, const DescScalar &value) {
  switch (type) {
    case DESC_INT:
      if (value.form == DescScalar::INTEGER) return DescIntValue(value.integer);
      return DescIntValue(FloatToInt32(value.form == DescScalar::REAL
                                           ? static_cast<double>(value.real)
                                           : std::strtod(value.text, nullptr)));
    case DESC_FLOAT:
      if (value.form == DescScalar::INTEGER)
        return DescFloatValue(static_cast<float>(value.integer));
      if (value.form == DescScalar::REAL) return DescFloatValue(value.real);
      return DescFloatValue(std::strtof(value.text, nullptr));
    case DESC_CHAR:
      if (value.form == DescScalar::TEXT) return DescCharValue(value.text[0]);
      return DescCharValue(static_cast<char>(value.form == DescScalar::INTEGER
                                                 ? value.integer
                                                 : FloatToInt32(static_cast<double>(value.real))));
    case DESC_STRING:
      if (value.form == DescScalar::TEXT) return DescStringValue(value.text);
      if (value.form == DescScalar::INTEGER) return DescStringValue(std::to_string(value.integer));
      {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value.real));
        return DescStringValue(text);
      }
    default:
      return DescIntValue(0);
  }
}

int32_t ElementSize(DescNodeType type) {
  switch (type) {
    case DESC_CHAR:
      return 1;
    case DESC_STRING:
      return 0;
    default:
      return 4;
  }
}

std::string TakeText(char *text) {
  std::string copy = text != nullptr ? text : "";
  std::free(text);
  return copy;
}

}  // namespace

DescLanguage k_state(&kKeboTraits);
DescLanguage m_state(&kMubeTraits);

void desc_begin_file(DescLanguage &lang, const char *name) {
  lang.line = 1;
  lang.number_type = DESC_NUMBER_NONE;
  lang.root = nullptr;
  lang.base_type = DESC_INT;
  lang.element_size = 4;
  lang.remaining = 0;
  lang.cells.clear();
  lang.error_line = 0;
  lang.error_message.clear();
  lang.file_name = name;
}

DescNumberToken desc_scan_number(DescLanguage &lang, const char *text, DescScalar *out) {
  *out = DescScalar{DescScalar::INTEGER, 0, 0.0f, nullptr};
  bool as_float = IsFloatForm(text);
  int base = IsHexForm(text) ? 16 : 10;
  if (lang.traits->numbers_typed_by_keyword) {
    if (lang.number_type == DESC_NUMBER_NONE) {
      desc_report(lang, text);
      return DESC_NUMBER_DROPPED;
    }
    as_float = lang.number_type == DESC_NUMBER_FLOAT;
    base = 0;  // KEBO integers detect their base: "0x" hexadecimal, a leading "0" octal
  }
  bool fits;
  if (as_float) {
    out->form = DescScalar::REAL;
    fits = ToFloat(text, &out->real);
  } else {
    fits = ToInt32(text, base, &out->integer);
  }
  if (!fits) {
    desc_fail(lang, kTooLarge);
    return DESC_NUMBER_TOO_LARGE;
  }
  return as_float ? DESC_NUMBER_REAL : DESC_NUMBER_INTEGER;
}

void desc_note_number_keyword(DescLanguage &lang, DescNumberType type) {
  if (lang.traits->numbers_typed_by_keyword) lang.number_type = type;
}

bool desc_is_block_keyword(const DescLanguage &lang, const char *word) {
  return std::strcmp(word, lang.traits->block_lower) == 0 ||
         std::strcmp(word, lang.traits->block_upper) == 0;
}

char *desc_quoted_text(const char *token, int length) {
  // The token is the opening quote, the text and the closing quote or newline.
  int text_length = length >= 2 ? length - 2 : 0;
  char *text = static_cast<char *>(std::malloc(static_cast<size_t>(text_length) + 1));
  if (text == nullptr) std::abort();
  std::memcpy(text, token + 1, static_cast<size_t>(text_length));
  text[text_length] = '\0';
  return text;
}

int desc_report(DescLanguage &lang, const char *message) {
  const char *token_text = *lang.traits->token_text;
  size_t limit = lang.traits->report_name_limit;
  std::string name = limit != 0 ? lang.file_name.substr(0, limit) : lang.file_name;
  if (name != lang.reported_file) lang.printed = false;
  if (!lang.printed) {
    std::printf("\nError in %s: Line %d : %s at '%s'\n", lang.file_name.c_str(), lang.line, message,
                token_text != nullptr ? token_text : "");
    std::fputs(lang.traits->fix_text, stdout);
    std::fflush(stdout);
    lang.reported_file = name;
    lang.printed = true;
  }
  return -1;
}

int desc_fail(DescLanguage &lang, const char *message) {
  if (lang.error_line == 0) {
    lang.error_line = lang.line;
    lang.error_message = message;
  }
  return desc_report(lang, message);
}

int k_error(const char *message) { return desc_fail(k_state, message); }
int m_error(const char *message) { return desc_fail(m_state, message); }

void desc_set_base_type(DescLanguage &lang, DescNodeType type) {
  lang.base_type = type;
  lang.element_size = ElementSize(type);
}

DescNode *desc_make_leaf(DescLanguage &lang) {
  DescNode *node = new DescNode;
  node->type = lang.base_type;
  node->element_size = lang.element_size;
  node->count = 1;
  return node;
}

void desc_begin_array(DescLanguage &lang, int32_t size) {
  lang.cells.clear();
  // A negative size (also one written between 2^31 and 2^32, which reads negative) stores
  // nothing: every value is one too many and reports "too small", as the counting gives. The
  // counter starts at 0 so that it never wraps. Any other size is taken as written: only the
  // values listed are held, never a cell per declared element.
  lang.remaining = size < 0 ? 0 : size;
}

// The value list arrives from its last value backwards: cells collects them in that order, and
// the array is put in file order when it is finished.
void desc_store_array_value(DescLanguage &lang, DescScalar *value) {
  --lang.remaining;
  if (lang.remaining < 0) {
    lang.remaining = -1;
    desc_report(lang, kTooSmall);
  } else if (lang.base_type != DESC_CHAR) {
    lang.cells.push_back(CellFor(lang.base_type, *value));
  }
  desc_free_scalar(value);
}

DescNode *desc_finish_array(DescLanguage &lang, DescNode *leaf, char *name, int32_t size) {
  leaf->name = TakeText(name);
  leaf->count = size > 0 ? size : 0;
  // The values written are the last cells; the cells before them are left to the store,
  // which holds them as one run of empty cells.
  std::reverse(lang.cells.begin(), lang.cells.end());
  leaf->values = std::move(lang.cells);
  lang.cells.clear();
  if (lang.remaining > 0) desc_report(lang, kTooBig);
  return leaf;
}

DescNode *desc_finish_scalar(DescNode *leaf, char *name, DescScalar *value) {
  leaf->name = TakeText(name);
  leaf->values.push_back(CellFor(leaf->type, *value));
  if (leaf->type == DESC_STRING) {
    leaf->element_size = static_cast<int32_t>(std::strlen(leaf->values.front().Text()));
  }
  desc_free_scalar(value);
  return leaf;
}

DescNode *desc_append(DescNode *tail, DescNode *node) {
  tail->next = node;
  node->prev = tail;
  return node;
}

DescNode *desc_make_struct(char *name, DescNode *members_tail) {
  DescNode *node = new DescNode;
  node->type = DESC_STRUCT;
  node->name = TakeText(name);
  node->members = get_list_head(members_tail);
  for (DescNode *member = node->members; member != nullptr; member = member->next) {
    member->parent = node;
  }
  return node;
}

void desc_make_root(DescLanguage &lang, char *name, DescNode *declarations_tail) {
  DescNode *root = desc_make_struct(name, declarations_tail);
  root->type = DESC_BLOCK;
  if (lang.traits->root_name != nullptr) root->name = lang.traits->root_name;
  lang.root = root;
}

void desc_free_scalar(DescScalar *value) {
  std::free(value->text);
  value->text = nullptr;
}
