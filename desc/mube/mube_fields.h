// The table of MUBE field codes: the key text each code reads in a text-format description
// and the type its answer takes in the caller's buffer.
#pragma once

#include <string>

// Type of an answer. Widths: char 1 byte, short 2, long 4, float 4, text one pointer (const
// char*); lists write one element per value in the same width.
enum MubeAnswer {
  MUBE_ANSWER_NONE,
  MUBE_ANSWER_CHAR,
  MUBE_ANSWER_SHORT,
  MUBE_ANSWER_LONG,
  MUBE_ANSWER_FLOAT,
  MUBE_ANSWER_TEXT,
  MUBE_ANSWER_CHAR_LIST,
  MUBE_ANSWER_SHORT_LIST,
  MUBE_ANSWER_LONG_LIST,
  MUBE_ANSWER_FLOAT_LIST,
  MUBE_ANSWER_TEXT_LIST
};

// The answer type of a field code; MUBE_ANSWER_NONE outside 0..128.
MubeAnswer MubeFieldAnswer(int field);

// Bytes one element of an answer type takes in the caller's buffer (0 for NONE).
int MubeAnswerWidth(MubeAnswer answer);

// True for the list answer types.
bool MubeAnswerIsList(MubeAnswer answer);

// The key of a field below the root block, with index written where the key has "<i>"
// ("MUBE.Sensor3.d_type" for field 45 and index 3). False when the code has no key of its
// own (the special answers 5, 6, 22, 41, 55, 56, 68, 69, 82, 98, 119, and codes outside
// 0..128).
bool MubeFieldKey(int field, int index, std::string *key);
