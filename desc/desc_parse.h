// Parsing one KEBO or text-format MUBE file into a parse tree.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "desc/desc_tree.h"

// The entries the parser's stack may grow to: a parse that needs more ends with "parser stack
// overflow" (an array lists at most about 4,990 values).
constexpr int kDescParserStackDepth = 10000;

enum DescLanguageId { DESC_LANGUAGE_KEBO, DESC_LANGUAGE_MUBE };

// Status of a parse entry point.
enum DescParseStatus {
  DESC_PARSE_OK = 1,
  DESC_OPEN_FAILED = -1,   // the file could not be opened
  DESC_PARSE_FAILED = -2,  // a syntax error, a number too large for 32 bits or a parser-stack
                           // overflow (already reported)
};

// Where the last parse of a language that failed gave up.
struct DescParseFailure {
  std::string file;     // the name the file was parsed under
  int line = 0;         // line of its first error, from 1; 0 while no parse has failed
  std::string message;  // "syntax error", "parser stack overflow" or "number too large"
};

// Parses one file of the language from input; name is the file named in reports. Every file
// starts with fresh scanner and parser state (line 1, outside a comment, no KEBO number type).
// Answers DESC_PARSE_OK with the tree in *tree (the caller frees it with DeleteKebo /
// DeleteMUBE), or DESC_PARSE_FAILED with *tree null. Reports go to standard output.
int DescParseStream(DescLanguageId language, FILE *input, const char *name, DescNode **tree);

// The failure of the language's last parse that failed (kept until the next one fails).
const DescParseFailure &DescLastParseFailure(DescLanguageId language);
