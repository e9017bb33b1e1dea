// Short forms of the KEBO queries the engine's steps make: one number or one text of a record,
// and the table applications of a unit.
#pragma once

#include <string>

#include "catalogue/db/data_key.h"
#include "desc/kebo/kebo_lists.h"
#include "desc/kebo/kebo_read.h"

// Record number and sub-number of KEBO fields that are not per record or per unit.
enum { KEBO_ANY_RECORD = -1 };

// KEBO statuses for a MUBE number outside the description's sensors, calibration sets or modes
// ("KEBO: Invalid Sensor Number", "KEBO: format error: Cal Numbers", "KEBO: format error: Mode
// Number").
enum { KEBO_BAD_MUBE_SENSOR = -557, KEBO_BAD_MUBE_CAL_SET = -556, KEBO_BAD_MUBE_MODE = -555 };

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

// The table applications of one unit of a KEBO record: count tables, table tables[i] applied
// with operator operators[i] (get_tbl_app_oper answers at most 127).
struct Z2P_table_applications {
  char count = 0;
  char tables[127];
  int operators[127];
};

// The table applications of unit subNumber of the record (dataType, number) into apps:
// get_tbl_app_oper's status.
inline int Z2P_read_table_applications(DataKey key, const char *extension, int dataType, int number,
                                       int subNumber, Z2P_table_applications *apps) {
  return get_tbl_app_oper(key, extension, dataType, number, subNumber, &apps->count, apps->tables,
                          apps->operators, sizeof apps->tables);
}
