// Rewriting a MySQL table definition (the text SHOW CREATE TABLE answers) into the statements
// that make the same table in an SQLite catalogue.
#pragma once

#include <string>

// The SQLite statements for definition, a MySQL "CREATE TABLE name (...) options" text, under
// the table name local: every back-quote removed, the options after the last ')' dropped, the
// remote name (the word after "CREATE TABLE" with the blank after it) replaced by local, and,
// when the text holds "KEY", the table statement ended with ");" at the last ',' before the
// first "KEY", and each "KEY name (columns)" line made into
// "CREATE INDEX <local>_index1 ON <local>(columns);".
// For local hd_entries, "CREATE TABLE `hd` (\n `a` int,\n KEY `k` (`a`)\n) ENGINE=X" becomes
// "CREATE TABLE hd_entries(\n a int);\n CREATE INDEX hd_entries_index1 ON hd_entries(a);".
// Answers false, leaving *statements as it was, when the text lacks what the rewrite needs
// (a ')', three blanks around the table name, a blank around each index name).
bool SqliteTableStatements(const std::string &definition, const std::string &local,
                           std::string *statements);
