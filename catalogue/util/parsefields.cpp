// Keyword-driven block reader and its restore callbacks.
#include "catalogue/util/parsefields.h"

#include <cstdlib>
#include <cstring>

#include "catalogue/util/textutil.h"

static const char kEndKeyword[] = "END";
// The ':' among the delimiters lets "KEY: value" and "KEY value" give the same two tokens.
static const char kDelimiters[] = " \t\n\r:";

void ParseFieldsInBlock(FILE *stream, void *record, const FieldRow *table, const char *endKeyword) {
  // One spare zero byte behind the longest line, and the buffer cleared before every read:
  // untok may look behind a token's terminator and must find only this line there.
  char line[PARSE_FIELDS_LINE_MAX + 2];
  for (;;) {
    std::memset(line, 0, sizeof line);
    // Reads at most PARSE_FIELDS_LINE_MAX characters, so the last byte of line stays zero. The
    // rest of a longer line comes with the next read, and its first token is then taken as a
    // keyword. End of file or a read error ends the block as the end keyword would.
    if (!std::fgets(line, PARSE_FIELDS_LINE_MAX + 1, stream)) return;
    char *save = nullptr;
    char *keyword = strtok_r(line, kDelimiters, &save);
    // Only the first character of the first token marks a comment, so "#x" and "# x" are both
    // skipped.
    if (!keyword || keyword[0] == '#') continue;
    if (std::strcmp(keyword, endKeyword) == 0) return;
    // A null table counts as empty. The break leaves later rows with the same keyword unused, so
    // the first row wins.
    for (const FieldRow *row = table; row && row->keyword; ++row) {
      if (std::strcmp(row->keyword, keyword) != 0) continue;
      if (row->restore)
        row->restore(stream, strtok_r(nullptr, kDelimiters, &save), record, row->offset);
      break;
    }
  }
}

void ParseFields(FILE *stream, void *record, const FieldRow *table) {
  ParseFieldsInBlock(stream, record, table, kEndKeyword);
}

static char *FieldAt(void *record, int offset) { return static_cast<char *>(record) + offset; }

// Base 10, stopping at the first non-digit: "12abc" gives 12, and "yes" gives 0.
static long IntegerOf(const char *token) { return token ? std::strtol(token, nullptr, 10) : 0; }

static double RealOf(const char *token) { return token ? std::strtod(token, nullptr) : 0.0; }

// Stores value at record + offset without assuming the field's alignment.
template <typename T>
static const char *Store(void *record, int offset, T value) {
  // The field is written byte by byte, so a table may give any offset, packed or not.
  std::memcpy(FieldAt(record, offset), &value, sizeof value);
  return nullptr;
}

const char *BooleRestore(FILE *, char *token, void *record, int offset) {
  return Store(record, offset, static_cast<char>(IntegerOf(token)));
}

const char *ShortRestore(FILE *, char *token, void *record, int offset) {
  return Store(record, offset, static_cast<short>(IntegerOf(token)));
}

const char *IntRestore(FILE *, char *token, void *record, int offset) {
  return Store(record, offset, static_cast<int>(IntegerOf(token)));
}

const char *FloatRestore(FILE *, char *token, void *record, int offset) {
  return Store(record, offset, static_cast<float>(RealOf(token)));
}

const char *DoubleRestore(FILE *, char *token, void *record, int offset) {
  return Store(record, offset, RealOf(token));
}

const char *StringRestore(FILE *, char *token, void *record, int offset) {
  const char *text = token ? untok(token) : "";
  size_t length = std::strlen(text);
  // A 300-character text gives length 300, which is cut to 255; the terminator then goes to
  // field[255], the array's last byte.
  if (length >= FIELD_STRING_SIZE) {
    std::fprintf(stderr, "StringRestore: value cut to %d characters: %s\n", FIELD_STRING_SIZE - 1,
                 text);
    length = FIELD_STRING_SIZE - 1;
  }
  char *field = FieldAt(record, offset);
  std::memcpy(field, text, length);
  field[length] = '\0';
  return nullptr;
}

const char *StrDupRestore(FILE *, char *token, void *record, int offset) {
  char *copy = strdup(token ? untok(token) : "");
  // When the copy fails, the field keeps its old pointer.
  if (!copy) return nullptr;
  char *old = nullptr;
  // The old pointer is read bytewise for the same alignment reason as Store. The field must be
  // null or malloc'ed before the first call, so the record has to start zeroed.
  std::memcpy(&old, FieldAt(record, offset), sizeof old);
  std::free(old);
  return Store(record, offset, copy);
}

const char *NilTok(FILE *, char *, void *, int) { return kEndKeyword; }
