// Process-wide error state of the dBase library and its message texts.
#include "catalogue/dbf/dbf_internal.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "catalogue/util/textutil.h"

namespace {

// The detail and the message hold whole file paths, however long.
int errorCode = 0;
// Detail text of the last error, set by dbfSetError and cleared only by dbf_msg; each new error
// replaces it whole rather than adding to it.
std::string errorDetail;

struct CodeText {
  int code;
  const char *text;
};

// _dbf_msg searches this table in order; a code that is not listed here, such as an errno value
// stored by dbfSetSystemError, gets the unknown-code text.
const CodeText kTexts[] = {
    {DBF_NO_ERROR, "dbf: No error or warnings"},
    {DBF_DATABASES_FULL, "dbf: allocated databases full"},
    {DBF_NOT_XBASE, "dbf: not a xbase type file"},
    {DBF_RECORD_TOO_HIGH, "dbf: record number too high (out of range)"},
    {DBF_RECORD_TOO_LOW, "dbf: record number too low (out of range)"},
    {DBF_PARTIAL_READ, "dbf: partial read error"},
    {DBF_LSEEK_ERROR, "dbf: lseek error"},
    {DBF_READ_ERROR, "dbf: read error"},
    {DBF_WRITE_ERROR, "dbf: write error"},
    {DBF_OPEN_ERROR, "dbf: file open error"},
    {DBF_UNKNOWN_FIELD_TYPE, "dbf: unknown field type"},
    {DBF_UNKNOWN_FIELD, "dbf: unknown field"},
    {DBF_FIELD_VALUE_ERROR, "dbf: field value error"},
    {DBF_FIELD_ERROR, "dbf: field error"},
    {DBF_NO_SUCH_HANDLE, "dbf: no such handle"},
    {DBF_EMPTY_HANDLE, "dbf: empty handle"},
    {DBF_NO_HANDLES, "dbf: no handles available"},
    {DBF_UNKNOWN_HANDLE, "dbf: unknown handle"},
    {DBF_INVALID_SET, "dbf: invalid set command"},
    {DBF_INVALID_SET_VALUE, "dbf: invalid set value"},
};

}  // namespace

// Replaces any earlier error with this code and printf-formatted detail; the va_list is started
// and ended around the single FormatText call that uses it.
void dbfSetError(int code, const char *format, ...) {
  errorCode = code;
  va_list args;
  va_start(args, format);
  errorDetail = FormatText(format, args);
  va_end(args);
}

// Uses errno itself as the code, so call it before anything else can change errno; the detail is
// the quoted file name.
void dbfSetSystemError(const std::string &fileName) {
  dbfSetError(errno, "'%s'", fileName.c_str());
}

const char *_dbf_msg() {
  for (const CodeText &entry : kTexts)
    if (entry.code == errorCode) return entry.text;
  return "dbf: unknown error or warning code";
}

char *dbf_msg() {
  // Static so the returned pointer stays valid after the call returns; the next call overwrites
  // it.
  static std::string message;
  message = std::string(_dbf_msg()) + ", " + errorDetail;
  // Reading the message clears the state, so calling again without a new error gives the
  // unknown-code text followed by ", ".
  errorCode = 0;
  errorDetail.clear();
  return &message[0];
}

int dbf_error_code() { return errorCode; }

const char *dbf_error_detail() { return errorDetail.c_str(); }
