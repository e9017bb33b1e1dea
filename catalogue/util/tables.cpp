// Tables of texts and of integer arrays.
#include "catalogue/util/tables.h"

#include <cstdlib>

// A zero-filled array of n + 1 slots, the first n pointing to zero-filled rows of
// length + 1 elements. Null when an allocation fails.
template <typename T>
static T **RowTable(int n, int length) {
  if (n < 0 || length < 0) return nullptr;
  size_t slots = static_cast<size_t>(n) + 1;
  T **table = static_cast<T **>(std::calloc(slots, sizeof(T *)));
  if (!table) return nullptr;
  for (int i = 0; i < n; ++i) {
    table[i] = static_cast<T *>(std::calloc(static_cast<size_t>(length) + 1, sizeof(T)));
    if (!table[i]) {
      for (int j = 0; j < i; ++j) std::free(table[j]);
      std::free(table);
      return nullptr;
    }
  }
  return table;
}

char **Challoc(int n, int length) { return RowTable<char>(n, length); }

void Ch_Free(char **table, int n) {
  if (n <= 0 || !table) return;
  for (int i = 0; i <= n; ++i) std::free(table[i]);
  std::free(table);
}

int **IntAlloc(int n, int length) { return RowTable<int>(n, length); }

void Int_Free(int **table, int n) {
  if (!table) return;
  for (int i = n; i >= 0; --i) std::free(table[i]);
  std::free(table);
}
