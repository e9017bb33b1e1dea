// Keyword-driven reader of text blocks: each line "KEYWORD value..." is handed to the restore
// callback of the keyword's row in a field table, until an end keyword.
#pragma once
#include <cstdio>

// Restores one field: stream, the value token of the line (null when the line has none, cut
// by strtok: untok gives the rest of the line), the record and the row's offset. The result
// is not looked at by the block reader.
typedef const char *(*FieldRestoreFn)(FILE *stream, char *token, void *record, int offset);

// One row of a field table; a row with a null keyword ends the table.
struct FieldRow {
  const char *keyword;
  int offset;              // passed to restore; a byte offset into the record for the
                           // library's callbacks
  FieldRestoreFn restore;  // null: the keyword is accepted and ignored
};

// Longest line the block reader takes at once; longer lines are read in pieces.
enum { PARSE_FIELDS_LINE_MAX = 1023 };
// Size of the character arrays StringRestore fills (longer values are cut, with a message).
enum { FIELD_STRING_SIZE = 256 };

// Reads lines into record until a line whose first token is endKeyword (consumed) or end of
// file. Tokens split at blank, tab, newline, carriage return and ':'; lines without a token or
// whose first token begins with '#' are skipped; the first row with the token as keyword gets
// the line's next token. Keywords not in the table are ignored.
void ParseFieldsInBlock(FILE *stream, void *record, const FieldRow *table, const char *endKeyword);
// ParseFieldsInBlock with the end keyword "END".
void ParseFields(FILE *stream, void *record, const FieldRow *table);

// Restore callbacks storing the token at record + offset (a null token gives 0 or "").
const char *BooleRestore(FILE *stream, char *token, void *record, int offset);   // one byte
const char *ShortRestore(FILE *stream, char *token, void *record, int offset);   // 16-bit int
const char *IntRestore(FILE *stream, char *token, void *record, int offset);     // 32-bit int
const char *FloatRestore(FILE *stream, char *token, void *record, int offset);   // float
const char *DoubleRestore(FILE *stream, char *token, void *record, int offset);  // double
// Copies untok(token) into the char array of FIELD_STRING_SIZE bytes at record + offset; a
// longer text is cut to fit and reported on stderr.
const char *StringRestore(FILE *stream, char *token, void *record, int offset);
// Frees the char* at record + offset when set and stores a malloc'ed copy of untok(token).
const char *StrDupRestore(FILE *stream, char *token, void *record, int offset);
// Stores nothing; returns the library's end keyword "END".
const char *NilTok(FILE *stream, char *token, void *record, int offset);
