// The text of the MUBE reader's status for a text description that does not parse.
#pragma once

#include <cstddef>

// Writes into buffer (size bytes, cut to fit, terminated when size > 0) the text of code and
// answers true, for the one MUBE status that has a text: MUBE_NOT_PARSED, "MUBE: the
// description <file> did not parse: <message> at line <n>." with the file and line of the last
// text description that failed to parse. False (buffer untouched) for every other code.
bool mube_error_str(int code, char *buffer, size_t size);
