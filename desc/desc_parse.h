// Parsing one KEBO or text-format MUBE file into a parse tree.
#pragma once

#include <cstdint>
#include <cstdio>

#include "desc/desc_tree.h"

// Limits of the parser: the largest array size a declaration may state (a larger one is
// reported and gives an array of count 0), and the entries its stack may grow to (a parse that
// needs more ends with "parser stack overflow").
constexpr int32_t kDescMaxArraySize = 5000;
constexpr int kDescParserStackDepth = 10000;

enum DescLanguageId { DESC_LANGUAGE_KEBO, DESC_LANGUAGE_MUBE };

// Status of a parse entry point.
enum DescParseStatus {
  DESC_PARSE_OK = 1,
  DESC_OPEN_FAILED = -1,   // the file could not be opened
  DESC_PARSE_FAILED = -2,  // a syntax error or a parser-stack overflow (already reported)
};

// Parses one file of the language from input; name is the file named in reports. Every file
// starts with fresh scanner and parser state (line 1, outside a comment, no KEBO number type).
// Answers DESC_PARSE_OK with the tree in *tree (the caller frees it with DeleteKebo /
// DeleteMUBE), or DESC_PARSE_FAILED with *tree null. Reports go to standard output.
int DescParseStream(DescLanguageId language, FILE *input, const char *name, DescNode **tree);
