// libFuzzer target: a KEBO file that parses is printed back by the tree printer; the print
// must parse again and flatten to the same cells, bit for bit. Any difference aborts.
#include <cstdlib>
#include <cstring>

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

bool SameCell(const DescValue &a, const DescValue &b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case DESC_KIND_STRING:
      return a.text == b.text;
    case DESC_KIND_CHAR:
      return a.number.c == b.number.c;
    default:
      return std::memcmp(&a.number.i, &b.number.i, sizeof a.number.i) == 0;
  }
}

bool SameCells(const DescNode *a, const DescNode *b) {
  DescStore first, second;
  WalkMUBETree(&first, a, "");
  WalkMUBETree(&second, b, "");
  if (first.size() != second.size()) return false;
  for (auto i = first.begin(), j = second.begin(); i != first.end(); ++i, ++j) {
    if (i->first != j->first || !SameCell(i->second, j->second)) return false;
  }
  return true;
}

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
