// The what table of KEBO queries: per what code, the type of its answer, the key of the common
// codes (read directly below the file's block) and the status of an absent field.
#pragma once

// The C type a what code writes into the caller's buffer.
enum KeboAnswer {
  KA_FLOAT,      // one 32-bit float
  KA_INT,        // one signed 32-bit integer
  KA_CHAR,       // one char
  KA_TEXT,       // one terminated text
  KA_INT_LIST,   // consecutive 32-bit integers
  KA_TEXT_LIST,  // one text per KeboText slot
  KA_CHAR_LIST,  // consecutive chars
};

struct KeboWhatRow {
  KeboAnswer answer;
  const char *common_key;  // member below the block for the common codes, else null
  int absent;              // status of an absent field (29, 30 and 82 depend on the data type)
};

// The row of what, or null for a code outside 0 to 90.
const KeboWhatRow *KeboWhatRowOf(int what);

// The status a query answers when the field of what is absent for dataType: the row's absent
// code; for 29 and 30 the averaging range's own code (-548 for other types); for 82 -601
// (sensor) or -610 (calibration set), -548 for other types; -549 for a code outside 0 to 90.
int KEBO_Return_Code(int what, int dataType);
