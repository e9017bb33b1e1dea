// The error text shared by the SQL back ends, the quoting of texts for the current one, and
// the reading of fetched columns.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "catalogue/db/sql.h"
#include "catalogue/db/sql_internal.h"

namespace {

char errorText[1024];

}  // namespace

void sql_record_error(const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(errorText, sizeof errorText, format, arguments);
  va_end(arguments);
}

const char *SQL_dbErrorMsg() { return errorText; }
const char *SQL_dbGetError() { return errorText; }

void SQL_dbSetError(const char *text) { sql_record_error("%s", text ? text : ""); }

std::string dbQuoteText(const char *text) {
  if (!text) return "NULL";
  return dbIsMySQL() ? mysql_quote_text(text) : sqlite_quote_text(text);
}

const char *sql_column(char **row, int columns, int index) {
  return row && index >= 0 && index < columns && row[index] ? row[index] : "";
}

bool sql_parse_integer(const char *text, long long low, long long high, long long *value) {
  if (!text || !*text) return false;
  char *end = nullptr;
  errno = 0;
  long long number = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0' || number < low || number > high) return false;
  *value = number;
  return true;
}
