// Field queries over a parsed text-format MUBE description: one field per call, named by its
// field code (mube_codes.h), answered into the caller's buffer in the field's answer type
// (mube_fields.h). Texts are const char* into the description, valid until it is closed.
#pragma once

#include "desc/desc_store.h"

// Answers one field of store into out; 1 or MUBE_NOT_FOUND (-811), or MUBE_TOO_LONG (-805)
// for a window with a negative start. start and count select the window of the window fields
// (count negative: to the end); a list field writes at most count values when count is 1 or
// more, all of them otherwise; scalar fields ignore both. Special answers:
//   5: the char 0; 6: nothing; 55, 68: two zero bytes (all with result 1); 56, 69: -811.
//   22, 82, 98, 119: the char 1 when PitchAngle.format, PMI.format, PotentialSource.format or
//     StartOfSpin.project is present, else 0; result 1.
//   41: PitchAngle.bx, .by, .bz into three shorts; the first absent one ends with its code.
//   Absent 78 answers the char 0, 79..81 the char 250, 95 the float 0, 96 the short 1,
//     97 the short 0, 111 the short 1, 112 the char 1, all with result 1.
int ReadNewMUBE(DescStore *store, void *out, int field, short index, int start, short count);

// Reads the key of field (with index for "<i>") and copies its values by the answer type,
// at most max_values of a list when max_values is 0 or more. 1, or MUBE_NOT_FOUND when the
// key is absent or its values do not convert. A code without a key of its own writes
// "Unknown what!!!!" on standard output and answers MUBE_NOT_FOUND.
int GetFromNewMUBE(DescStore *store, void *out, int field, short index, int max_values = -1);

// Reads a count field (a char one unsigned, a short or a long) with index into *value as an
// int: 1 or GetFromNewMUBE's status.
int GetMubeCount(DescStore *store, int field, short index, int *value);
