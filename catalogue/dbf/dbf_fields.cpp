// Fields of the current record: finding a field by name and reading its value in the type the
// caller asks for.
#include "catalogue/dbf/dbf_internal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The field of a number in an open table; null with 523 when out of range.
const DbfField *FieldOf(int table, int field, DbfHandle **dbf) {
  *dbf = GetOldDbfHandle(table);
  if (!*dbf) return nullptr;
  if (field < 0 || size_t(field) >= (*dbf)->fields.size()) {
    dbfSetError(DBF_FIELD_ERROR, "field %d in '%s'", field, (*dbf)->fileName.c_str());
    return nullptr;
  }
  return &(*dbf)->fields[size_t(field)];
}

int FieldValueError(const DbfHandle *dbf, const DbfField *field) {
  dbfSetError(DBF_FIELD_VALUE_ERROR, "'%s' in '%s'", field->name, dbf->fileName.c_str());
  return 0;
}

std::string RawText(const DbfHandle *dbf, const DbfField *field) {
  return std::string(reinterpret_cast<const char *>(dbf->record.data()) + field->offset,
                     field->length);
}

// The raw text of a numeric field; 0 with 522 for another field type.
int NumericText(int table, int field, std::string *text, DbfHandle **dbf,
                const DbfField **descriptor) {
  *descriptor = FieldOf(table, field, dbf);
  if (!*descriptor) return 0;
  if ((*descriptor)->type != 'N') return FieldValueError(*dbf, *descriptor);
  *text = RawText(*dbf, *descriptor);
  return 1;
}

// A numeric field into an integer slot: whole numbers exactly, decimals truncated; values
// outside the slot's range fail with 522. Blank or unreadable text gives 0.
template <typename Integer>
int GetInteger(int table, int field, Integer *value) {
  std::string text;
  DbfHandle *dbf = nullptr;
  const DbfField *descriptor = nullptr;
  if (!NumericText(table, field, &text, &dbf, &descriptor)) return 0;
  const double low = double(std::numeric_limits<Integer>::min());
  if (descriptor->decimals == 0) {
    errno = 0;
    long long whole = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || whole < std::numeric_limits<Integer>::min() ||
        whole > std::numeric_limits<Integer>::max())
      return FieldValueError(dbf, descriptor);
    *value = Integer(whole);
    return 1;
  }
  double number = std::strtod(text.c_str(), nullptr);
  if (!(number >= low && number < -low)) return FieldValueError(dbf, descriptor);
  *value = Integer(number);
  return 1;
}

}  // namespace

int FieldGet(int table, int field, char *text, size_t size) {
  DbfHandle *dbf = nullptr;
  const DbfField *descriptor = FieldOf(table, field, &dbf);
  if (!descriptor) return 0;
  bool hasText = descriptor->type == 'C' || descriptor->type == 'N' || descriptor->type == 'D';
  size_t length = hasText ? descriptor->length : 0;
  if (!text || size <= length) return FieldValueError(dbf, descriptor);
  // Exactly the field's width: bytes up to a NUL, right-aligned as the record's text.
  int width = int(length);
  std::snprintf(text, size, "%*.*s", width, width,
                reinterpret_cast<const char *>(dbf->record.data()) + descriptor->offset);
  return 1;
}

int FieldGet(int table, int field, int *value) { return GetInteger(table, field, value); }

int FieldGet(int table, int field, long *value) { return GetInteger(table, field, value); }

int FieldGet(int table, int field, double *value) {
  std::string text;
  DbfHandle *dbf = nullptr;
  const DbfField *descriptor = nullptr;
  if (!NumericText(table, field, &text, &dbf, &descriptor)) return 0;
  *value = std::strtod(text.c_str(), nullptr);
  return 1;
}

int FieldNo(int table, const char *name) {
  DbfHandle *dbf = GetOldDbfHandle(table);
  if (!dbf) return -1;
  std::string wanted = name ? name : "";
  to_upper(wanted.data());
  for (size_t i = 0; i < dbf->fields.size(); ++i)
    if (wanted == dbf->fields[i].name) return int(i);
  dbfSetError(DBF_FIELD_ERROR, "'%s' in '%s'", wanted.c_str(), dbf->fileName.c_str());
  return -1;
}

int FieldGetN(int table, const char *name, char *text, size_t size) {
  int field = FieldNo(table, name);
  return field >= 0 && FieldGet(table, field, text, size);
}

int FieldGetN(int table, const char *name, int *value) {
  int field = FieldNo(table, name);
  return field >= 0 && FieldGet(table, field, value);
}

int FieldGetN(int table, const char *name, long *value) {
  int field = FieldNo(table, name);
  return field >= 0 && FieldGet(table, field, value);
}

int FieldGetN(int table, const char *name, double *value) {
  int field = FieldNo(table, name);
  return field >= 0 && FieldGet(table, field, value);
}

DbfField *dbField(int table, const DbfField *key) {
  DbfHandle *dbf = dbfHandle(table);
  if (!dbf) return nullptr;
  for (DbfField &field : dbf->fields)
    if (std::strncmp(field.name, key->name, sizeof field.name) == 0) return &field;
  dbfSetError(DBF_UNKNOWN_FIELD, "'%.11s' in '%s'", key->name, dbf->fileName.c_str());
  return nullptr;
}
