// Filling typed descriptors from a symbol table: name look-up with a prefix and the
// conversion of value texts into chars, integers, reals, texts and arrays of them.
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue/config/config_parser.h"

namespace {

bool IsWhite(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A number is accepted when the conversion consumed something and stopped at the end of the
// text or at white space.
bool Accepted(const char *text, const char *end) {
  // Example: "12" and "12 x" are accepted, but "12abc" and "" are refused.
  return end != text && (*end == '\0' || IsWhite(*end));
}

bool ParseInteger(const char *text, long &value) {
  char *end = nullptr;
  // Base 0 lets the text choose its base: "0x1F" gives 31 and "010" gives 8.
  value = std::strtol(text, &end, 0);
  return Accepted(text, end);
}

bool ParseReal(const char *text, double &value) {
  char *end = nullptr;
  value = std::strtod(text, &end);
  return Accepted(text, end);
}

bool InFloatRange(double value) {
  double magnitude = std::fabs(value);
  // Refuses zero and subnormal magnitudes as well as those above FLT_MAX.
  return magnitude <= FLT_MAX && magnitude >= FLT_MIN;
}

bool InDoubleRange(double value) {
  double magnitude = std::fabs(value);
  // Refuses zero and subnormal magnitudes in the same way. Only the array conversion uses this
  // check.
  return magnitude <= DBL_MAX && magnitude >= DBL_MIN;
}

// |number| >= limit, without overflowing for the most negative long.
bool AtLeast(long number, long limit) { return number >= limit || number <= -limit; }

void MarkFilled(ConfigParam *param) {
  // A state of 0 stays 0, so parse_config looks that descriptor up again on every call. A negated
  // state makes parse_config skip it.
  if (param->state > 0) param->state = -param->state;
}

template <typename T>
void StoreScalar(ConfigParam *param, T value) {
  // Writes exactly sizeof(T) bytes, so destination must hold an object of that type. The byte copy
  // places no alignment demand on it.
  std::memcpy(param->destination, &value, sizeof value);
  MarkFilled(param);
}

void ReportNamed(const char *headline, const ConfigParam *param) {
  std::fprintf(stderr, "%s", headline);
  std::fprintf(stderr, "\t%s\n", param->name);
}

void ReportValue(const char *headline, const ConfigParam *param, const char *value) {
  std::fprintf(stderr, "%s", headline);
  std::fprintf(stderr, "\t%s -> %s\n", param->name, value);
}

void ReportElement(const ConfigParam *param, int index, const char *text) {
  std::fprintf(stderr, "\t%s[%d] -> %s\n", param->name, index, text);
}

void ConvertChar(ConfigParam *param, const char *value) {
  // The test of value[1] keeps the read of value[2] within the text. For "'A'", 'A' is stored.
  if (value[0] == '\'' && value[1] && value[2] == '\'') {
    StoreScalar(param, value[1]);
    return;
  }
  long number = 0;
  // Example: "65" and "-255" are stored as chars, but "256" and "-256" are refused.
  if (!ParseInteger(value, number))
    ReportNamed("parse_config: Expected a char in\n", param);
  else if (AtLeast(number, 256))
    ReportNamed("parse_config: Value out of range for char in\n", param);
  else
    StoreScalar(param, static_cast<char>(number));
}

// Cuts an integer to 16 bits the way the stored short keeps its low bits.
int16_t LowBits16(long number) {
  // Example: 40000 passes the range check below and keeps its low bits 0x9C40, which the short
  // stores as -25536.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long>(number) & 0xFFFFu));
}

void ConvertInteger(ConfigParam *param, const char *value) {
  bool isShort = param->type == CFG_SHORT;
  long number = 0;
  if (!ParseInteger(value, number)) {
    std::fprintf(stderr, "parse_config: Expected an %s for\n", isShort ? "short" : "int");
    std::fprintf(stderr, "\t%s -> %s\n", param->name, value);
    return;
  }
  if (!isShort) {
    // Keeps the low 32 bits of the parsed long, so on a 64-bit long 4294967297 stores 1.
    StoreScalar(param,
                static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long>(number))));
    return;
  }
  if (AtLeast(number, 65536)) {
    ReportNamed("parse_config: Value out of range for short in\n", param);
    // The state is marked although nothing was stored, so parse_config will not look this
    // descriptor up again.
    MarkFilled(param);
    return;
  }
  StoreScalar(param, LowBits16(number));
}

