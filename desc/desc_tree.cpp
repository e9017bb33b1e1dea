// Parse tree of description files: walking to the head of a level and freeing trees.
#include "desc/desc_tree.h"

namespace {

DescNode *LevelHead(DescNode *node) {
  while (node != nullptr && node->prev != nullptr) node = node->prev;
  return node;
}

// Frees node and every declaration after it, iteratively along a level so long files do
// not recurse deeply; recursion only follows struct nesting.
void FreeLevel(DescNode *node) {
  while (node != nullptr) {
    DescNode *next = node->next;
    FreeLevel(node->members);
    delete node;
    node = next;
  }
}

}  // namespace

DescNode *get_list_head(DescNode *node) { return LevelHead(node); }
DescNode *mube_get_list_head(DescNode *node) { return LevelHead(node); }

void free_list(DescNode *node) { FreeLevel(node); }
void FreeMUBEStruct(DescNode *node) { FreeLevel(node); }

int DeleteKebo(DescNode *root) {
  FreeLevel(root);
  return 1;
}

int DeleteMUBE(DescNode *root) {
  FreeLevel(root);
  return 1;
}
