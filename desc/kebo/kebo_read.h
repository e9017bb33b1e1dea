// KEBO queries by what code: every consumer reads a field of a virtual instrument's KEBO
// description through ReadKebo, naming the field by a what code (KeboWhat), the record kind by
// a data type (KeboDataType) and the record by a number and a sub-number.
#pragma once

#include <cstddef>

#include "desc/kebo/kebo_codes.h"
#include "desc/kebo/kebo_sources.h"

// Answers one field of key's KEBO description into out, a buffer of size bytes, in the type
// the what code fixes: float, int (32-bit), char, a terminated text, consecutive ints or chars,
// or a text list (out is an array of KeboText slots). Texts and lists are cut to the buffer;
// a buffer that cannot hold a scalar answer is refused with -549. The what codes with a list
// query (group sensors and names, a sweep's or scan's units, names of a data type, calibration
// sets, flags with defaults, ...) are answered by it; the others by ReadNewKebo. ext (the
// source's file-name extension) is accepted and not used. Answers 1 or a negative KeboError
// code: the field's absent code, -548 (data type), -549 (what code), -586 (image record above
// 8), or the loader's -588 (no file), -501 (cannot reopen) or -500 (cannot parse).
int ReadKebo(DataKey key, const char *ext, int dataType, int number, int subNumber, int what,
             void *out, size_t size);

// The single-field path of ReadKebo: loads key's file, builds the field's key ("v2_" + the
// virtual instrument's name, then the common field or the record path) and copies its values.
// A value stored in a form the code cannot answer in (a number for a text field, ...) counts
// as absent. Same arguments and answers as ReadKebo.
int ReadNewKebo(DataKey key, const char *ext, int dataType, int number, int subNumber, int what,
                void *out, size_t size);
