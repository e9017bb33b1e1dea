// Copying the values of a KEBO key into the caller's buffer in the type of the what code, bounded
// by the buffer's size. Internal to the KEBO reader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "desc/desc_value.h"
#include "desc/kebo/kebo_what_table.h"

// CheckReturnType's answer when a stored value cannot be given in the code's type (a text for a
// number, a number for a text, a float out of an int's range): the field counts as absent.
enum { KEBO_ANSWER_UNFIT = 0 };

// Copies list (non-empty) into out, a buffer of size bytes, in the answer type of what:
// - float, int, char: the first value; out must hold the type, else -549 and nothing written;
// - text: the first value's text, cut to size - 1 characters and terminated (size 0: -549);
// - int list, char list: one element per value in stored order, as many as fit;
// - text list: out is an array of KeboText slots (size bytes); one text per slot, as many as
//   there are slots, each cut to its slot.
// Numbers convert between int and float; an int value gives a char its low byte and a text its
// first character. Answers 1, KEBO_ANSWER_UNFIT (nothing written) or -549 (no row for what, or
// no room for a scalar).
int CheckReturnType(int what, const DescValueNode *list, void *out, size_t size);

// The most values CheckReturnType takes for what into a buffer of size bytes: 1 for a scalar
// or text answer (also for an unknown what), as many as the buffer holds for a list.
int64_t KeboAnswerCells(int what, size_t size);

// The copies behind CheckReturnType, one per answer type; same contract.
int ConvertToFloat(const DescValueNode *list, void *out, size_t size);
int ConvertToInt(const DescValueNode *list, void *out, size_t size);
int ConvertToChar(const DescValueNode *list, void *out, size_t size);
int ConvertToCharPtr(const DescValueNode *list, void *out, size_t size);
int ConvertToIntList(const DescValueNode *list, void *out, size_t size);
int ConvertToCharPtrs(const DescValueNode *list, void *out, size_t size);
int ConvertToCharList(const DescValueNode *list, void *out, size_t size);

// Copies text into a buffer of size bytes, cut to size - 1 characters and terminated; nothing
// when size is 0.
void CopyKeboText(const char *text, char *buffer, size_t size);
