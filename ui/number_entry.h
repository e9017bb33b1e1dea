// The rules of the numeric entry field, free of any widget: which edits it lets through, how
// it reads a typed number, and when its arrows repeat.
#pragma once

// Filters one edit of the field's text. Removes in place every character of the inserted text
// (length bytes at text) that is not a decimal digit and shrinks *length to match. Returns
// whether the edit may go ahead: an insertion when a digit remains (so a letter is refused
// also when it would replace a selection); a pure deletion only when it starts before the
// insertion cursor (Backspace), not at or after it (Delete).
bool FilterNumberEdit(long start, long cursor, char *text, int *length);

// The number a text starts with (leading blanks, an optional sign, decimal digits), clamped to
// the range of long long so that no length of digits overflows; 0 when there is none.
long long LeadingNumber(const char *text);

// Whether n lies within [min, max].
bool WithinLimits(long long n, int min, int max);

// Where a step of the arrows comes from.
enum class NumericStep {
  Lone,          // an arm that is not a mouse press (keyboard): one step, no repeat
  FirstOfPress,  // the step at the press of a mouse button
  Repeat,        // a step fired by the repeat timer
};

// The delay in milliseconds before the next repeat after a step that left the field at value;
// 0 for none. A press repeats after 100 ms, a repeat after 200 ms, and only while min < value
// < max, so a repeat stops by itself at a limit.
int RepeatDelay(NumericStep kind, int min, int value, int max);