void ConvertReal(ConfigParam *param, const char *value) {
  bool isFloat = param->type == CFG_FLOAT;
  double number = 0;
  if (!ParseReal(value, number)) {
    std::fprintf(stderr, "parse_config: Expected a %s in\n", isFloat ? "float" : "double");
    std::fprintf(stderr, "\t%s -> %s\n", param->name, value);
    return;
  }
  if (!isFloat) {
    // Stores whatever strtod produced, zero included, without a range check.
    StoreScalar(param, number);
    return;
  }
  if (!InFloatRange(number)) {
    ReportNamed("parse_config: Value out of range for float in\n", param);
    MarkFilled(param);
    return;
  }
  StoreScalar(param, static_cast<float>(number));
}

// Finds the quoted text at the start of value: sets begin/length; reports and fails when it
// has no leading or no closing quote.
bool QuotedText(const ConfigParam *param, const char *value, const char *&begin, size_t &length) {
  if (value[0] != '"') {
    ReportValue("parse_config: Expected a string for\n", param, value);
    return false;
  }
  // The first quote after the opening one closes the text, and anything after it is ignored. For
  // "\"ab\"cd", the text is ab.
  const char *close = std::strchr(value + 1, '"');
  if (!close) {
    ReportValue("parse_config: Unbalanced quotes for\n", param, value + 1);
    return false;
  }
  begin = value + 1;
  length = static_cast<size_t>(close - begin);
  return true;
}

void ConvertString(ConfigParam *param, const char *value) {
  const char *text = nullptr;
  size_t length = 0;
  if (!QuotedText(param, value, text, length)) return;
  if (param->type == CFG_STRDUP) {
    // If strndup fails, nothing is stored and the state is left as it was.
    char *copy = strndup(text, length);
    if (copy) StoreScalar(param, copy);
    return;
  }
  if (param->size <= 0) {
    ReportNamed("parse_config: No buffer size given for\n", param);
    return;
  }
  // The text is cut to leave room for the terminator. With size 4, "hello" is stored as "hel".
  if (length >= static_cast<size_t>(param->size)) {
    ReportNamed("parse_config: String cut to fit its buffer in\n", param);
    length = static_cast<size_t>(param->size) - 1;
  }
  char *destination = static_cast<char *>(param->destination);
  std::memcpy(destination, text, length);
  destination[length] = '\0';
  MarkFilled(param);
}

// A growing array of elements of type T that becomes the descriptor's destination.
template <typename T>
struct ArrayBuilder {
  T *items = nullptr;
  int count = 0;
  int capacity = 0;

  bool Add(T value) {
    if (count == capacity) {
      // Capacity grows through 8, 16, 32 and so on. A failed realloc keeps the elements already
      // added.
      int grown = capacity ? capacity * 2 : 8;
      T *more = static_cast<T *>(std::realloc(items, sizeof(T) * static_cast<size_t>(grown)));
      if (!more) return false;
      items = more;
      capacity = grown;
    }
    items[count++] = value;
    return true;
  }

  // Hands the array to the descriptor; an empty array stores nothing.
  void Finish(ConfigParam *param) {
    if (count == 0) {
      std::free(items);
      return;
    }
    // Replaces the descriptor's destination pointer itself rather than writing through it. The
    // caller then owns the array.
    param->destination = items;
    param->count = count;
    MarkFilled(param);
  }
};

// Calls visit(token, index) for each blank-separated token of value until it returns false.
template <typename Visit>
void ForEachBlankToken(const char *value, Visit visit) {
  // Works on a copy because strtok_r writes terminators into its input. Only spaces separate
  // tokens, so "1\t2" is one token, which parses as 1.
  std::string copy = value;
  char *save = nullptr;
  int index = 0;
  for (char *token = strtok_r(&copy[0], " ", &save); token; token = strtok_r(nullptr, " ", &save))
    if (!visit(token, index++)) return;
}

void ConvertIntegerArray(ConfigParam *param, const char *value) {
  bool isShort = param->type == CFG_SHORT_ARRAY;
  ArrayBuilder<int16_t> shorts;
  ArrayBuilder<int32_t> ints;
  bool reportedRange = false;
  ForEachBlankToken(value, [&](const char *token, int index) {
    long number = 0;
    if (!ParseInteger(token, number)) {
      std::fprintf(stderr, "parse_config: Expected an %s value for\n", isShort ? "short" : "int");
      ReportElement(param, index, token);
      // Stops at the first token that is not a number. The elements gathered before it are still
      // handed to the descriptor.
      return false;
    }
    if (!isShort)
      return ints.Add(
          static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long>(number))));
    if (AtLeast(number, 65536)) {
      if (!reportedRange)
        std::fprintf(stderr, "parse_config: Value(s) out of range for a short:\n");
      reportedRange = true;
      ReportElement(param, index, token);
      // An out-of-range short is reported and stored as 0 so later elements keep their positions.
      // The headline is printed once.
      number = 0;
    }
    return shorts.Add(LowBits16(number));
  });
  if (isShort)
    shorts.Finish(param);
  else
    ints.Finish(param);
}

