// The reader of catalogue rows' times and the rows that serve a span (see catalogue_row_time.h).
#include "catalogue/db/catalogue_row_time.h"

#include <algorithm>

#include "catalogue/db/sql.h"
#include "catalogue/db/sql_internal.h"

namespace {

const char kTimeColumns[] = "b_yr, b_day, b_msec, e_yr, e_day, e_msec";

// Records that row of table (key's) holds a time that is no whole number, naming it by its texts.
void RecordUnreadableRow(const char *table, DataKey key, char **row, int columns) {
  std::string texts;
  for (int i = 0; i < 6; ++i)
    texts += std::string(i == 0   ? ""
                         : i == 3 ? "; end "
                                  : ", ") +
             "'" + sql_column(row, columns, i) + "'";
  sql_record_error(
      "ERROR - a row of %s for %s (data key %lu) holds a time that is no whole number: begin %s",
      table, dbVirtualName(key), static_cast<unsigned long>(key), texts.c_str());
}

// What a row read says: it serves the span, it does not, or its answer hangs on a time that is
// no whole number.
enum class Verdict { Serves, DoesNotServe, Unreadable };

// The verdict on row for *span, its times read into *read; every row serves a null span, whose
// times must then all be whole numbers.
Verdict Judge(char **row, int columns, const CatalogueRowSpan *span, CatalogueRowSpan *read) {
  if (!ReadCatalogueRowTime(row, columns, 0, &read->begin)) return Verdict::Unreadable;
  if (!ReadCatalogueRowTime(row, columns, 3, &read->end)) {
    if (!span) return Verdict::Unreadable;
    // Only a row that begins after the whole span is known not to serve without its end.
    const CatalogueTimeNumber rowBegin = CatalogueRowTimeNumber(read->begin);
    const bool after = rowBegin > CatalogueRowTimeNumber(span->begin) &&
                       rowBegin > CatalogueRowTimeNumber(span->end);
    return after ? Verdict::DoesNotServe : Verdict::Unreadable;
  }
  if (!span) return Verdict::Serves;
  const CatalogueRowTime &b = span->begin, &e = span->end;
  const int serves = catalogue_between_times(read->begin.year, read->begin.day, read->begin.msec,
                                             read->end.year, read->end.day, read->end.msec, b.year,
                                             b.day, b.msec, e.year, e.day, e.msec);
  return serves ? Verdict::Serves : Verdict::DoesNotServe;
}

// Reads the rows of result (table's, of key) that serve *span (every row when span is null) into
// *rows in the order of their begins: 1 or DB_FIELD_FAILED (recorded).
int ReadRows(DbResult result, const char *table, DataKey key, const CatalogueRowSpan *span,
             std::vector<CatalogueRowSpan> *rows) {
  rows->clear();
  const int columns = dbNumFields(result);
  while (char **row = dbFetchRow(result)) {
    CatalogueRowSpan read;
    const Verdict verdict = Judge(row, columns, span, &read);
    if (verdict == Verdict::Unreadable) {
      RecordUnreadableRow(table, key, row, columns);
      rows->clear();
      return DB_FIELD_FAILED;
    }
    if (verdict == Verdict::Serves) rows->push_back(read);
  }
  std::stable_sort(rows->begin(), rows->end(),
                   [](const CatalogueRowSpan &a, const CatalogueRowSpan &b) {
                     return CatalogueRowTimeEarlier(a.begin, b.begin);
                   });
  return 1;
}

}  // namespace

bool ReadCatalogueWholeNumber(const char *text, long *value) {
  if (!text) return false;
  std::string digits = text;
  // A whole number written as a real or a decimal: the point and its zeros go.
  const size_t point = digits.find('.');
  if (point != std::string::npos) {
    if (digits.find_first_not_of('0', point + 1) != std::string::npos) return false;
    digits.erase(point);
  }
  long long number = 0;
  if (!sql_parse_integer(digits.c_str(), -0x80000000LL, 0x7fffffffLL, &number)) return false;
  *value = static_cast<long>(number);
  return true;
}

bool ReadCatalogueRowTime(char **row, int columns, int first, CatalogueRowTime *time) {
  if (first < 0 || first + 3 > columns) return false;
  long *const fields[3] = {&time->year, &time->day, &time->msec};
  for (int i = 0; i < 3; ++i)
    if (!ReadCatalogueWholeNumber(sql_column(row, columns, first + i), fields[i])) return false;
  return true;
}

CatalogueTimeNumber CatalogueRowTimeNumber(const CatalogueRowTime &t) {
  return catalogue_time_number(t.year, t.day, t.msec);
}

bool CatalogueRowTimeEarlier(const CatalogueRowTime &a, const CatalogueRowTime &b) {
  const CatalogueTimeNumber na = CatalogueRowTimeNumber(a), nb = CatalogueRowTimeNumber(b);
  if (na != nb) return na < nb;
  return catalogue_compare_times(a.year, a.day, a.msec, b.year, b.day, b.msec) < 0;
}

int ReadServingRows(const char *table, DataKey key, const CatalogueRowTime &begin,
                    const CatalogueRowTime &end, std::vector<CatalogueRowSpan> *rows) {
  rows->clear();
  std::string bounds;
  if (!SQL_dbSearchBounds(table, key, begin.year, begin.day, begin.msec, end.year, end.day,
                          end.msec, &bounds))
    return DB_OPEN_FAILED;
  const std::string sql = std::string("SELECT ") + kTimeColumns + " FROM " + table +
                          " WHERE data_key=" + std::to_string(key) + " AND " + bounds + ";";
  DbResult result = dbQueryStore(sql.c_str());
  if (!result) return DB_OPEN_FAILED;
  const CatalogueRowSpan span = {begin, end};
  const int status = ReadRows(result, table, key, &span, rows);
  dbFreeResult(result);
  return status;
}

int ReadRowSpans(DbResult result, const char *table, DataKey key,
                 std::vector<CatalogueRowSpan> *rows) {
  return ReadRows(result, table, key, nullptr, rows);
}
