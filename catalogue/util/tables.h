// Tables of texts and of integer arrays, allocated in one call and freed in one call.
#pragma once

// A zero-filled array of n + 1 pointers, the first n pointing to zero-filled texts of
// length + 1 bytes, the last null. Null when any allocation fails (nothing is left allocated).
char **Challoc(int n, int length);
// For n above 0 frees the n + 1 slots that are set and the array; for n not above 0 does
// nothing.
void Ch_Free(char **table, int n);
// As Challoc with zero-filled arrays of length + 1 ints.
int **IntAlloc(int n, int length);
// Frees slots n down to 0 and the array.
void Int_Free(int **table, int n);