void ConvertRealArray(ConfigParam *param, const char *value) {
  bool isFloat = param->type == CFG_FLOAT_ARRAY;
  ArrayBuilder<float> floats;
  ArrayBuilder<double> doubles;
  bool reportedRange = false;
  ForEachBlankToken(value, [&](const char *token, int index) {
    double number = 0;
    if (!ParseReal(token, number)) {
      std::fprintf(stderr, "parse_config: Expected a float value for\n");
      ReportElement(param, index, token);
      return false;
    }
    if (isFloat ? !InFloatRange(number) : !InDoubleRange(number)) {
      if (!reportedRange)
        std::fprintf(stderr, "parse_config: Value out of range for %s in\n",
                     isFloat ? "float" : "double");
      reportedRange = true;
      std::fprintf(stderr, "\t%s\n", param->name);
      // An out-of-range element is left out and the following ones move down. The descriptor's
      // name is printed for each one left out.
      return true;
    }
    return isFloat ? floats.Add(static_cast<float>(number)) : doubles.Add(number);
  });
  if (isFloat)
    floats.Finish(param);
  else
    doubles.Finish(param);
}

void ConvertStringArray(ConfigParam *param, const char *value) {
  ArrayBuilder<char *> texts;
  const char *p = value;
  int index = 0;
  // Example: "\"a\" b \"c\"" stores ["a","c"] with count 2. The word b is reported with index 1,
  // because index counts only stored texts.
  while (*p) {
    if (*p != '"') {
      std::fprintf(stderr, "parse_config: Expected a string for\n");
      ReportElement(param, index, p);
      while (*p && !IsWhite(*p)) ++p;
    } else {
      const char *close = std::strchr(p + 1, '"');
      if (!close) {
        std::fprintf(stderr, "parse_config: Unbalanced quotes for\n");
        ReportElement(param, index, p + 1);
        // An unclosed quote ends the scan. Texts already stored are kept.
        break;
      }
      char *copy = strndup(p + 1, static_cast<size_t>(close - p - 1));
      if (!copy || !texts.Add(copy)) {
        std::free(copy);
        break;
      }
      ++index;
      p = close + 1;
    }
    while (IsWhite(*p)) ++p;
  }
  texts.Finish(param);
}

}  // namespace

void process_symbol(ConfigParam *param, const char *value) {
  switch (param->type) {
    case CFG_CHAR:
      ConvertChar(param, value);
      break;
    case CFG_SHORT:
    case CFG_INT:
      ConvertInteger(param, value);
      break;
    case CFG_FLOAT:
    case CFG_DOUBLE:
      ConvertReal(param, value);
      break;
    case CFG_STRING:
    case CFG_STRDUP:
      ConvertString(param, value);
      break;
    case CFG_SHORT_ARRAY:
    case CFG_INT_ARRAY:
      ConvertIntegerArray(param, value);
      break;
    case CFG_FLOAT_ARRAY:
    case CFG_DOUBLE_ARRAY:
      ConvertRealArray(param, value);
      break;
    case CFG_STRING_ARRAY:
      ConvertStringArray(param, value);
      break;
    default:
      // For an unknown type code, nothing is stored and the state is unchanged.
      std::fprintf(stderr, "parse_config: Unknown type expected in %s\n", param->name);
      break;
  }
}

int parse_config(ConfigSymbolTable *table, const char *prefix, ConfigParam *params) {
  int result = 0;
  // Descriptors are filled in table order. Because get_symbol marks each symbol it returns, two
  // descriptors with the same name take the first and second lines of that name.
  for (ConfigParam *param = params; param && param->name; ++param) {
    if (param->state < 0) continue;
    // Example: prefix "cam." and name "gain" look up "cam.gain".
    std::string fullName = std::string(prefix ? prefix : "") + param->name;
    if (const char *value = get_symbol(table, fullName.c_str())) {
      process_symbol(param, value);
    } else if (param->state == CFG_REQUIRED) {
      // The headline is printed only before the first missing name. The loop still goes through
      // every descriptor.
      if (result == 0) std::fprintf(stderr, "parse_config: undefined symbol(s)\n");
      std::fprintf(stderr, "\t%s\n", fullName.c_str());
      result = -1;
    }
  }
  return result;
}

void free_config_strings(char **texts, int count) {
  if (!texts) return;
  for (int i = 0; i < count; ++i) std::free(texts[i]);
  std::free(texts);
}
