// Texts put into the catalogue's SQL statements.
#pragma once

#include <string>

// text as an SQL string literal, quotes included: every single quote doubled, and, for a
// server that reads backslashes as escapes (MySQL), every backslash doubled. Null is ''.
std::string SqlLiteral(const char *text, bool backslashEscapes);
