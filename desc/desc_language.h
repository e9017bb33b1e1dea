// State and traits of the two description languages (KEBO, MUBE) shared by the generated
// scanners and parsers and their helpers. Internal to the description-file grammar.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "desc/desc_parse.h"
#include "desc/desc_tree.h"

// Number type that KEBO numbers take from the last "int"/"float" keyword.
enum DescNumberType { DESC_NUMBER_NONE, DESC_NUMBER_INT, DESC_NUMBER_FLOAT };

// The fixed differences between the two languages.
struct DescTraits {
  const char *block_lower;        // block keyword, "kebo" / "mube"
  const char *block_upper;        // "KEBO" / "MUBE"
  bool dollar_comments;           // "$" starts a line comment
  bool numbers_typed_by_keyword;  // KEBO: the last number keyword types numbers
  const char *root_name;          // fixed name of the root block, or null for the written one
  const char *fix_text;           // second line of a report
  size_t report_name_limit;       // characters of the file name a report compares; 0 = all
  char *const *token_text;        // the scanner's text of the current token
};

// A value as the parser sees it: a quoted text or a number.
struct DescScalar {
  enum Form { TEXT, INTEGER, REAL } form;
  int32_t integer;
  float real;
  char *text;  // owned (malloc) for TEXT, else null
};

struct DescLanguage {
  explicit DescLanguage(const DescTraits *language_traits) : traits(language_traits) {}

  const DescTraits *traits;

  // Scanner state.
  int line = 1;
  DescNumberType number_type = DESC_NUMBER_NONE;

  // Parser state.
  DescNode *root = nullptr;  // tree of the last accepted parse
  DescNodeType base_type = DESC_INT;
  int32_t element_size = 4;
  int32_t remaining = 0;         // elements of the array being parsed still to be stored
  std::vector<DescValue> cells;  // values of the array being parsed, the last one first

  // Failure state: the first error of the file being parsed (line 0: none yet), and the
  // failure of the last parse that failed.
  int error_line = 0;
  std::string error_message;
  DescParseFailure last_failure;

  // Reporter state.
  std::string file_name;      // file being parsed
  std::string reported_file;  // file of the last printed report
  bool printed = false;
};

extern DescLanguage k_state;
extern DescLanguage m_state;

// Outcome of scanning a number: dropped (KEBO number before any number keyword), a token, or
// too large for 32 bits (an integer beyond 32 bits, a float beyond the float range).
enum DescNumberToken {
  DESC_NUMBER_DROPPED,
  DESC_NUMBER_INTEGER,
  DESC_NUMBER_REAL,
  DESC_NUMBER_TOO_LARGE
};

// Converts the text of a number by the language's rules into out; reports a dropped number
// and fails the parse on one too large.
DescNumberToken desc_scan_number(DescLanguage &lang, const char *text, DescScalar *out);

// A keyword of the language: notes "int"/"float" as the KEBO number type.
void desc_note_number_keyword(DescLanguage &lang, DescNumberType type);

// True when word is the block keyword of the language (else it is a name).
bool desc_is_block_keyword(const DescLanguage &lang, const char *word);

// Owned copy of the text of a quoted string token (without its quotes or closing newline).
char *desc_quoted_text(const char *token, int length);

// Reports message at the current token, at most once per file; returns -1.
int desc_report(DescLanguage &lang, const char *message);

// An error that ends the parse (behind k_error / m_error, and a number too large): notes the
// first one of the file with its line, then reports it; returns -1.
int desc_fail(DescLanguage &lang, const char *message);

// Parser actions (one per grammar rule that builds something).
void desc_set_base_type(DescLanguage &lang, DescNodeType type);
DescNode *desc_make_leaf(DescLanguage &lang);
void desc_begin_array(DescLanguage &lang, int32_t size);
void desc_store_array_value(DescLanguage &lang, DescScalar *value);
DescNode *desc_finish_array(DescLanguage &lang, DescNode *leaf, char *name, int32_t size);
DescNode *desc_finish_scalar(DescNode *leaf, char *name, DescScalar *value);
DescNode *desc_append(DescNode *tail, DescNode *node);
DescNode *desc_make_struct(char *name, DescNode *members_tail);
void desc_make_root(DescLanguage &lang, char *name, DescNode *declarations_tail);
void desc_free_scalar(DescScalar *value);

// Resets the state of a language for a new file named name.
void desc_begin_file(DescLanguage &lang, const char *name);

// The generated scanners and parsers.
extern FILE *k_in;
extern FILE *m_in;
extern char *k_text;
extern char *m_text;
int k_lex();
int m_lex();
int k_lex_destroy();
int m_lex_destroy();
int k_parse();
int m_parse();
int k_error(const char *message);
int m_error(const char *message);
