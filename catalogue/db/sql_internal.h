// What the files of the two SQL back ends share behind the dispatch table: the error buffer's
// printf form, the one-key name memories, and each back end's quoting of texts.
#pragma once

#include <string>

// The text of column index of a fetched row with columns columns; "" for SQL NULL or a column
// the row lacks.
const char *sql_column(char **row, int columns, int index);

// The whole decimal integer text into *value when it lies within [low, high]; false for
// anything else (an empty text, trailing characters, out of range).
bool sql_parse_integer(const char *text, long long low, long long high, long long *value);

// Records a failure text (printf form, cut to the shared buffer's 1023 characters).
void sql_record_error(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Forgets the names remembered by SQL_dbKeyToStrings and SQL_dbVirtualName: a back end that
// closes may open another database next.
void sql_forget_names();

// SQL string literals of text for each back end (text is never null).
std::string sqlite_quote_text(const char *text);
std::string mysql_quote_text(const char *text);
