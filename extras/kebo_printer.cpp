// Writes KEBO parse trees back in the KEBO file syntax, so that the text parses again to the
// same cells, and prints single values and value lists.
//
// The KEBO scanner has no escapes and types every number by the last "int"/"float" keyword it
// has read, so the printer follows that keyword as it writes and picks, for each value, a form
// that the scanner reads back to the same cell.
#include "extras/kebo_printer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "desc/desc_parse.h"

const char kKeboIndentBlanks[] = "                          ";

namespace {

// Number type of the KEBO scanner: none until the first "int" or "float" keyword.
enum class NumberType { NONE, INT, FLOAT };

bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Format(const char *format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The float in format when strtof reads that text back to the same bits, else with 9
// significant digits (enough for every finite float).
std::string FloatDigits(float value, const char *format) {
  std::string text = Format(format, static_cast<double>(value));
  if (SameFloat(std::strtof(text.c_str(), nullptr), value)) return text;
  return Format("%.8e", static_cast<double>(value));
}

// A float scalar's value: a number, or for an infinity or NaN the quoted text that the reader
// converts with strtof ("inf", "-nan", "nan(0x1234)" with the payload). None when no text
// reads back the same bits (a signalling NaN).
std::optional<std::string> FloatValue(float value) {
  if (std::isfinite(value)) return FloatDigits(value, "%12.7e");
  std::string text = std::signbit(value) ? "-" : "";
  if (std::isinf(value)) {
    text += "inf";
  } else {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    char payload[16];
    std::snprintf(payload, sizeof payload, "(0x%x)", bits & 0x3fffffu);
    text += "nan" + std::string((bits & 0x3fffffu) != 0 ? payload : "");
  }
  if (!SameFloat(std::strtof(text.c_str(), nullptr), value)) return std::nullopt;
  return "\"" + text + "\"";
}

// A text between quotes: double quotes unless it holds one, then single quotes. None when it
// holds both quote characters, a line end or NUL, which no quoted text can carry.
std::optional<std::string> QuotedValue(const std::string &text) {
  if (text.find_first_of(std::string("\n\0", 2)) != std::string::npos) return std::nullopt;
  if (text.find('"') == std::string::npos) return "\"" + text + "\"";
  if (text.find('\'') == std::string::npos) return "'" + text + "'";
  return std::nullopt;
}

class KeboPrinter {
 public:
  KeboPrinter(FILE *out, const char *blanks) : out_(out), blanks_(blanks) {}

  // Writes the level starting at node and the members of its blocks and structs. stack: the
  // parser-stack entries that the enclosing levels take when the level is read back.
  void Level(const DescNode *node, int depth, size_t stack) {
    for (; node != nullptr; node = node->next) {
      // The declarations before a node stay on the stack as one entry.
      Declaration(*node, depth, stack + (node->prev != nullptr ? 1 : 0));
    }
  }

  int unwritten() const { return unwritten_; }

 private:
  void Declaration(const DescNode &node, int depth, size_t stack) {
    std::string indent = Indent(depth);
    switch (node.type) {
      case DESC_BLOCK:
      case DESC_STRUCT: {
        bool block = node.type == DESC_BLOCK;
        std::fprintf(out_, "%s%s %s {\n", indent.c_str(), block ? "kebo" : "struct",
                     node.name.c_str());
        // Keyword, name and "{" stay on the stack while the members are read.
        Level(node.members, depth + 1, stack + 3);
        std::fprintf(out_, "%s%s\n", indent.c_str(), block ? "}" : "};");
        return;
      }
      default:
        Leaf(node, indent, stack);
        return;
    }
  }

  // The last 4 x depth characters of blanks, more blanks in front where it is shorter.
  std::string Indent(int depth) const {
    size_t width = depth > 0 ? static_cast<size_t>(depth) * 4 : 0;
    size_t have = std::strlen(blanks_);
    if (width <= have) return blanks_ + (have - width);
    return std::string(width - have, ' ') + blanks_;
  }

  void Leaf(const DescNode &node, const std::string &indent, size_t stack) {
    const char *keyword = Keyword(node.type);
    // The scanner reads the keyword before the values, so it types them.
    if (node.type == DESC_INT) number_type_ = NumberType::INT;
    if (node.type == DESC_FLOAT) number_type_ = NumberType::FLOAT;
    std::optional<std::string> value = node.count == 1 && node.values.size() == 1
                                           ? ScalarValue(node.type, node.values.front())
                                           : ArrayValue(node, stack);
    if (value) {
      std::fprintf(out_, "%s%s %s%s;\n", indent.c_str(), keyword, node.name.c_str(),
                   value->c_str());
      return;
    }
    std::fprintf(out_, "%s/* %s %s: no KEBO form reads it back */\n", indent.c_str(), keyword,
                 node.name.c_str());
    std::fprintf(stderr, "PrintStruct: %s %s has no KEBO form that reads it back\n", keyword,
                 node.name.c_str());
    ++unwritten_;
  }

  static const char *Keyword(DescNodeType type) {
    switch (type) {
      case DESC_CHAR:
        return "char";
      case DESC_INT:
        return "int";
      case DESC_FLOAT:
        return "float";
      default:
        return "string";
    }
  }

  // " = <value>" of a scalar.
  std::optional<std::string> ScalarValue(DescNodeType type, const DescValue &cell) const {
    std::optional<std::string> value =
        type == DESC_FLOAT ? FloatValue(cell.number.f) : Element(type, cell);
    if (!value) return std::nullopt;
    return " = " + *value;
  }

  // "[<count>] = {<values>}" of an array: the declared size and the values the array holds
  // (one unset value for a char array, which holds none), which the parser puts back into the
  // last cells again. The size is a number, so it needs the int number type, which a float
  // array never has.
  std::optional<std::string> ArrayValue(const DescNode &node, size_t stack) const {
    if (number_type_ != NumberType::INT || node.type == DESC_FLOAT) return std::nullopt;
    size_t count = node.count > 0 ? static_cast<size_t>(node.count) : 0;
    std::vector<DescValue> cells = node.values;
    if (cells.size() > count) return std::nullopt;
    if (cells.empty()) cells.push_back(UnsetCell(node.type));
    if (!ListFits(cells.size(), stack)) return std::nullopt;
    std::string list;
    for (const DescValue &cell : cells) {
      std::optional<std::string> value = Element(node.type, cell);
      if (!value) return std::nullopt;
      list += (list.empty() ? "" : ", ") + *value;
    }
    return "[" + std::to_string(count) + "] = {" + list + "}";
  }

  // Whether the parser's stack holds a list of n values: the start state, the enclosing
  // levels, the 7 symbols up to "{" and the values with their commas.
  static bool ListFits(size_t n, size_t stack) {
    return 1 + stack + 7 + 2 * n - 1 < static_cast<size_t>(kDescParserStackDepth);
  }

  // The cell the parser leaves in an array element that was given no value.
  static DescValue UnsetCell(DescNodeType type) {
    if (type == DESC_STRING) return DescStringValue("");
    return type == DESC_CHAR ? DescCharValue(0) : DescIntValue(0);
  }

  // One int, char or string element (floats are scalars only, see FloatValue).
  std::optional<std::string> Element(DescNodeType type, const DescValue &cell) const {
    switch (type) {
      case DESC_INT:
        return std::to_string(cell.number.i);
      case DESC_CHAR:
        return CharValue(cell.number.c);
      case DESC_STRING:
        return QuotedValue(cell.Text());
      default:
        return std::nullopt;
    }
  }

  // A char below 91 quoted, one from 91 up as its code. A number reads back once a number
  // keyword has typed numbers (a float converts back to the same code); a quoted text gives
  // its first character, or 0 when empty.
  std::optional<std::string> CharValue(char c) const {
    bool numbers_read = number_type_ != NumberType::NONE;
    std::string code = std::to_string(static_cast<int>(c));
    if (c == '\n') return numbers_read ? std::optional<std::string>(code) : std::nullopt;
    if (c >= 91 && numbers_read) return code;
    if (c == '\0') return "''";
    if (c == '\'') return "\"'\"";
    return std::string("'") + c + "'";
  }

  FILE *out_;
  const char *blanks_;
  NumberType number_type_ = NumberType::NONE;
  int unwritten_ = 0;
};

}  // namespace

int PrintStruct(FILE *out, const DescNode *tree) {
  return print_struct(out, tree, 0, kKeboIndentBlanks);
}

int print_struct(FILE *out, const DescNode *node, int depth, const char *blanks) {
  KeboPrinter printer(out, blanks != nullptr ? blanks : "");
  printer.Level(node, depth, 0);
  return printer.unwritten();
}

void PrintValue(int kind, DescCell value) {
  switch (kind) {
    case DESC_KIND_CHAR:
      std::printf("Char: %c\n", value.c);
      break;
    case DESC_KIND_INT:
      std::printf("Int: %d\n", value.i);
      break;
    case DESC_KIND_FLOAT:
      std::printf("Float: %s\n", FloatDigits(value.f, "%f").c_str());
      break;
    case DESC_KIND_STRING:
      std::printf("String: %s\n", value.text != nullptr ? value.text : "");
      break;
    default:
      break;
  }
}

void TraverseKeboVals(const DescValueNode *list) {
  for (; list != nullptr; list = list->next) PrintValue(list->kind, list->value);
}

char BackTblOpsMap(int op) {
  static const char kOperators[] = {
      '=',  // 0 look-up
      '+',  // 1 add
      '-',  // 2 subtract
      '*',  // 3 multiply
      '/',  // 4 divide
  };
  if (op < 0 || op >= static_cast<int>(sizeof kOperators)) return '?';
  return kOperators[op];
}
