// libFuzzer target: a KEBO file that parses is printed back by the tree printer; the print
// must parse again and flatten to the same cells, bit for bit. Any difference aborts.
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "extras/kebo_printer.h"
#include "fuzz/desc_fuzz.h"

namespace {

DescNode *Parse(const void *data, size_t size) {
  FILE *input = fmemopen(const_cast<void *>(data), size, "r");
  if (input == nullptr) return nullptr;  // fmemopen refuses an empty buffer
  DescNode *tree = nullptr;
  DescParseStream(DESC_LANGUAGE_KEBO, input, "fuzz-input", &tree);
  std::fclose(input);
  return tree;
}

// The flattened cells of a tree, one "key, kind, value, repeat" line per cell or run of empty
// cells; floats by their bits.
std::vector<std::string> Cells(const DescNode *tree) {
  DescStore store;
  WalkMUBETree(&store, tree, "");
  std::vector<std::string> cells;
  store.ForEachRun([&cells](const std::string &key, DescCell value, int kind, uint32_t repeat) {
    std::string cell = key + ", " + std::to_string(kind) + ", ";
    switch (kind) {
      case DESC_KIND_STRING:
        cell += value.text;
        break;
      case DESC_KIND_CHAR:
        cell += std::to_string(static_cast<int>(value.c));
        break;
      default: {
        uint32_t bits;
        std::memcpy(&bits, &value.i, sizeof bits);
        cell += std::to_string(bits);
      }
    }
    cells.push_back(std::move(cell) + ", " + std::to_string(repeat));
  });
  return cells;
}

bool SameCells(const DescNode *a, const DescNode *b) { return Cells(a) == Cells(b); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  SilenceDescReports();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  DescNode *tree = Parse(data, size);
  if (tree == nullptr) return 0;
  char *text = nullptr;
  size_t length = 0;
  FILE *out = open_memstream(&text, &length);
  if (out == nullptr) std::abort();
  int unwritten = PrintStruct(out, tree);
  std::fclose(out);
  DescNode *again = Parse(text, length);
  if (unwritten != 0 || again == nullptr || !SameCells(tree, again)) std::abort();
  DeleteKebo(again);
  DeleteKebo(tree);
  std::free(text);
  return 0;
}
