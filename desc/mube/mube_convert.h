// Copying the values of one key of a text-format description into a caller's buffer in the
// answer type of a field code. A value converts by its meaning: int and char cells to numbers,
// float cells to integers by truncation when they fit, and only string cells to texts; a
// value that cannot take the answer type makes the whole answer MUBE_NOT_FOUND (-811) and
// nothing is written.
#pragma once

#include "desc/desc_value.h"

// Copies list into out in the answer type of field: a scalar takes the first value, a list
// one element per value, at most max_values of them when max_values is 0 or more. Answers 1,
// or MUBE_NOT_FOUND for an empty list, a field without an answer type, or a value that does
// not convert.
int MUBECheckReturnType(int field, const DescValueNode *list, void *out, int max_values = -1);

// Scalars: the first value of list, as char (low-order byte), short (low-order 16 bits), long
// (32 bits), float or text (a const char* into the description). 1 or MUBE_NOT_FOUND.
int MUBEConvertToChar(const DescValueNode *list, void *out);
int MUBEConvertToShort(const DescValueNode *list, void *out);
int MUBEConvertToLong(const DescValueNode *list, void *out);
int MUBEConvertToFloat(const DescValueNode *list, void *out);
int MUBEConvertToCharPtr(const DescValueNode *list, void *out);

// Lists: one element per value in the widths above, at most max_values (all when negative).
// 1 or MUBE_NOT_FOUND.
int MUBEConvertToCharList(const DescValueNode *list, void *out, int max_values);
int MUBEConvertToShortList(const DescValueNode *list, void *out, int max_values);
int MUBEConvertToLongList(const DescValueNode *list, void *out, int max_values);
int MUBEConvertToFloatList(const DescValueNode *list, void *out, int max_values);
int MUBEConvertToCharPtrs(const DescValueNode *list, void *out, int max_values);

// Number of values in list.
int MubeListLength(const DescValueNode *list);
