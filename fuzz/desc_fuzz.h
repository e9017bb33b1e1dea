// Shared body of the description-file parser fuzz targets: parse one input as a file of the
// language and flatten the tree into a store, as the readers do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "desc/desc_parse.h"
#include "desc/desc_store.h"

inline void SilenceDescReports() {
  // Every malformed input prints a report; keep the fuzzer's output readable.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::perror("freopen");
}

// Parses the input as a file of the language into store (left empty when the parse fails).
inline void FuzzDescParse(DescLanguageId language, const uint8_t *data, size_t size,
                          DescStore *store) {
  FILE *input = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (input == nullptr) return;  // fmemopen refuses an empty buffer
  DescNode *tree = nullptr;
  DescParseStream(language, input, "fuzz-input", &tree);
  std::fclose(input);
  WalkMUBETree(store, tree, "");
  DeleteKebo(tree);
}
