// KEBO queries by what code: the routing of ReadKebo and the single-field path ReadNewKebo.
#include "desc/kebo/kebo_read.h"

#include <string>

#include "desc/kebo/kebo_answer.h"
#include "desc/kebo/kebo_lists.h"
#include "desc/kebo/kebo_records.h"
#include "desc/kebo/kebo_what_table.h"
#include "desc/kebo/kebo_cache.h"

int ReadKebo(DataKey key, const char *ext, int dataType, int number, int subNumber, int what,
             void *out, size_t size) {
  int status = 0;
  if (KeboListQuery(key, ext, dataType, number, subNumber, what, out, size, &status)) {
    return status;
  }
  return ReadNewKebo(key, ext, dataType, number, subNumber, what, out, size);
}

int ReadNewKebo(DataKey key, const char * /*ext*/, int dataType, int number, int subNumber,
                int what, void *out, size_t size) {
  std::string vinst;
  const int slot = ReloadKEBOandGetVirtual(key, &vinst);
  if (slot < 0) return slot;

  std::string field = "v2_" + vinst;
  const KeboWhatRow *row = KeboWhatRowOf(what);
  if (row != nullptr && row->common_key != nullptr) {
    field += ".";
    field += row->common_key;
  } else {
    const int status = ReadNewKeboRec(field, dataType, what, number, subNumber);
    if (status != KEBO_OK) return status;
  }

  DescValueNode *values = nullptr;
  // Only the values the answer can take are listed: a declared array size costs nothing.
  if (Find_Name(slot, field.c_str(), &values, KeboAnswerCells(what, size)) == nullptr) {
    return KEBO_Return_Code(what, dataType);
  }
  const int status = CheckReturnType(what, values, out, size);
  FreeKeboVals(&values);
  return status == KEBO_ANSWER_UNFIT ? KEBO_Return_Code(what, dataType) : status;
}
