// Reading products back (see product.h).
#include "tests/engine_e2e/product.h"

#include <regex>

namespace e2e {

std::string MaskCreationTime(const std::string &label) {
  static const std::regex creation("(PRODUCT_CREATION_TIME        = )[0-9T:-]+");
  return std::regex_replace(label, creation, "$1<masked>");
}

std::vector<std::string> TableRows(const std::string &table) {
  std::vector<std::string> rows;
  size_t begin = 0;
  for (size_t end; (end = table.find("\r\n", begin)) != std::string::npos; begin = end + 2)
    rows.push_back(table.substr(begin, end - begin));
  return rows;
}

std::vector<std::string> RowFields(const std::string &row) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (char c : row) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted)
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

std::vector<std::string> LabelValues(const std::string &label, const std::string &keyword) {
  std::vector<std::string> values;
  const std::regex line("^\\s*" + keyword + "\\s*= ([^\\r/]*?)\\s*(/\\*.*)?\\r$");
  size_t begin = 0;
  for (size_t end; (end = label.find('\n', begin)) != std::string::npos; begin = end + 1) {
    std::smatch match;
    const std::string text = label.substr(begin, end - begin);
    if (std::regex_match(text, match, line)) values.push_back(match[1]);
  }
  return values;
}

}  // namespace e2e
