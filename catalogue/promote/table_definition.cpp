// Rewriting a MySQL table definition into SQLite statements (see table_definition.h).
#include "catalogue/promote/table_definition.h"

namespace {

const std::string kKey = "KEY";
const std::string kCreateIndex = "CREATE INDEX";

// The position of the n-th blank (from 1) of text at or after from; npos when there is none.
size_t NthBlank(const std::string &text, size_t from, int n) {
  size_t at = from;
  for (int i = 0; i < n; ++i) {
    at = text.find(' ', i == 0 ? at : at + 1);
    if (at == std::string::npos) return at;
  }
  return at;
}

// Turns each "KEY name (columns)" into an index statement on local; false when an index name
// lacks its blanks or the text runs out.
bool RewriteKeys(std::string &text, const std::string &local) {
  const std::string onTable = local + "_index1 ON " + local;
  for (size_t at = text.find(kKey); at != std::string::npos; at = text.find(kKey, at)) {
    text.replace(at, kKey.size(), kCreateIndex);
    size_t first = NthBlank(text, at + kCreateIndex.size(), 1);
    size_t second = first == std::string::npos ? first : NthBlank(text, first + 1, 1);
    if (second == std::string::npos) return false;
    text.replace(first + 1, second - first, onTable);
    if (text.size() < 2) return false;
    text.replace(text.size() - 2, 2, ";");
    at = first + 1 + onTable.size();
  }
  return true;
}

}  // namespace

bool SqliteTableStatements(const std::string &definition, const std::string &local,
                           std::string *statements) {
  std::string text;
  for (char c : definition)
    if (c != '`') text += c;
  size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  text.erase(close + 1);

  size_t second = NthBlank(text, 0, 2);
  size_t third = second == std::string::npos ? second : NthBlank(text, second + 1, 1);
  if (third == std::string::npos) return false;
  text.replace(second + 1, third - second, local);

  size_t key = text.find(kKey);
  if (key != std::string::npos) {
    size_t comma = text.rfind(',', key);
    if (comma != std::string::npos) text.replace(comma, 1, ");");
  }
  if (!RewriteKeys(text, local)) return false;
  *statements = text;
  return true;
}
