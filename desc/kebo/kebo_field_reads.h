// Typed single-field reads the list queries are composed of. Internal to the KEBO reader.
#pragma once

#include "desc/kebo/kebo_read.h"

// One int, char or float field through ReadNewKebo; answers its status.
inline int ReadKeboInt(DataKey key, const char *ext, int dataType, int number, int subNumber,
                       int what, int *out) {
  return ReadNewKebo(key, ext, dataType, number, subNumber, what, out, sizeof *out);
}

inline int ReadKeboChar(DataKey key, const char *ext, int dataType, int number, int subNumber,
                        int what, char *out) {
  return ReadNewKebo(key, ext, dataType, number, subNumber, what, out, sizeof *out);
}

inline int ReadKeboFloat(DataKey key, const char *ext, int dataType, int number, int subNumber,
                         int what, float *out) {
  return ReadNewKebo(key, ext, dataType, number, subNumber, what, out, sizeof *out);
}
