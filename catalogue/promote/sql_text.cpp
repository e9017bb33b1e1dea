// Texts put into the catalogue's SQL statements (see sql_text.h).
#include "catalogue/promote/sql_text.h"

std::string SqlLiteral(const char *text, bool backslashEscapes)
{
    std::string out = "'";
    for (const char *p = text ? text : ""; *p; ++p) {
        if (*p == '\'' || (*p == '\\' && backslashEscapes))
            out += *p;
        out += *p;
    }
    return out + "'";
}
