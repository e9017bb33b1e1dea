// Short forms of the KEBO queries the engine's steps make: one number or one text of a record.
#pragma once

#include <string>

#include "catalogue/db/data_key.h"
#include "desc/kebo/kebo_read.h"

// Record number and sub-number of KEBO fields that are not per record or per unit.
enum { KEBO_ANY_RECORD = -1 };

// One int field (what) of the record (dataType, number, subNumber): ReadKebo's status.
inline int Z2P_kebo_number(DataKey key, const char *extension, int dataType, int number,
                           int subNumber, int what, int *value) {
  return ReadKebo(key, extension, dataType, number, subNumber, what, value, sizeof *value);
}

// One text field of the record, at most 255 characters: ReadKebo's status (*text is set only
// on success).
inline int Z2P_kebo_text(DataKey key, const char *extension, int dataType, int number,
                         int subNumber, int what, std::string *text) {
  char buffer[256] = "";
  const int status =
      ReadKebo(key, extension, dataType, number, subNumber, what, buffer, sizeof buffer);
  if (status == KEBO_OK) *text = buffer;
  return status;
}
