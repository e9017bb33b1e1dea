// Reading products back (see product.h).
#include "tests/engine_e2e/product.h"

#include <cstdlib>
#include <regex>

#include "tests/engine_e2e/program_run.h"

namespace e2e {

// The capture group keeps the keyword and its exact spacing, and only the run of digits, T, colons
// and dashes after it becomes <masked>; a line spaced any other way is left as it is. The regex is
// static, so it is built once.
std::string MaskCreationTime(const std::string &label) {
  static const std::regex creation("(PRODUCT_CREATION_TIME        = )[0-9T:-]+");
  return std::regex_replace(label, creation, "$1<masked>");
}

// Keyed by file name, so the map is sorted by name; files other than .CSV and .LBL are ignored,
// and a missing dir makes directory_iterator throw.
std::map<std::string, std::string> Products(const std::filesystem::path &dir) {
  std::map<std::string, std::string> products;
  for (const auto &entry : std::filesystem::directory_iterator(dir)) {
    const std::string extension = entry.path().extension();
    if (extension == ".CSV") products[entry.path().filename()] = FileText(entry.path());
    if (extension == ".LBL")
      products[entry.path().filename()] = MaskCreationTime(FileText(entry.path()));
  }
  return products;
}

size_t ProductRows(const std::filesystem::path &dir) {
  // Returns at the first .CSV the iteration meets, so with several tables the count follows
  // directory order.
  for (const auto &entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".CSV") return TableRows(FileText(entry.path())).size();
  return 0;
}

std::vector<std::string> TableRows(const std::string &table) {
  std::vector<std::string> rows;
  size_t begin = 0;
  // Text after the last CR LF is dropped: "a\r\nb\r\n" gives {"a", "b"}, "a\r\nb" gives {"a"}, and
  // "" gives none.
  for (size_t end; (end = table.find("\r\n", begin)) != std::string::npos; begin = end + 2)
    rows.push_back(table.substr(begin, end - begin));
  return rows;
}

std::vector<std::string> RowFields(const std::string &row) {
  // Starting with one empty field means an empty row gives {""} and a trailing comma gives a
  // trailing empty field; "\"a,b\",c" gives "\"a,b\"" and "c".
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (char c : row) {
    // The quote is still appended below, so quotes stay in the field.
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
  // Lines are found by LF, so a last line without LF is never examined.
  for (size_t end; (end = label.find('\n', begin)) != std::string::npos; begin = end + 1) {
    std::smatch match;
    const std::string text = label.substr(begin, end - begin);
    if (std::regex_match(text, match, line)) values.push_back(match[1]);
  }
  return values;
}

std::string ThirdPartyCheck(const std::filesystem::path &dir, const std::string &base,
                            const std::filesystem::path &scratch) {
  const std::string output = (scratch / "check.out").string();
  // Standard output and standard error of the check both go to check.out in scratch.
  const std::string command =
      std::string("python3 '") + std::getenv("ZOLK_SOURCE_DIR") +
      "/tests/engine_e2e/third_party_check.py' '" + (dir / (base + ".LBL")).string() + "' '" +
      (dir / (base + ".CSV")).string() + "' '" + ZOLK_NODE_MODULES + "' > '" + output + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string text = FileText(output);
  // A nonzero status with no output still gives a message, so a failed check never returns "".
  return status == 0 ? "" : text.empty() ? "the check failed" : text;
}

}  // namespace e2e
